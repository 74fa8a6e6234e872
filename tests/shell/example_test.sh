#!/usr/bin/env bash
# The example family imports without a single remark, keeps its accented
# names, and survives the round trip exactly: import, export and import again
# give the same tree files.
# Usage: example_test.sh VELMORA-GEDCOM EXAMPLE.ged
set -uo pipefail
gedcom=$(realpath "$1")
example=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir first second
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$gedcom" import --data first "$example" >/dev/null 2>err.txt || fail "the import ended with $?"
[[ -s err.txt ]] && fail "the import made remarks: $(cat err.txt)"
"$gedcom" export --data first 1 family.ged 2>err.txt || fail "the export ended with $?"
[[ -s err.txt ]] && fail "the export made remarks: $(cat err.txt)"
# A death with a date phrase and a place: both come back, apart.
tr -d '\r' <family.ged | grep -A1 -x '2 DATE (killed in the war)' | grep -qx '2 PLAC Verdun' ||
    fail "the export lacks the death (killed in the war) at Verdun"
for name in "Zoë /Lindqvist/" "Katharina /Müller/" "Hélène /Dubois/" "Rosa María /Peña/" "Brita /Åkesson/"; do
    grep -qF "1 NAME $name" family.ged || fail "the export lacks the name $name"
done
"$gedcom" import --data second family.ged >/dev/null 2>err.txt || fail "the second import ended with $?"
[[ -s err.txt ]] && fail "the second import made remarks: $(cat err.txt)"
for file in family.vlm tree1.vlm; do
    cmp first/$file second/$file || fail "$file differs after the round trip"
done
[[ $failures -eq 0 ]] || exit 1
echo "example: imports without remarks and survives the round trip"
