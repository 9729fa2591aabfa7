#!/bin/sh
# Runs each fuzz target (PROGRAM_DIR/morvanik_fuzz_TARGET) for SECONDS over its seeds
# (SEEDS_DIR/TARGET, with the dictionary SEEDS_DIR/../TARGET.dict where there is one),
# growing a working corpus of its own in WORK_DIR/corpus, and prints how many inputs
# each one executed. A finding stops the run; libFuzzer leaves the input in
# WORK_DIR/findings as crash-*, leak-* or timeout-*.
# Usage: run_fuzzers.sh PROGRAM_DIR WORK_DIR SEEDS_DIR SECONDS TARGET...
set -eu

programs=$1
build=$2
seeds=$3
seconds=$4
shift 4

for target in "$@"; do
    program="$programs/morvanik_fuzz_$target"
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    log="$build/findings/$target.log"
    dictionary=""
    [ -f "$seeds/../$target.dict" ] && dictionary="-dict=$seeds/../$target.dict"
    status=0
    # shellcheck disable=SC2086
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 $dictionary \
        -artifact_prefix="$findings/" "$work" "$seeds/$target" > "$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${executions:-?} executions in $seconds s"
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "$target: finding in $findings" >&2
        exit "$status"
    fi
done
