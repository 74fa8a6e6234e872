#!/usr/bin/env bash
# velmora-site's sites in Debian's chromium: the small family of family.ged
# and every example family of examples/, each imported with velmora-gedcom
# and published with velmora-site, then checked by check.mjs (search, links,
# HTML validation, accessibility, no script errors, nothing fetched from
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
publish() {  # publish GEDCOM-FILE NAME [OPTION...]: imported as the next tree, then published
  local tree
  "$gedcom" import --data "$work/data" "$1" >"$work/import.txt" 2>&1 || { cat "$work/import.txt" >&2; exit 1; }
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

VELMORA_SEARCH="karl mü" VELMORA_PERSON="Karl Müller" VELMORA_FATHER="Johann Müller" \
  node "$here/check.mjs" "${sites[@]}"
