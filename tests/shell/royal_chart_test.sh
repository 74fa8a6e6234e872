#!/usr/bin/env bash
# The descendants of person 1 of royal92.ged (Queen Victoria) as a PNG and
# as a PDF on A4 pages: each made without a refusal, the PNG within the
# sides a PNG takes, every PDF page A4 and counted in the page tree; every
# generation of descendants on one PDF page no larger than PDF readers take.
# Usage: royal_chart_test.sh VELMORA-CHART VELMORA-GEDCOM ROYAL92.ged
# Exit 77 (skipped) where the sample file is missing.
set -uo pipefail
chart=$(realpath "$1")
gedcom=$(realpath "$2")
[[ -f $3 ]] || { echo "SKIP: $3 not found"; exit 77; }
royal=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$gedcom" import --data . --root @I1@ "$royal" >/dev/null 2>/dev/null || fail "the import ended with $?"

# A PNG's width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
# The page sizes of a PDF, one a line, and its page count.
pages() { grep -ao '/MediaBox \[ [0-9. ]* \]' "$1"; }
count() { grep -ao '/Count [0-9]*' "$1" | grep -o '[0-9]*$' | sort -n | tail -1; }

"$chart" descendants 1 1 --data . -o royal.png 2>err.txt || fail "the PNG ended with $?: $(cat err.txt)"
read -r width height < <(png_size royal.png)
((width > 0 && width <= 32767 && height > 0 && height <= 32767)) || fail "the PNG is $width by $height pixels"

"$chart" descendants 1 1 --data . --paper A4 -o royal.pdf 2>err.txt || fail "the A4 PDF ended with $?: $(cat err.txt)"
[[ -s err.txt ]] && fail "the A4 PDF made remarks: $(cat err.txt)"
n=$(pages royal.pdf | wc -l)
((n > 1)) || fail "the A4 PDF has $n pages"
others=$(pages royal.pdf | grep -vc '/MediaBox \[ 0 0 595.28 841.89 \]')
((others == 0)) || fail "$others pages of the A4 PDF are not A4: $(pages royal.pdf | sort -u)"
[[ $(count royal.pdf) == "$n" ]] || fail "the page tree counts $(count royal.pdf) pages of $n"
"$chart" descendants 1 1 --data . --paper A4 --landscape -o wide.pdf 2>/dev/null || fail "the landscape PDF ended with $?"
[[ $(pages wide.pdf | sort -u) == '/MediaBox [ 0 0 841.89 595.28 ]' ]] || fail "landscape pages: $(pages wide.pdf | sort -u)"

# Every generation on one page: the columns keep it within what PDF readers
# take (a chart beyond it is drawn smaller, with a remark).
"$chart" descendants 1 1 --data . --generations 99 -o all.pdf 2>err.txt || fail "the whole PDF ended with $?"
read -r _ _ _ _ w h _ < <(pages all.pdf)
awk -v w="$w" -v h="$h" 'BEGIN { exit !(w <= 14400 && h <= 14400) }' || fail "the whole PDF's page is $w by $h points"
if grep -q 'larger than PDF readers take' err.txt; then
    awk -v w="$w" -v h="$h" 'BEGIN { exit !(w == 14400 || h == 14400) }' || fail "a remark, but the page is $w by $h"
fi

((failures == 0)) && echo "royal92: descendants of person 1 as PNG ($width by $height) and on $n A4 pages"
exit $((failures > 0))
