# Programs side by side on one folder: three velmora (the whole program on
# the headless platform, random creates, saves, retrieves and deletes) and
# velmora-gedcom importing in a loop. Afterwards every tree that a program
# reported created is listed with every change saved into it, unless it was
# deleted. VELMORA_STRESS_SECONDS sets how long (10 by default).
set -u
DRIVER=${1:?usage: $0 velmora_stress velmora-gedcom}
GEDCOM=${2:?usage: $0 velmora_stress velmora-gedcom}
SECONDS_TO_RUN=${VELMORA_STRESS_SECONDS:-10}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/trees"

printf '0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Import/\n1 SEX F\n0 @I2@ INDI\n1 NAME Bob /Import/\n1 SEX M\n0 TRLR\n' > "$WORK/in.ged"

pids=()
for seed in 1 2 3; do
    "$DRIVER" run "$WORK/trees/" "$WORK/log$seed" "$SECONDS_TO_RUN" "$seed$$" &
    pids+=($!)
done
(
    end=$((SECONDS + SECONDS_TO_RUN)) i=0
    while [ "$SECONDS" -lt "$end" ]; do
        i=$((i + 1))
        if "$GEDCOM" import --data "$WORK/trees" --description "Import-$i" "$WORK/in.ged" >/dev/null 2>"$WORK/err"; then
            echo "created Import-$i" >> "$WORK/logi"
        elif ! grep -q "no free tree number" "$WORK/err"; then
            echo "FAULT: import $i: $(cat "$WORK/err")"
        fi
        sleep 0.05
    done
) &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" = 0 ] || { echo "FAIL: a program ended with an error"; exit 1; }
touch "$WORK/logi"
"$DRIVER" check "$WORK/trees/" "$WORK"/log1 "$WORK"/log2 "$WORK"/log3 "$WORK"/logi || { echo "FAIL"; exit 1; }
echo "PASS"
