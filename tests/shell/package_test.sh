#!/usr/bin/env bash
# The Debian package: built by scripts/package, its control fields and files
# checked with dpkg-deb, lintian run on it when installed, and every program
# run from a scratch root it is unpacked into.
# Usage: package_test.sh SOURCE-FOLDER BUILD-FOLDER
set -uo pipefail
top=$(realpath "$1")
build=$(realpath -m "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

deb=$("$top/scripts/package" "$build" 2>"$scratch/package.log") || {
    cat "$scratch/package.log"
    echo "FAIL: scripts/package"
    exit 1
}
version=$(dpkg-parsechangelog -l "$top/packaging/changelog" -S Version)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "velmora_${version}_${arch}.deb" ]] || fail "package named $(basename "$deb")"

# Control fields; the dependencies are dpkg-shlibdeps' (versioned libraries).
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == velmora ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version $(field Version), the changelog says $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
for library in libc6 libstdc++6 libtinfo6; do
    [[ ", $(field Depends)" == *", $library (>= "[0-9]* ]] || fail "Depends lacks $library: $(field Depends)"
done
info=$(dpkg-deb -I "$deb")
grep -qx ' Description: genealogy program for the terminal' <<<"$info" || fail "no Description: $info"

# Contents: every program of the source tree with its manual page (and no
# page uncompressed), the completion, the desktop entry, the documents.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
has() { grep -qx "$1" <<<"$contents" || fail "the package lacks $1"; }
# shellcheck source=programs.sh
source "$(dirname "$0")/programs.sh" "$top"
for program in "${programs[@]}"; do
    has "usr/bin/$program"
    has "usr/share/man/man1/$program.1.gz"
done
for page in "$top"/man/*.1; do has "usr/share/man/man1/$(basename "$page").gz"; done
grep -E '^usr/share/man/.*[^z]$' <<<"$contents" | grep -v '/$' && fail "uncompressed manual pages"
for program in "${programs[@]:1}"; do has "usr/share/bash-completion/completions/$program"; done
has usr/share/applications/velmora.desktop
for doc in README.md copyright changelog.gz examples/family.ged; do has "usr/share/doc/velmora/$doc"; done

# lintian when installed: no error and no warning. What it still says is
# information only: the binaries keep a .comment section (cpack strips as
# strip(1) does, not as dh_strip), velmora-gedcom calls no function that
# _FORTIFY_SOURCE guards, and the desktop entry names no icon (there is none).
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
        { cat "$scratch/lintian.log"; fail "lintian"; }
else
    echo "lintian is not installed: not run"
fi

root=$scratch/root
dpkg -x "$deb" "$root" || { fail "dpkg -x"; exit 1; }
for program in "$root"/usr/bin/*; do
    name=$(basename "$program")
    out=$("$program" --help 2>&1) || fail "$name --help ended with $?"
    [[ $out == Usage:\ $name* ]] || fail "$name --help printed: ${out:0:80}"
    out=$("$program" --version 2>&1) || fail "$name --version ended with $?"
    [[ $out == "$name $version" ]] || fail "$name --version printed: $out"
done

grep -qx 'Terminal=true' "$root/usr/share/applications/velmora.desktop" || fail "the desktop entry does not open a terminal"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/velmora.desktop" || fail "desktop-file-validate"
fi

# The installed example imports with the installed velmora-gedcom.
mkdir "$scratch/data"
"$root/usr/bin/velmora-gedcom" import --data "$scratch/data" "$root/usr/share/doc/velmora/examples/family.ged" \
    >/dev/null || fail "the installed example does not import"

# bash-completion finds the completion where the package puts it.
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
    got=$(XDG_DATA_DIRS=$root/usr/share bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        for program in velmora-gedcom velmora-chart velmora-site; do
            __load_completion $program && complete -p $program
        done
        COMP_WORDS=(velmora-gedcom ""); COMP_CWORD=1
        _velmora_gedcom && echo "${COMPREPLY[*]}"' 2>&1)
    want=$'complete -F _velmora_gedcom velmora-gedcom\ncomplete -F _velmora_chart velmora-chart\ncomplete -F _velmora_site velmora-site\nexport import'
    [[ $got == "$want" ]] || fail "bash-completion loading the installed completion gave: $got"
fi

[[ $failures -eq 0 ]] || exit 1
echo "package: $(basename "$deb") passes"
