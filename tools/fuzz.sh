#!/usr/bin/env bash
# Runs every fuzzer for the given seconds on a copy of its seed corpus and
# prints the coverage it reached; a crash leaves its input in
# build-fuzz/findings for a regression case. Then compares generated data
# tables with an independent reader (FUZZ_SEED repeats a run).
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
for name in setting_file conversion convert_stream table_reader; do
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work" "$build/findings"
  cp -n "$here/tests/fuzz/corpus/$name/"* "$work/" 2>/dev/null || true
  echo "fuzzing $name for $seconds s"
  log="$build/findings/$name.log"
  status=0
  "$build/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$work" >"$log" 2>&1 || status=$?
  # libFuzzer's last status line holds the coverage: edges (cov) and features (ft).
  grep -E '^#[0-9]+' "$log" | tail -n 1 | sed "s/^/$name: /" || true
  if [[ $status -ne 0 ]]; then
    tail -n 30 "$log" >&2
    echo "fuzzer $name failed: see $build/findings" >&2
    exit "$status"
  fi
done
# Data tables against an independent reader (Python's csv module and the
# value lists), from a fresh seed; the seed is printed to repeat a finding.
seed=${FUZZ_SEED:-$RANDOM}
echo "data tables against Python's csv reader, seed $seed"
python3 "$here/tests/cli/table_differential.py" "$build/cli/lomarek-convert" $((seconds * 20)) "$seed"
