#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a bounded time, seeded with the real
# style files and with files our own writers produce. Any crash, sanitizer report,
# leak or hang (a single input taking longer than 10 s) fails the run.
# Usage: scripts/fuzz.sh <build folder>
set -euo pipefail
build=${1:?build folder}
fixtures="$(cd "$(dirname "$0")/.." && pwd)/../shared/fixtures/styles"

# seconds per target
declare -A seconds=(
    [fuzz_midi_import]=75
    [fuzz_zkv_reader]=35
    [fuzz_cfg_reader]=35
    [fuzz_casm_json_reader]=35
    [fuzz_update_manifest]=20
)

work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work"
"$build/fuzz/make_fuzz_seeds" "$work/seeds" "$fixtures"

# The targets run side by side; each has its own corpus, log and artifacts.
run_target()
{
    local target=$1
    local exe="$build/fuzz/$target"
    mkdir -p "$work/corpus/$target" "$work/seeds/$target"
    "$exe" "$work/corpus/$target" "$work/seeds/$target" \
        -max_total_time="${seconds[$target]}" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/$target-" -print_final_stats=1 \
        > "$work/$target.log" 2>&1
}

status=0
declare -A pids=()
for target in "${!seconds[@]}"; do
    if [ ! -x "$build/fuzz/$target" ]; then
        echo "fuzz target $target was not built" >&2
        status=1
        continue
    fi
    echo "-- $target for ${seconds[$target]} s"
    run_target "$target" &
    pids[$target]=$!
done

for target in "${!pids[@]}"; do
    if wait "${pids[$target]}"; then
        echo "$target: $(grep -E '^stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}') runs, no failure"
    else
        echo "$target failed; the log ends with:" >&2
        tail -n 60 "$work/$target.log" >&2
        status=1
    fi
done
exit $status
