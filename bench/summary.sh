#!/usr/bin/env bash
# Measures kestro-report on a period file of 1,000,000 records, side by side with copying the
# same bytes: the summary against `cat FILE`, the full listing against writing its text, and
# the peak memory (maximum resident set size) of every form.
#   bench/summary.sh [BUILD_DIR]      (default: build/; RECORDS=N for another size)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
records=${RECORDS:-1000000}
runs=5
ratio_goal=2
memory_goal_kb=10240

if [ ! -f "$build/CMakeCache.txt" ]; then
    "$root/scripts/build" --dir "$build"
fi
cmake --build "$build" --target kestro-report kestro-make-sample --parallel 2 >/dev/null
report="$build/bin/kestro-report"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
period="$work/period.kst"
"$build/bin/kestro-make-sample" "$period" --spans $((records - 1))
"$report" "$period" >"$work/listing.txt"

# The best wall time of $runs runs of a command, in milliseconds; its output goes to /dev/null.
best_ms() {
    local best="" start end ms
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

# The mean processor time (user and system) of $runs runs, in milliseconds: on a busy machine
# the wall time counts the waits for a processor, this does not.
cpu_ms() {
    /usr/bin/time -f "%U %S" -o "$work/cpu" bash -c \
        'for _ in $(seq "$1"); do "${@:2}" >/dev/null; done' _ "$runs" "$@"
    awk -v n="$runs" '{ printf "%d", ($1 + $2) * 1000 / n }' "$work/cpu"
}

peak_kb() {
    /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/rss"
}

verdict() { if [ "$1" = 1 ]; then echo "goal met"; else echo "goal MISSED"; fi; }

cat_ms=$(best_ms cat "$period")
summary_ms=$(best_ms "$report" --summary "$period")
text_ms=$(best_ms cat "$work/listing.txt")
listing_ms=$(best_ms "$report" "$period")
ratio=$(awk -v a="$summary_ms" -v b="$cat_ms" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')
listing_ratio=$(awk -v a="$listing_ms" -v b="$text_ms" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')
ratio_ok=$(awk -v r="$ratio" -v g="$ratio_goal" 'BEGIN { print (r <= g) ? 1 : 0 }')

printf 'Period file: %d records, %d bytes; listing text: %d bytes; best of %d runs\n' \
    "$records" "$(stat -c %s "$period")" "$(stat -c %s "$work/listing.txt")" "$runs"
printf '  %-34s %6d ms\n' "cat FILE" "$cat_ms"
printf '  %-34s %6d ms  %sx cat  (%s: at most %sx)\n' "kestro-report --summary FILE" \
    "$summary_ms" "$ratio" "$(verdict "$ratio_ok")" "$ratio_goal"
printf '  %-34s %6d ms\n' "cat LISTING (writing its text)" "$text_ms"
printf '  %-34s %6d ms  %sx writing its text\n' "kestro-report FILE (full listing)" \
    "$listing_ms" "$listing_ratio"
cat_cpu=$(cpu_ms cat "$period")
summary_cpu=$(cpu_ms "$report" --summary "$period")
printf 'Processor time (user + system), mean of %d runs:\n' "$runs"
printf '  %-34s %6d ms\n' "cat FILE" "$cat_cpu"
printf '  %-34s %6d ms  %sx cat\n' "kestro-report --summary FILE" "$summary_cpu" \
    "$(awk -v a="$summary_cpu" -v b="$cat_cpu" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')"
echo "Peak memory (maximum resident set size):"
for mode in --summary "" --csv --json; do
    kb=$(peak_kb "$report" $mode "$period")
    printf '  %-34s %6d KB  (%s: under %d KB)\n' "kestro-report ${mode:-(full)}" "$kb" \
        "$(verdict $((kb < memory_goal_kb)))" "$memory_goal_kb"
done
