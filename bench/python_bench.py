"""Times lomarek's conversions of 1,000,000 depths beside numpy.interp on the
same arrays in the same run: the median of several runs each, and its ratio
to numpy.interp (below 1: lomarek is faster). Both convert on the calling
thread, so its processor time is measured, which other work on a shared
machine disturbs less than the clock on the wall."""

import statistics
import time

import numpy as np

import lomarek

VALUES = 1_000_000
RUNS = 7


def median_seconds(call):
    times = []
    for _ in range(RUNS):
        start = time.thread_time()
        call()
        times.append(time.thread_time() - start)
    return statistics.median(times)


def main():
    random = np.random.default_rng(7)
    unsorted = random.uniform(0, 7000, VALUES)
    orders = {"sorted": np.sort(unsorted), "random": unsorted}
    print(f"Python module: {VALUES:,} values; median processor time of {RUNS} runs; ratio to numpy.interp")
    print(f"{'table rows':>10}  {'spacing':<7}  {'order':<6}  {'numpy.interp':>12}  {'linear':>16}  {'cubic spline':>16}")
    for rows in (10_000, 1_000_000):
        for spacing in ("even", "uneven"):
            depths, ages = table_columns(rows, spacing)
            table = lomarek.Table(depths, ages)
            for order, values in orders.items():
                row(table, depths, ages, rows, spacing, order, values)


def table_columns(rows, spacing):
    """Depths from 0 to 7000 in equal steps, or in steps that vary as real
    cores' do: log-normally, the widest some two hundred times the median."""
    if spacing == "even":
        steps = np.ones(rows - 1)
    else:
        steps = np.random.default_rng(11).lognormal(0.0, 1.4, rows - 1)
    depths = np.concatenate([[0.0], np.cumsum(steps)])
    depths *= 7000 / depths[-1]
    depths[-1] = 7000
    ages = depths * 45 + np.sin(depths / 300) * 2000
    return depths, ages


def row(table, depths, ages, rows, spacing, order, values):
    reference = median_seconds(lambda: np.interp(values, depths, ages, left=np.nan, right=np.nan))
    cells = []
    for method in lomarek.METHODS:
        # The first call builds the table's index; the runs time the conversions.
        table.to_age(values[:1], method=method)
        seconds = median_seconds(lambda: table.to_age(values, method=method))
        cells.append(f"{seconds * 1000:6.1f} ms {seconds / reference:5.2f}x")
    print(f"{rows:>10,}  {spacing:<7}  {order:<6}  {reference * 1000:9.1f} ms  {cells[0]:>16}  {cells[1]:>16}")


if __name__ == "__main__":
    main()
