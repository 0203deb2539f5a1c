#!/usr/bin/env bash
# Line and branch coverage of one fuzz target over its corpora:
#   tests/fuzz/coverage.sh TARGET [SOURCE_FILE ...]
# Replays tests/fuzz/corpus/TARGET and, when present, the working corpus build-fuzz/corpus/TARGET
# that ./build.sh fuzz grew, in a clang build with coverage mapping (build-cov/).
set -euo pipefail
cd "$(dirname "$0")/../.."
target=${1:?usage: tests/fuzz/coverage.sh TARGET [SOURCE_FILE ...]}
shift
CC=clang CXX=clang++ cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOTOMANTA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build build-cov -j "$(nproc)" --target "$target" >/dev/null
corpora=("tests/fuzz/corpus/$target")
[ -d "build-fuzz/corpus/$target" ] && corpora+=("build-fuzz/corpus/$target")
LLVM_PROFILE_FILE="build-cov/$target.profraw" "build-cov/tests/$target" "${corpora[@]}" >/dev/null
llvm-profdata merge -sparse "build-cov/$target.profraw" -o "build-cov/$target.profdata"
llvm-cov report "build-cov/tests/$target" -instr-profile="build-cov/$target.profdata" "$@"
