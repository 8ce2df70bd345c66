#!/usr/bin/env bash
# Runs the conversion and data-table benchmarks and the window's big-list
# benchmark, then measures the peak memory of lomarek-convert on a list of
# 1,000,000 values.
set -euo pipefail
build=${1:-build}
"$build/bench/conversion_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
"$build/bench/data_table_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

# The window on 100,000 and 1,000,000 lines, on a virtual display when there
# is none.
if [[ -x "$build/bench/window_bench" ]]; then
  run=()
  [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] || run=(xvfb-run -a -s "-screen 0 1280x1024x24")
  for lines in 100000 1000000; do
    "${run[@]}" "$build/bench/window_bench" --benchmark_filter="/lines:$lines/"
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { srand(7); for (k = 0; k < 1000000; k++) printf "%.6f\n", rand() * 7000 }' > "$work/values.txt"
for rows in 10000 1000000; do
  awk -v rows="$rows" 'BEGIN { for (k = 0; k < rows; k++) printf "%.7f %.3f\n", k * 7000 / rows, k * 315000 / rows }' \
    > "$work/table.txt"
  table_kib=$(( rows * 16 / 1024 ))
  for method in linear "cubic spline"; do
    /usr/bin/time -f "%M" -o "$work/peak" "$build/cli/lomarek-convert" --table "$work/table.txt" \
      --method "$method" "$work/values.txt" > /dev/null
    echo "lomarek-convert --method \"$method\": 1,000,000 values, $rows-row table of $table_kib KiB:" \
      "peak memory $(cat "$work/peak") KiB"
  done
done

# The Python module beside numpy.interp, with the interpreter it was built for.
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ -n "$python" && -d "$build/python/lomarek" ]]; then
  PYTHONPATH="$build/python" "$python" "$(dirname "$0")/../bench/python_bench.py"
fi
