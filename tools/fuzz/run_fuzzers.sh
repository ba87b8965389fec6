#!/bin/sh
# Runs every libFuzzer target built in BUILD/fuzz for SECONDS each, with
# WORKERS processes per target. The working corpus of each target lives in
# BUILD/fuzz-corpus/NAME and starts from tests/fuzz/corpus/NAME and
# tests/fuzz/reproducers/NAME; findings land in BUILD/fuzz-findings/NAME.
# Exits non-zero when a target found something: put the finding into
# tests/fuzz/reproducers/NAME, so that every test run replays it.
# Inputs are at most FUZZ_MAX_LEN bytes (default 1024): a few dozen lines
# reach every rule, and short inputs keep the executions fast.
# Usage: run_fuzzers.sh BUILD SECONDS WORKERS [NAME...]
set -eu
max_len=${FUZZ_MAX_LEN:-1024}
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

failed=""
for name in "$@"; do
  program="$build/fuzz/${name}_fuzzer"
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  seeds=""
  for dir in "$source_dir/tests/fuzz/corpus/$name" "$source_dir/tests/fuzz/reproducers/$name"; do
    [ -d "$dir" ] && seeds="$seeds $dir"
  done
  log="$build/fuzz-findings/$name.log"
  echo "== $name: $seconds s, $workers worker(s), log in $log"
  # -fork keeps going after a finding and counts the executions of all workers.
  # shellcheck disable=SC2086
  if ! "$program" -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" -max_len="$max_len" \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" $seeds >"$log" 2>&1; then
    failed="$failed $name"
  fi
  grep -E '^#[0-9]+: cov|stat::number_of_executed_units|INFO: exiting' "$log" | tail -2 || true
  if ls "$findings" | grep -q .; then
    echo "   findings in $findings:" && ls "$findings" | sed 's/^/     /'
    failed="$failed $name"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzzing found something in:$failed" >&2
  exit 1
fi
echo "fuzzing found nothing"
