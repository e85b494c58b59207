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
)

work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work"
"$build/fuzz/make_fuzz_seeds" "$work/seeds" "$fixtures"

status=0
for target in "${!seconds[@]}"; do
    exe="$build/fuzz/$target"
    if [ ! -x "$exe" ]; then
        echo "fuzz target $target was not built" >&2
        status=1
        continue
    fi
    mkdir -p "$work/corpus/$target" "$work/seeds/$target"
    echo "-- $target for ${seconds[$target]} s"
    if ! "$exe" "$work/corpus/$target" "$work/seeds/$target" \
            -max_total_time="${seconds[$target]}" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/$target-" -print_final_stats=1 \
            > "$work/$target.log" 2>&1; then
        echo "$target failed; the log ends with:" >&2
        tail -n 60 "$work/$target.log" >&2
        status=1
    else
        grep -E '^(stat::number_of_executed_units|Done)' "$work/$target.log" || true
    fi
done
exit $status
