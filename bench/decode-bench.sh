#!/usr/bin/env bash
# Page-text decoding in instructions, counted by callgrind inside the decoding alone (the page is built
# before counting starts), so the figure is the same on every run; then the same cases timed.
#   bench/decode-bench.sh [BUILD_DIR]      (default build-release; needs valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
program=$build_dir/bench/tools/decode_bench
command -v valgrind >/dev/null || { echo "needs valgrind (./build.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A instructions bytes
for case in gbk gbk-bare-iconv gbk-as-latin1 utf8; do
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*Measured*' \
        --callgrind-out-file="$work/$case.out" "$program" "$case" >"$work/$case.txt" 2>"$work/$case.log" || {
        cat "$work/$case.log" >&2
        exit 1
    }
    instructions[$case]=$(sed -n 's/^totals: *//p' "$work/$case.out")
    bytes[$case]=$(sed -n 's/^[^:]*: \([0-9]*\) bytes.*/\1/p' "$work/$case.txt")
done

echo "Page-text decoding, instructions counted by callgrind"
printf '  %-44s %14s %10s %8s\n' "" "instructions" "per byte" "ratio"
row() {  # name, case, the case to compare with
    local i=${instructions[$2]} b=${bytes[$2]}
    printf '  %-44s %14s %10s %8s\n' "$1" "$(printf "%'d" "$i")" \
        "$(awk -v i="$i" -v b="$b" 'BEGIN { printf "%.2f", i / b }')" \
        "$([ -n "${3:-}" ] && awk -v i="$i" -v j="${instructions[$3]}" 'BEGIN { printf "%.2fx", i / j }')"
}
row "5 MB GBK page, CodePageDecoder (936)" gbk gbk-bare-iconv
row "the same bytes, bare iconv loop" gbk-bare-iconv
row "the same bytes as ISO-8859-1" gbk-as-latin1 gbk-bare-iconv
row "20 MB UTF-8 page, Utf8ToUtf16" utf8
echo
echo "The same cases timed (median of 9 in one process)"
"$program" | sed 's/^/  /'
