#!/usr/bin/env bash
# Peak memory of one download run for 200 and for 2,000 pictures (1 to 20 KB each), fetched by
# fotomanta-cli from a local shop on 127.0.0.1 over one kept connection. The run holds one picture
# at a time in its one byte buffer, so the peak should not grow with the number of pictures.
#   bench/soak-memory.sh [COUNT ...]     (default: 200 2000; needs /usr/bin/time from the package time)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-release
if [ ! -x /usr/bin/time ]; then
    echo "needs /usr/bin/time (Debian package time, which ./build.sh installs)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! { cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOTOMANTA_BUILD_TESTS=OFF &&
       cmake --build "$build_dir" -j "$(nproc)" --target fotomanta-cli soak_server; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
fi

counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(200 2000)
for count in "${counts[@]}"; do
    mkdir -p "$work/$count"
    coproc SHOP { exec "$build_dir/bench/tools/soak_server" "$count"; }
    shop_pid=$SHOP_PID
    read -r address <&"${SHOP[0]}"
    /usr/bin/time -v -o "$work/time-$count.txt" \
        "$build_dir/bin/fotomanta-cli" "$address" "$work/$count" >/dev/null 2>"$work/cli-$count.txt" || {
        echo "run of $count pictures failed:" >&2
        tail -n 3 "$work/cli-$count.txt" >&2
        exit 1
    }
    # Closing its input ends the shop.
    eval "exec ${SHOP[1]}>&-"
    wait "$shop_pid" || true
    saved=$(find "$work/$count" -name '*.jpg' | wc -l)
    rss=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time-$count.txt")
    seconds=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time-$count.txt")
    printf '%5d pictures (%d saved): Maximum resident set size %s kB, wall clock %s\n' \
        "$count" "$saved" "$rss" "$seconds"
done
