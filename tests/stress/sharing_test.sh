# Programs side by side on one folder: three velmora (the whole program on
# the headless platform, random creates, saves, retrieves and deletes) and
# two velmora-gedcom importing in a loop. Afterwards every tree that a
# program reported created is listed with every change saved into it,
# unless it was deleted. Run as root, the programs are those of two users
# (uids 65534 and 65533) who share the folder through its group, each with
# a umask of 077: the locks of one must hold for the other. VELMORA_STRESS_SECONDS
# sets how long (10 by default).
set -u
DRIVER=${1:?usage: $0 velmora_stress velmora-gedcom}
GEDCOM=${2:?usage: $0 velmora_stress velmora-gedcom}
SECONDS_TO_RUN=${VELMORA_STRESS_SECONDS:-10}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/trees"

printf '0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Import/\n1 SEX F\n0 @I2@ INDI\n1 NAME Bob /Import/\n1 SEX M\n0 TRLR\n' > "$WORK/in.ged"
touch "$WORK"/log1 "$WORK"/log2 "$WORK"/log3 "$WORK"/logA "$WORK"/logB "$WORK"/errA "$WORK"/errB

GROUP=4242
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    # The folder of the group; family.vlm made for the group to share, as a
    # user of it would; every file the programs make is theirs alone.
    chmod 755 "$WORK"
    chmod 666 "$WORK"/log* "$WORK"/err*
    chown "root:$GROUP" "$WORK/trees"
    chmod 2770 "$WORK/trees"
    : > "$WORK/trees/family.vlm"
    chown "root:$GROUP" "$WORK/trees/family.vlm"
    chmod 660 "$WORK/trees/family.vlm"
    as() { local uid=$1; shift; (umask 077; exec setpriv --reuid="$uid" --regid="$GROUP" --clear-groups -- "$@"); }
else
    echo "NOTE: not root (or no setpriv): one user only, no second user's programs"
    as() { shift; "$@"; }
fi

# import_loop UID NAME: imports as that user until the time is up.
import_loop() {
    local uid=$1 name=$2 end=$((SECONDS + SECONDS_TO_RUN)) i=0
    while [ "$SECONDS" -lt "$end" ]; do
        i=$((i + 1))
        if as "$uid" "$GEDCOM" import --data "$WORK/trees" --description "Import$name-$i" "$WORK/in.ged" \
            >/dev/null 2>"$WORK/err$name"; then
            echo "created Import$name-$i" >> "$WORK/log$name"
        elif ! grep -q "no free tree number" "$WORK/err$name"; then
            echo "FAULT: import $name $i: $(cat "$WORK/err$name")" | tee -a "$WORK/faults"
        fi
        sleep 0.05
    done
}

pids=()
for seed in 1 2 3; do
    uid=65534
    [ "$seed" = 3 ] && uid=65533
    as "$uid" "$DRIVER" run "$WORK/trees/" "$WORK/log$seed" "$SECONDS_TO_RUN" "$seed$$" &
    pids+=($!)
done
import_loop 65534 A &
pids+=($!)
import_loop 65533 B &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" = 0 ] || { echo "FAIL: a program ended with an error"; exit 1; }
[ -s "$WORK/faults" ] && { echo "FAIL: an import failed"; exit 1; }
"$DRIVER" check "$WORK/trees/" "$WORK"/log1 "$WORK"/log2 "$WORK"/log3 "$WORK"/logA "$WORK"/logB || { echo "FAIL"; exit 1; }
echo "PASS"
