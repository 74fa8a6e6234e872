#!/usr/bin/env bash
# velmora-site's sites in Debian's chromium: the small family of family.ged,
# every example family of examples/, a family of 25 Größé among others (the
# search must find them all as "grosse") and royal92.ged when it is at hand
# (VELMORA_GEDCOM_SAMPLES, else ../shared/gedcom beside the project), each
# imported with velmora-gedcom and published with velmora-site, then checked
# by check.mjs (search, links, places, families, HTML validation,
# accessibility, a phone's width, no script errors, nothing fetched from
# elsewhere). Installs the npm packages of package-lock.json when they are
# not there yet.
#   browser_test.sh VELMORA-SITE VELMORA-GEDCOM
set -euo pipefail
site=$1 gedcom=$2
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

if ! cmp -s "$here/package-lock.json" "$here/node_modules/.velmora-lock" 2>/dev/null; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$here/node_modules/.velmora-lock"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
# publish GEDCOM-FILE NAME [OPTION...]: imported as the next tree (with the
# import's options in $import, split at blanks), then published.
publish() {
  local tree
  # shellcheck disable=SC2086
  "$gedcom" import --data "$work/data" ${import:-} "$1" >"$work/import.txt" 2>&1 || { cat "$work/import.txt" >&2; exit 1; }
  tree=$(sed -n 's/^Tree \([0-9]*\) .*/\1/p' "$work/import.txt")
  "$site" --data "$work/data" -o "$work/$2" "${@:3}" "$tree"
  sites+=("$work/$2")
}
sites=()
publish "$here/family.ged" family
publish "$here/family.ged" family-names --living names
for example in "$top"/examples/*.ged; do
  [ -e "$example" ] && publish "$example" "example-$(basename "$example" .ged)"
done

# 25 people named Größé (all dead long ago) and two whose names are near it.
{
  printf '0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n'
  for i in $(seq 1 25); do
    printf '0 @I%d@ INDI\n1 NAME Hans%d /Größé/\n1 BIRT\n2 DATE %d\n1 DEAT\n2 DATE %d\n' "$i" "$i" $((1800 + i)) $((1870 + i))
  done
  printf '0 @I26@ INDI\n1 NAME Paul /Gross/\n1 DEAT\n2 DATE 1900\n0 @I27@ INDI\n1 NAME Anna /Grose/\n1 DEAT\n2 DATE 1900\n0 TRLR\n'
} >"$work/grosse.ged"
publish "$work/grosse.ged" grosse

samples=${VELMORA_GEDCOM_SAMPLES:-$top/../shared/gedcom}
# royal92 is larger than a tree: the tree around its first person.
if [ -f "$samples/royal92.ged" ]; then import="--root @I1@" publish "$samples/royal92.ged" royal92; fi

# Every page is validated; in the browser, a site of more than 400 pages
# (royal92's) is checked on its indexes and a spread of its other pages,
# unless VELMORA_BROWSER_PAGES says otherwise (0: every page).
VELMORA_BROWSER_PAGES=${VELMORA_BROWSER_PAGES:-400} \
VELMORA_SEARCH="karl mü" VELMORA_PERSON="Karl Müller" VELMORA_FATHER="Johann Müller" \
  VELMORA_PLACE="Bremen" VELMORA_PLACE_PERSON="Johann Müller" \
  VELMORA_FOLD="grosse" VELMORA_FOLD_NAME="Größé" VELMORA_FOLD_COUNT=25 VELMORA_FOLD_SITE="$work/grosse" \
  node "$here/check.mjs" "${sites[@]}"
