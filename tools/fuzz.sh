#!/usr/bin/env bash
# Runs every fuzzer for the given seconds on a copy of its seed corpus and
# prints the coverage it reached; a crash leaves its input in
# build-fuzz/findings for a regression case.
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
