#!/usr/bin/env bash
# Runs the conversion and data-table benchmarks and the window's big-list
# benchmark, then measures the peak memory of lomarek-convert on a list of
# 1,000,000 values, and its rate and peak memory on a data table of 1,000,000
# rows and 10 columns beside the list of its depths and the same table read
# as a model by column.
set -euo pipefail
build=${1:-build}
"$build/bench/conversion_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
"$build/bench/data_table_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
"$build/bench/table_check_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

# The window on 100,000 and 1,000,000 lines, on a virtual display when there
# is none.
if [[ -x "$build/bench/window_bench" ]]; then
  run=()
  [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] || run=(xvfb-run -a -s "-screen 0 1280x1024x24")
  for lines in 100000 1000000; do
    "${run[@]}" "$build/bench/window_bench" --benchmark_filter="/lines:$lines/"
  done
  # Typing into a million lines, then the same with Qt's accessibility on.
  "${run[@]}" "$build/bench/window_bench" --benchmark_filter="BM_Type|BM_Undo"
  "$(dirname "$0")/../tests/ui/on_accessibility_bus.sh" "${run[@]}" "$build/bench/window_bench" \
    --benchmark_filter="BM_TypeDigit|BM_Undo" || true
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

# lomarek-convert --check on 11 MB of lines with seven findings each: its peak
# memory and time, and the plain conversion's peak memory on the same table.
awk 'BEGIN { for (k = 0; k < 1000000; k++) printf "1,5 2,50\r\r\n" }' > "$work/findings.txt"
start=$(date +%s%N)
/usr/bin/time -f "%M" -o "$work/peak" "$build/cli/lomarek-convert" --check --table "$work/findings.txt" \
  > /dev/null || [[ $? -eq 4 ]]
end=$(date +%s%N)
echo "lomarek-convert --check, 11 MB with 7 findings per line: $(( (end - start) / 1000000 )) ms," \
  "peak memory $(cat "$work/peak") KiB"
echo 1 | /usr/bin/time -f "%M" -o "$work/peak" "$build/cli/lomarek-convert" --table "$work/findings.txt" > /dev/null
echo "lomarek-convert on the same table, one value: peak memory $(cat "$work/peak") KiB"

# The data table of the data-table benchmark, as a file: the best of three runs
# of the whole program, reading the file and writing to /dev/null.
awk 'BEGIN {
  srand(7)
  print "sample_id,section,depth_m,d18O_permil,d13C_permil,TOC_pct,C_N,Ca_cps,Fe_cps,MS_SI"
  for (k = 0; k < 1000000; k++)
    printf "LK07-2B-%d,2B-%d,%.6f,%.3f,%.3f,%.3f,%.3f,%.0f,%.0f,%.0f\n", 1000000 + k, int(k / 50000) + 10,
      6.3 * k / 1000000, -10 * (0.8 + 0.4 * rand()), -30 * (0.8 + 0.4 * rand()), 5 * (0.8 + 0.4 * rand()),
      12 * (0.8 + 0.4 * rand()), 3000 * (0.8 + 0.4 * rand()), 9000 * (0.8 + 0.4 * rand()), 2500 * (0.8 + 0.4 * rand())
}' > "$work/data.csv"
tail -n +2 "$work/data.csv" | cut -d, -f3 > "$work/depths.txt"
model="$(dirname "$0")/../examples/lk07-depth-age.txt"
run() { # input, then the converter's options
  local input=$1 best="" start end ms
  shift
  for _ in 1 2 3; do
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/peak" "$build/cli/lomarek-convert" --table "$model" "$@" "$input" \
      > /dev/null 2>"$work/err" || [[ $? -eq 3 ]]
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    [[ -z "$best" || $ms -lt $best ]] && best=$ms
  done
  local bytes
  bytes=$(stat -c %s "$input")
  echo "$(( bytes * 1000 / best / 1000000 )) MB/s ($best ms for $(( bytes / 1000 )) kB), peak memory $(cat "$work/peak") KiB"
}
for method in linear "cubic spline"; do
  echo "lomarek-convert --column depth_m --method \"$method\", 1,000,000 rows x 10 columns: $(run "$work/data.csv" \
    --column depth_m --method "$method")"
  echo "lomarek-convert --method \"$method\", the same 1,000,000 depths as a value list: $(run "$work/depths.txt" \
    --method "$method")"
done

# The same table as the model, read by column, converting one depth: the
# rate of reading a 1,000,000-row model, and its peak memory.
best=""
for _ in 1 2 3; do
  start=$(date +%s%N)
  echo 3 | /usr/bin/time -f "%M" -o "$work/peak" "$build/cli/lomarek-convert" --table "$work/data.csv" \
    --table-depth depth_m --table-age d18O_permil > /dev/null
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  [[ -z "$best" || $ms -lt $best ]] && best=$ms
done
bytes=$(stat -c %s "$work/data.csv")
echo "lomarek-convert --table-depth depth_m --table-age d18O_permil, the same table as a 1,000,000-row model:" \
  "$(( bytes * 1000 / best / 1000000 )) MB/s ($best ms for $(( bytes / 1000 )) kB), peak memory $(cat "$work/peak") KiB"

# The Python module beside numpy.interp, with the interpreter it was built for.
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ -n "$python" && -d "$build/python/lomarek" ]]; then
  PYTHONPATH="$build/python" "$python" "$(dirname "$0")/../bench/python_bench.py"
fi

# Ensemble quantiles beside the NumPy way, with NumPy from Debian's interpreter.
/usr/bin/python3 "$(dirname "$0")/../bench/ensemble_bench.py" "$build"
