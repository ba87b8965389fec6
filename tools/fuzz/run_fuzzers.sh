#!/bin/sh
# Runs every libFuzzer target built in BUILD/fuzz for SECONDS each, with
# WORKERS processes per target. The working corpus of each target lives in
# BUILD/fuzz-corpus/NAME and starts from tests/fuzz/corpus/NAME and
# tests/fuzz/reproducers/NAME; findings land in BUILD/fuzz-findings/NAME.
# Exits non-zero when a target found something: put the finding into
# tests/fuzz/reproducers/NAME, so that every test run replays it.
# Inputs are at most FUZZ_MAX_LEN bytes (default 1024): a few dozen lines
# reach every rule, and short inputs keep the executions fast. An input
# that runs longer than FUZZ_TIMEOUT seconds (default 10) is a finding.
#
# The workers of a target are independent fuzzing processes on the one
# corpus directory (each takes up what the others add to it), each with its
# own log, BUILD/fuzz-findings/NAME.N.log. Every worker ends with its final
# statistics; the executions of a target are the sum of the workers'
# stat::number_of_executed_units. The summary at the end has one line per
# target: executions, seconds, workers and findings.
# Usage: run_fuzzers.sh BUILD SECONDS WORKERS [NAME...]
set -eu
max_len=${FUZZ_MAX_LEN:-1024}
timeout=${FUZZ_TIMEOUT:-10}
build=$1
seconds=$2
workers=$3
shift 3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if [ $# -eq 0 ]; then
  set --
  for program in "$build"/fuzz/*_fuzzer; do
    [ -x "$program" ] || continue
    name=$(basename "$program" _fuzzer)
    set -- "$@" "$name"
  done
fi
[ $# -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

# The executions a worker's log reports: its final statistics, or, when it
# ended without them, the last status line.
executions() {
  count=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$1" | tail -1)
  [ -n "$count" ] || count=$(sed -n 's/^#\([0-9]*\)[^0-9].*/\1/p' "$1" | tail -1)
  echo "${count:-0}"
}

failed=""
summary=""
for name in "$@"; do
  program="$build/fuzz/${name}_fuzzer"
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  [ -x "$program" ] || { echo "no fuzz target $program" >&2; exit 1; }
  mkdir -p "$corpus" "$findings"
  rm -f "$build/fuzz-findings/$name".*log
  seeds=""
  for dir in "$source_dir/tests/fuzz/corpus/$name" "$source_dir/tests/fuzz/reproducers/$name"; do
    [ -d "$dir" ] && seeds="$seeds $dir"
  done
  echo "== $name: $seconds s, $workers worker(s), logs in $build/fuzz-findings/$name.N.log"
  start=$(date +%s)
  pids=""
  worker=1
  while [ "$worker" -le "$workers" ]; do
    # shellcheck disable=SC2086
    "$program" -max_total_time="$seconds" -timeout="$timeout" -max_len="$max_len" \
      -artifact_prefix="$findings/" -print_final_stats=1 -seed="$worker" \
      "$corpus" $seeds >"$build/fuzz-findings/$name.$worker.log" 2>&1 &
    pids="$pids $!"
    worker=$((worker + 1))
  done
  status=0
  for pid in $pids; do
    wait "$pid" || status=1
  done
  elapsed=$(($(date +%s) - start))
  total=0
  worker=1
  while [ "$worker" -le "$workers" ]; do
    count=$(executions "$build/fuzz-findings/$name.$worker.log")
    echo "   worker $worker: $count executions"
    total=$((total + count))
    worker=$((worker + 1))
  done
  found=$(find "$findings" -type f | wc -l)
  if [ "$found" -gt 0 ]; then
    echo "   findings in $findings:" && find "$findings" -type f | sed 's/^/     /'
  fi
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed="$failed $name"
    [ "$found" -gt 0 ] || grep -h -m1 -E 'ERROR|SUMMARY|==[0-9]+==' "$build/fuzz-findings/$name".*.log || true
  fi
  line="$name: $total executions in $elapsed s with $workers worker(s), $found finding(s)"
  [ "$status" -eq 0 ] || line="$line, a worker failed"
  echo "   $line"
  summary="$summary$line
"
done
echo "== summary"
printf '%s' "$summary"
if [ -n "$failed" ]; then
  echo "fuzzing found something in:$failed" >&2
  exit 1
fi
echo "fuzzing found nothing"
