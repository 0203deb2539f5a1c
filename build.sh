#!/usr/bin/env bash
# Sets up, builds and runs Fotomanta on Debian 12.
#   ./build.sh run    build and open the program
#   ./build.sh test   build and run every test (plain, ASan/UBSan, and the gallery window's under TSan)
#   ./build.sh bench [quick]  build and run the benchmarks (quick: fewer rounds and repetitions)
#   ./build.sh format        apply .clang-format to the tracked C++ sources
#   ./build.sh format-check  fail when a tracked C++ source differs from .clang-format
#   ./build.sh fuzz TARGET [SECONDS]   run one fuzz target (default 60 s); ./build.sh fuzz lists them
#   ./build.sh package  build the Debian package build-package/fotomanta_*.deb and check it with lintian
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
build_dir=build

# Debian packages the build, the tests, the benchmarks and the Debian package need; xdg-utils
# gives the programs the xdg-open that opens the save folder; libssl-dev brings OpenSSL 3 for https
# and for the certificates the tests make; ca-certificates is the system's certificate store.
packages=(cmake g++ make pkg-config libpcre2-dev libssl-dev ca-certificates openssl qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-wqy-microhei qt6-translations-l10n python3 nginx-light clang libclang-rt-14-dev clang-format time xdg-utils
          desktop-file-utils appstream dpkg-dev file lintian xvfb libxcb1-dev curl wget valgrind xdotool)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DFOTOMANTA_WERROR="${FOTOMANTA_WERROR:-OFF}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
    run)
        install_missing
        configure_and_build "$build_dir"
        exec "$build_dir/bin/fotomanta"
        ;;
    test)
        install_missing
        configure_and_build "$build_dir"
        (cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
        # The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
        configure_and_build build-asan -DFOTOMANTA_SANITIZE=ON -DFOTOMANTA_BUILD_BENCH=OFF
        (cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
            UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs")
        # The gallery window's tests once more under ThreadSanitizer: its run's thread and its own.
        # Qt's libraries are not built with it, so reports inside them are let be; ours are not.
        configure_and_build build-tsan -DFOTOMANTA_TSAN=ON -DFOTOMANTA_BUILD_BENCH=OFF
        (cd build-tsan && QT_QPA_PLATFORM=offscreen \
            TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/gallery/tsan.supp" \
            ctest --output-on-failure -j "$jobs")
        ;;
    bench)
        install_missing
        configure_and_build build-release -DCMAKE_BUILD_TYPE=Release -DFOTOMANTA_BUILD_TESTS=OFF
        quick=()
        [ "${2:-}" = quick ] && quick=(--quick)
        for b in build-release/bench/*; do
            if [ -f "$b" ] && [ -x "$b" ]; then
                "$b" ${quick:+--benchmark_min_time=0.05}
            fi
        done
        bench/decode-bench.sh build-release
        echo
        bench/download-bench.py build-release "${quick[@]}"
        echo
        bench/gallery-bench.py build-release "${quick[@]}"
        echo
        bench/window-bench.py build-release "${quick[@]}"
        echo
        bench/gallery-bench.py build-release "${quick[@]}"
        echo
        bench/soak-memory.sh
        ;;
    format|format-check)
        install_missing
        mapfile -t sources < <(git ls-files '*.cpp' '*.h')
        if [ "$1" = format ]; then
            clang-format -i "${sources[@]}"
        else
            clang-format --dry-run -Werror "${sources[@]}"
        fi
        ;;
    fuzz)
        install_missing
        CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFOTOMANTA_FUZZ=ON -DFOTOMANTA_BUILD_BENCH=OFF >/dev/null
        target=${2:-}
        if [ -z "$target" ]; then
            ls tests/fuzz/corpus
            exit 0
        fi
        cmake --build build-fuzz -j "$jobs" --target "$target"
        # New inputs go to the first folder (the working corpus); the committed seeds stay as they are.
        mkdir -p "build-fuzz/corpus/$target" build-fuzz/artifacts
        "build-fuzz/fuzz/$target" -max_total_time="${3:-60}" -print_final_stats=1 \
            -artifact_prefix=build-fuzz/artifacts/ "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target"
        ;;
    package)
        install_missing
        # Debian's own hardening and optimisation flags, as a package built by dpkg would get them.
        export DEB_BUILD_MAINT_OPTIONS=hardening=+all
        configure_and_build build-package -DCMAKE_BUILD_TYPE=Release -DFOTOMANTA_BUILD_TESTS=OFF \
            -DFOTOMANTA_BUILD_BENCH=OFF \
            -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
            -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
        rm -f build-package/fotomanta_*.deb
        (cd build-package && cpack -G DEB)
        deb=$(ls build-package/fotomanta_*.deb)
        # lintian fails on errors and prints its warnings.
        lintian "$deb"
        echo "Built $deb. Install it with: sudo apt-get install ./$deb"
        ;;
    *)
        echo "usage: $0 run|test|bench|fuzz|format|format-check|package" >&2
        exit 2
        ;;
esac
