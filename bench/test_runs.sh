#!/usr/bin/env bash
# Runs the whole test suite of a build folder N times in a row, as scripts/test runs it once, and
# prints how many runs had any failure: a test that fails now and then shows here, where a single
# run would miss it. Not part of CI. Each run's output is kept in BUILD_DIR/test-runs/.
#   bench/test_runs.sh [RUNS] [BUILD_DIR]      (default: 20 runs of build/)
# The tests must be built (scripts/build -DKESTRO_BUILD_TESTS=ON); the package's install test
# also needs KESTRO_PACKAGE set, as scripts/test sets it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
build=${2:-$root/build}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "no tests in $build: build them first" >&2
    exit 2
fi
logs="$build/test-runs"
mkdir -p "$logs"
failed_runs=0
for run in $(seq "$runs"); do
    log="$logs/run-$run.txt"
    if (cd "$build" && ctest --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)") \
        >"$log" 2>&1; then
        echo "run $run of $runs: passed"
    else
        failed_runs=$((failed_runs + 1))
        echo "run $run of $runs: failed (see $log):"
        sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
    fi
done
echo "runs with a failure: $failed_runs of $runs"
[ "$failed_runs" -eq 0 ]
