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

# Debian packages by job, each a group of its own; a command installs the groups it needs.
# Building the programs: the compiler, Ninja and the libraries (OpenSSL for the gallery mode's
# https, nghttp2 for its HTTP/2); lupdate and lrelease with their CMake functions for the gallery
# window's translations; nlohmann's header-only JSON library for the gallery mode's --json and for
# the shops' script data.
build_packages=(cmake ninja-build g++ pkg-config libpcre2-dev qt6-base-dev libssl-dev qt6-l10n-tools qt6-tools-dev
                nlohmann-json3-dev libnghttp2-dev)
# Running them: the window's Chinese font, Qt's translations for the buttons of its boxes, and
# xdg-open, which opens the save folder; the system's certificate store for the gallery mode's https.
run_packages=(fonts-wqy-microhei qt6-translations-l10n xdg-utils ca-certificates)
# The tests: GoogleTest, the local servers (nginx, python's http.server and h2 for a scripted HTTP/2
# server, openssl for certificates),
# the private X server of the window tests, its client library, xdotool, which types into the
# window there, and openbox, the window manager under which the boxes' captions are read; the
# install validators, and jq, which reads the gallery mode's --json; chromium, the real browser in
# which the extension is clicked.
# The suite builds the benchmarks as well, so that they keep compiling.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-h2 nginx-light openssl xvfb libxcb1-dev
               xdotool openbox desktop-file-utils appstream jq chromium)
# The benchmarks: their peers (curl, wget), openssl for the gallery benchmark's certificates, GNU
# time for peak memory, callgrind for instruction counts, the X server and xdotool of the window
# benchmark, and ip, ss and unshare for the namespaces of the latency benchmark.
bench_packages=(libbenchmark-dev python3 nginx-light openssl curl wget time valgrind xvfb xdotool iproute2
                util-linux)
# The Debian package: dpkg-shlibdeps (and the file command it is given files by) and lintian.
package_packages=(dpkg-dev file lintian)
# Fuzzing: clang with libFuzzer and the sanitizers' run-time.
fuzz_packages=(clang libclang-rt-14-dev)
# Formatting: the clang-format that the committed .clang-format is written for.
format_packages=(clang-format git)

# Installs what of the given packages is missing, with apt-get, through sudo when not root.
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures `dir` for Ninja, which holds one rule for each file it makes and refuses a second, so
# no generated file is ever written by two jobs at once. CMake cannot move a folder from one
# generator to another: a folder set up for another one is made anew.
configure() {
    local dir=$1; shift
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
        echo "Re-creating $dir, set up earlier for another generator than Ninja"
        rm -rf "$dir"
    fi
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

configure_and_build() {
    local dir=$1; shift
    configure "$dir" -DFOTOMANTA_WERROR="${FOTOMANTA_WERROR:-OFF}" "$@"
    cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
    run)
        install_missing "${build_packages[@]}" "${run_packages[@]}"
        # The programs alone; `test` turns the tests and benchmarks on again in the same folder.
        configure_and_build "$build_dir" -DFOTOMANTA_BUILD_TESTS=OFF -DFOTOMANTA_BUILD_BENCH=OFF
        exec "$build_dir/bin/fotomanta"
        ;;
    test)
        install_missing "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
        configure_and_build "$build_dir" -DFOTOMANTA_BUILD_TESTS=ON -DFOTOMANTA_BUILD_BENCH=ON
        (cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
        # The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
        configure_and_build build-asan -DFOTOMANTA_SANITIZE=ON -DFOTOMANTA_BUILD_BENCH=OFF
        (cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
            UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs")
        # The gallery window's tests once more under ThreadSanitizer: its run's thread and its own;
        # and the fetch-many's, whose HTTP/1.1 connections work on threads of their own.
        # Qt's libraries are not built with it, so reports inside them are let be; ours are not.
        configure_and_build build-tsan -DFOTOMANTA_TSAN=ON -DFOTOMANTA_BUILD_TESTS=ON -DFOTOMANTA_BUILD_BENCH=OFF
        suppressions="$PWD/tests/gallery/tsan.supp"
        (cd build-tsan && QT_QPA_PLATFORM=offscreen \
            TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions" \
            ctest --output-on-failure -j "$jobs")
        ;;
    bench)
        install_missing "${build_packages[@]}" "${run_packages[@]}" "${bench_packages[@]}"
        # Optimised code warns of more than the debug build does: warnings stop this build too.
        FOTOMANTA_WERROR=ON configure_and_build build-release -DCMAKE_BUILD_TYPE=Release -DFOTOMANTA_BUILD_TESTS=OFF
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
        bench/list-bench.py build-release "${quick[@]}"
        echo
        bench/window-bench.py build-release "${quick[@]}"
        echo
        bench/gallery-window-bench.py build-release "${quick[@]}"
        echo
        # Skipped, and says so, where the test packages' chromium is not installed.
        bench/browser-bench.py build-release "${quick[@]}"
        echo
        bench/latency-bench.py build-release "${quick[@]}"
        echo
        bench/soak-memory.sh
        ;;
    format|format-check)
        install_missing "${format_packages[@]}"
        mapfile -t sources < <(git ls-files '*.cpp' '*.h')
        if [ "$1" = format ]; then
            clang-format -i "${sources[@]}"
        else
            clang-format --dry-run -Werror "${sources[@]}"
        fi
        ;;
    fuzz)
        install_missing "${build_packages[@]}" "${fuzz_packages[@]}"
        CC=clang CXX=clang++ configure build-fuzz -DFOTOMANTA_FUZZ=ON -DFOTOMANTA_BUILD_BENCH=OFF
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
        install_missing "${build_packages[@]}" "${package_packages[@]}"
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
