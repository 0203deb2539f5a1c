#!/usr/bin/env bash
# install-test.sh BUILD_DIR ROOT PACKAGE_VERSION WINDOW_BUILT CPACK GALLERY_BUILT
# Runs `cmake --install BUILD_DIR --prefix /usr` into an emptied ROOT (as DESTDIR, so that the
# files for /etc land there too; PREFIX below is ROOT/usr), checks the installed
# files and validates the desktop entry and the AppStream metadata; then builds the Debian package
# of BUILD_DIR with CPACK into PREFIX-package and checks its control fields. Exits 77 (skipped)
# when desktop-file-validate or appstreamcli is missing and everything else has passed.
set -euo pipefail

build_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
root=$2
prefix=$root/usr
package_version=$3
window_built=$4
cpack=$5
gallery_built=${6:-0}
app_id=org.fotomanta.Fotomanta
gallery_id=org.fotomanta.Gallery

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$root"
DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >/dev/null

share=$prefix/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
expected=(
    "$prefix/bin/fotomanta-cli"
    "$desktop"
    "$metainfo"
    "$share/icons/hicolor/scalable/apps/$app_id.svg"
    "$share/man/man1/fotomanta-cli.1.gz"
    "$share/doc/fotomanta/copyright"
    "$share/doc/fotomanta/changelog.Debian.gz"
)
for size in 16 24 32 48 128; do
    expected+=("$share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
if [ "$window_built" = 1 ]; then
    expected+=("$prefix/bin/fotomanta" "$share/man/man1/fotomanta.1.gz")
fi
gallery_desktop=$share/applications/$gallery_id.desktop
gallery_metainfo=$share/metainfo/$gallery_id.metainfo.xml
if [ "$gallery_built" = 1 ]; then
    expected+=("$prefix/bin/fotomanta-gallery" "$share/man/man1/fotomanta-gallery.1.gz" "$gallery_desktop"
               "$gallery_metainfo" "$share/icons/hicolor/scalable/apps/$gallery_id.svg")
    for size in 16 24 32 48 128; do
        expected+=("$share/icons/hicolor/${size}x$size/apps/$gallery_id.png")
    done
fi
# The browser's way in: the host where helpers go, its manifests for each browser naming it by its
# installed path, the extension unpacked twice.
host_manifests=("$root/etc/chromium/native-messaging-hosts" "$root/etc/opt/chrome/native-messaging-hosts"
                "$root/etc/opt/edge/native-messaging-hosts" "$prefix/lib/mozilla/native-messaging-hosts")
if [ "$gallery_built" = 1 ]; then
    expected+=("$prefix/lib/fotomanta/fotomanta-host")
    for folder in "${host_manifests[@]}"; do
        expected+=("$folder/org.fotomanta.gallery.json")
    done
fi
for file in "${expected[@]}"; do
    [ -f "$file" ] || fail "not installed: ${file#"$root"/}"
done
[ "$failures" -eq 0 ] || exit 1

# Without the window target nothing may pretend that the window program is there.
if [ "$window_built" = 1 ]; then
    [ -x "$prefix/bin/fotomanta" ] || fail "bin/fotomanta is not executable"
else
    echo "note: the window program is not built; bin/fotomanta is not expected"
    for file in "$prefix/bin/fotomanta" "$share/man/man1/fotomanta.1.gz"; do
        [ ! -e "$file" ] || fail "installed without the window program: ${file#"$prefix"/}"
    done
fi

# The gallery window: its entry opens saved pages and addresses with the installed program.
if [ "$gallery_built" = 1 ]; then
    [ -x "$prefix/bin/fotomanta-gallery" ] || fail "bin/fotomanta-gallery is not executable"
    grep -qx 'Exec=fotomanta-gallery %u' "$gallery_desktop" || fail "the gallery entry's Exec is not 'fotomanta-gallery %u'"
    grep -qx 'MimeType=text/html;' "$gallery_desktop" || fail "the gallery entry does not open text/html"
    grep -qx "Icon=$gallery_id" "$gallery_desktop" || fail "the gallery entry's Icon is not $gallery_id"
    grep -qx 'Name\[zh_CN\]=.*' "$gallery_desktop" || fail "the gallery entry has no Chinese name"
    grep -q "<launchable type=\"desktop-id\">$gallery_id.desktop</launchable>" "$gallery_metainfo" ||
        fail "the gallery metainfo does not launch $gallery_id.desktop"
    version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/fotomanta-gallery" --version 2>/dev/null || true)
    case "$version" in
        "fotomanta-gallery ${package_version%-*}") ;;
        *) fail "bin/fotomanta-gallery --version says '$version'" ;;
    esac
else
    for file in "$prefix/bin/fotomanta-gallery" "$gallery_desktop"; do
        [ ! -e "$file" ] || fail "installed without the gallery window: ${file#"$prefix"/}"
    done
fi

# Each manifest is JSON naming the installed host; Chromium's allow the extension's origin,
# Firefox's its id. The extension's files are installed as they are in the tree.
if [ "$gallery_built" = 1 ]; then
    for folder in "${host_manifests[@]}"; do
        manifest=$folder/org.fotomanta.gallery.json
        python3 - "$manifest" <<'PYTHON' || fail "${manifest#"$root"/} is not the host's manifest"
import json, sys
path = sys.argv[1]
manifest = json.load(open(path))
assert manifest["name"] == "org.fotomanta.gallery" and manifest["type"] == "stdio", manifest
assert manifest["path"] == "/usr/lib/fotomanta/fotomanta-host", manifest["path"]
if "/mozilla/" in path:
    assert manifest["allowed_extensions"] == ["fotomanta@fotomanta.org"], manifest
