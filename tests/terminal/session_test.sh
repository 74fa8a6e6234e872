# A user's whole session in a real terminal, in an empty folder: a new tree
# with an accented name typed as UTF-8, a spouse, two children and parents,
# a search, a child deleted, the all-records report printed, the screen-save
# time changed, the tree saved; then a second run retrieves it and the
# browser shows the family. The files and the printed report are checked.
. "$(dirname "$0")/tmux_lib.sh"

keys() { tm send-keys -t t "$@"; }
typed() { tm send-keys -t t -l -- "$1"; }
step() { wait_until "$@" || fail "after: $last"; }
# see WHAT TEXT: the screen shows TEXT after the step WHAT.
see() {
    last=$1
    wait_until shows "$2" || fail "$1: '$2' did not appear"
}
# The label of a browser cell (row, column) holds the name.
label_at() { [ "$(cells "$1" "$2" 31 | sed 's/^ *//; s/ *$//')" = "$3" ]; }
# The bytes of a file as code page 437 text shown as UTF-8.
as_utf8() { iconv -f CP437 -t UTF-8 "$1"; }

if [ -w /dev/lp0 ]; then
    echo "SKIP: /dev/lp0 is writable here, the report would go to a printer"
    exit 0
fi

start_velmora 80 25

# A new tree, its description with an accent.
keys C
see "C" "Enter a description of the new family tree"
typed "Müller family"
keys Enter
see "create" "Müller family"

# The first person.
keys W
see "W" "[ADD FIRST PERSON]"
typed "Zoë"
keys Down Down
typed "Müller"
keys PgDn
see "PgDn on a new person" "Sex M/F:"
keys f PgDn
see "the first person" "Zoë Müller"

# A spouse, with the marriage in the couple form.
keys F6
see "F6" "[ADD SPOUSE]"
typed "Hans"
keys Down Down
typed "Müller"
keys PgDn
see "the spouse's person form" "Marriage Date & Place:"
typed "1975 Bonn"
keys PgDn
last="the spouse"
step label_at 5 46 "Hans Müller"

# Two children of the marriage.
for child in "Anna f 9" "Paul m 13"; do
    read -r first sex row <<<"$child"
    keys F8
    see "F8" "[ADD CHILDREN]"
    typed "$first"
    keys Down Down
    typed "Müller"
    keys PgDn "$sex" PgDn
    last="the child $first"
    step label_at "$row" 27 "$first Müller"
done

# Parents of Zoë: F4 on her as the top person (Home), the father, then the
# mother with the couple form.
keys Home F4
see "F4" "[ADD FATHER]"
typed "Karl"
keys Down Down
typed "Schmidt"
keys PgDn
see "the father" "[ADD SPOUSE]"
typed "Greta"
keys Down Down
typed "Schmidt"
keys PgDn
see "the mother's person form" "Marriage Date & Place:"
keys PgDn
last="the parents"
step label_at 5 8 "Karl Schmidt"
step label_at 5 46 "Greta Schmidt"
step label_at 9 27 "Zoë Müller"

# Find by the beginning of the last name, typed with its accent: Zoë is
# offered first (record order), Hans after her.
keys F5
see "F5" "Enter last name of person to find:"
typed "mü"
keys Enter
see "the search" "Correct one (Y/N)?"
shows "Zoë Müller" || fail "Zoë was not offered first"
keys n
last="N to Zoë"
step eval 'shows "Hans Müller" && shows "Correct one (Y/N)?"'
keys y
last="Y to Hans"
step label_at 5 8 "Hans Müller"
step label_at 5 46 "Zoë Müller"

# Delete the second child.
keys Down Down
last="Down Down"
step eval '[ "$(cells 25 52 3)" = "  2" ]'
keys Delete
see "Del" "Delete this (Y/N)?"
keys y
last="deleting Paul"
step eval '[ "$(cells 25 52 3)" = "  1" ]'
shows "Paul" && fail "Paul is still on the browser"