else:
    assert manifest["allowed_origins"] == ["chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/"], manifest
PYTHON
    done
    [ -x "$prefix/lib/fotomanta/fotomanta-host" ] || fail "lib/fotomanta/fotomanta-host is not executable"
    if [ -d "$source_dir/browser" ]; then
        for folder in "$share/chromium/extensions/fotomanta" "$share/fotomanta/browser"; do
            diff -r "$source_dir/browser" "$folder" >/dev/null || fail "${folder#"$root"/} is not the tree's browser/"
        done
    fi
fi

# The installed command-line program runs from its new place.
if ! "$prefix/bin/fotomanta-cli" --help | grep -q '^usage: fotomanta-cli'; then
    fail "bin/fotomanta-cli --help does not print its usage"
fi

# Each PNG is as large as the folder it sits in says (width and height from the IHDR chunk).
icon_ids=("$app_id")
[ "$gallery_built" = 1 ] && icon_ids+=("$gallery_id")
for id in "${icon_ids[@]}"; do
    for size in 16 24 32 48 128; do
        png=$share/icons/hicolor/${size}x$size/apps/$id.png
        read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
            awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
        [ "$width x $height" = "$size x $size" ] || fail "$id: ${size}x$size icon is $width x $height"
    done
done

# The entry names the installed icon and, when the window is built, the installed program.
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's Icon is not $app_id"
grep -qx 'Exec=fotomanta' "$desktop" || fail "the desktop entry's Exec is not fotomanta"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"

# Compressed files must decompress; the changelog must describe this version of the package.
for gz in "$share"/man/man1/*.gz "$share/doc/fotomanta/changelog.Debian.gz"; do
    gzip -t "$gz" || fail "not a valid gzip file: ${gz#"$prefix"/}"
done
first_line=$(gzip -dc "$share/doc/fotomanta/changelog.Debian.gz" | head -n 1)
case "$first_line" in
    "fotomanta ($package_version) "*) ;;
    *) fail "the changelog begins with '$first_line', not version $package_version" ;;
esac
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$share/doc/fotomanta/copyright" || fail "the copyright file is not machine-readable"

# The package's relations. The window's font is a dependency, the smaller one first: without it
# the window shows boxes for its Chinese texts. The file manager and Qt's translations are only
# recommended. dpkg-shlibdeps is left out here: it adds the libraries alone and takes most of the
# time (./build.sh package runs it).
package_dir=$prefix-package
rm -rf "$package_dir"
if "$cpack" --config "$build_dir/CPackConfig.cmake" -B "$package_dir" -G DEB \
        -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF >/dev/null; then
    deb=$(ls "$package_dir"/fotomanta_*.deb)
    field() { dpkg-deb --field "$deb" "$1"; }
    [ "$(field Package)" = fotomanta ] || fail "the package is named '$(field Package)'"
    [ "$(field Version)" = "$package_version" ] || fail "the package's version is '$(field Version)'"
    depends=$(field Depends)
    recommends=$(field Recommends)
    if [ "$window_built" = 1 ]; then
        [ "$depends" = "fonts-wqy-microhei | fonts-noto-cjk" ] ||
            fail "Depends is '$depends', not the window's font"
        expected_recommends="xdg-utils, ca-certificates, qt6-translations-l10n"
    else
        [ -z "$depends" ] || fail "Depends is '$depends' without the window"
        expected_recommends="xdg-utils, ca-certificates"
    fi
    [ "$recommends" = "$expected_recommends" ] ||
        fail "Recommends is '$recommends', not '$expected_recommends'"
    # The same package carries the gallery window, its entry and its icon.
    if [ "$gallery_built" = 1 ]; then
        contents=$(dpkg-deb --contents "$deb")
        for file in usr/bin/fotomanta-gallery "usr/share/applications/$gallery_id.desktop" \
                    "usr/share/metainfo/$gallery_id.metainfo.xml" "usr/share/icons/hicolor/48x48/apps/$gallery_id.png" \
                    usr/lib/fotomanta/fotomanta-host etc/chromium/native-messaging-hosts/org.fotomanta.gallery.json \
                    etc/opt/chrome/native-messaging-hosts/org.fotomanta.gallery.json \
                    etc/opt/edge/native-messaging-hosts/org.fotomanta.gallery.json \
                    usr/lib/mozilla/native-messaging-hosts/org.fotomanta.gallery.json; do
            grep -q " \./$file\$" <<<"$contents" || fail "the package does not carry $file"
        done
        conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null || true)
        grep -qx /etc/opt/edge/native-messaging-hosts/org.fotomanta.gallery.json <<<"$conffiles" ||
            fail "the /etc manifests are not the package's conffiles"
    fi
else
    fail "cpack could not build the package"
fi

missing=()
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    if [ "$gallery_built" = 1 ]; then
        desktop-file-validate "$gallery_desktop" || fail "desktop-file-validate rejects the gallery entry"
    fi
else
    missing+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
    if [ "$gallery_built" = 1 ]; then
        appstreamcli validate --no-net "$gallery_metainfo" || fail "appstreamcli rejects the gallery metainfo"
    fi
    # The tree check also finds the desktop entry that the metainfo launches.
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
else
    missing+=(appstreamcli)
fi

[ "$failures" -eq 0 ] || exit 1
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: ${missing[*]} not installed (Debian: desktop-file-utils, appstream);" \
         "the other install checks passed"
    exit 77
fi
echo "install checks passed"