# The all-records report to the printer: PRINTER.TXT here.
keys F9
see "F9" "Report all records"
keys r p
see "the printer" "OK to print (Y/N)?"
keys y
last="printing"
printed() { [ -f "$WORK/PRINTER.TXT" ] && as_utf8 "$WORK/PRINTER.TXT" | grep -q "^.END.     Müller family"; }
step printed
step label_at 5 8 "Hans Müller"

# The screen-save time.
keys F10
see "F10" "Main Menu"
keys M
see "M" "MODIFY CONFIGURATION"
keys S
see "S" "Enter the number of minutes before clearing the screen"
typed "5"
keys Enter
see "five minutes" "after 05 minutes."
keys Escape
last="leaving the configuration"
config() { find "$WORK" -maxdepth 1 -iname config.vlm | grep .; }  # a new file is config.vlm
step eval "config >/dev/null"

# Save and end.
keys S
last="S"
step grep -aq "Anna" "$WORK/tree1.vlm"
keys Escape
last="Esc"
step exited
[ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "exit code: $(cat "$WORK/exit")"
shell_restored

# The files: code page 437 with CR LF.
crlf() { [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ] && [ "$(wc -l <"$1")" -gt 0 ]; }
for f in family.vlm tree1.vlm PRINTER.TXT; do
    [ -f "$WORK/$f" ] || fail "no $f"
done
for f in "$WORK/family.vlm" "$WORK/tree1.vlm" "$(config)"; do crlf "$f" || fail "$f has lines without CR LF"; done
[ "$(head -1 "$WORK/family.vlm")" = $'M\x81ller family\r' ] || fail "family.vlm line 1: $(head -1 "$WORK/family.vlm" | cat -v)"
[ "$(wc -l <"$WORK/family.vlm")" = 90 ] || fail "family.vlm has not 90 lines"
[ "$(sed -n 3p "$(config)")" = $'05\r' ] || fail "CONFIG.VLM line 3: $(sed -n 3p "$(config)" | cat -v)"
tree=$(as_utf8 "$WORK/tree1.vlm")
for name in Zoë Hans Anna Karl Greta Schmidt "1975 Bonn"; do
    grep -q "$name" <<<"$tree" || fail "tree1.vlm lacks $name"
done
grep -q Paul <<<"$tree" && fail "tree1.vlm still holds Paul"
ls "$WORK" | grep -qi rescue && fail "a rescue file after a normal end"

# The report: one block per person in record order, Paul's gone, the
# marriage, the closing line with the description, a form feed at the end.
report=$(as_utf8 "$WORK/PRINTER.TXT" | tr -d '\r')
[ "$(grep -c '^\[END\]     [A-Z]' <<<"$report")" = 6 ] || fail "the report has not 5 person blocks and a closing line"
grep -q "^\[1\]       Zoë Müller  *Female$" <<<"$report" || fail "no block of Zoë in the report"
grep -q "Spouse1: Hans Müller" <<<"$report" || fail "the report lacks Zoë's marriage"
grep -q "Marriage: 1975 Bonn" <<<"$report" || fail "the report lacks the marriage place"
grep -q "Child1: Anna Müller" <<<"$report" || fail "the report lacks Anna"
grep -q "Paul" <<<"$report" && fail "the report lists Paul"
grep -q "^\[END\]     Müller family" <<<"$report" || fail "the report lacks its closing line"
[ "$(tail -c 1 "$WORK/PRINTER.TXT" | od -An -tx1 | tr -d ' ')" = 0c ] || fail "the report does not end with a form feed"

# A second run: retrieve the tree; the browser opens on Zoë's father.
start_velmora 80 25
keys R
see "R" "Müller family"
keys Enter
see "retrieve" "Müller family"
keys W
last="W"
step label_at 5 8 "Karl Schmidt"
step label_at 5 46 "Greta Schmidt"
step label_at 9 27 "Zoë Müller"
keys Down F3
last="F3 on Zoë"
step label_at 5 8 "Zoë Müller"
step label_at 5 46 "Hans Müller"
step label_at 9 27 "Anna Müller"
step label_at 13 27 ""
keys F10 Escape
last="the end of the second run"
step exited
[ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "exit code: $(cat "$WORK/exit")"
echo "PASS"
