"""Quantiles of an age ensemble, side by side in one run: 1,000 members x
100,000 depths through a 100-row model with age errors (the model of
ensemble_bench.cpp), by the straightforward NumPy way (a loop of numpy.interp
over the members, then numpy.percentile over the member axis), by
Lomarek's ensemble conversion (ensemble_bench, on every processor and on
one) and by the Python module's table.to_age_quantiles on the same model. Each runs in a process of its own, so that its peak memory is its own;
the times are taken inside the processes, from the draw to the quantiles.
Then the Lomarek run on 10 times as many depths shows that its memory
does not grow with them.

Usage: ensemble_bench.py BUILD_DIR"""

import os
import subprocess
import sys

MEMBERS, DEPTHS, ROWS = 1000, 100_000, 100

NUMPY_WAY = f"""
import time
import numpy as np
start = time.perf_counter()
depths = np.linspace(0, 10, {ROWS})
ages = np.linspace(0, 10000, {ROWS})
errors = 20 + 0.02 * ages
drawn = ages + errors * np.random.default_rng(1).standard_normal(({MEMBERS}, {ROWS}))
x = np.linspace(0, 10, {DEPTHS})
members = np.empty(({MEMBERS}, {DEPTHS}))
for m in range({MEMBERS}):
    members[m] = np.interp(x, depths, drawn[m], left=np.nan, right=np.nan)
quantiles = np.percentile(members, [2.5, 50, 97.5], axis=0)
print(time.perf_counter() - start, quantiles[1].sum())
"""

PYTHON_WAY = f"""
import time
import numpy as np
import lomarek
start = time.perf_counter()
ages = np.linspace(0, 10000, {ROWS})
table = lomarek.Table(np.linspace(0, 10, {ROWS}), ages, age_errors=20 + 0.02 * ages)
quantiles = table.to_age_quantiles(np.linspace(0, 10, {DEPTHS}), q=(2.5, 50, 97.5), n={MEMBERS}, seed=1,
                                   reversals="keep")
print(time.perf_counter() - start, quantiles[1].sum())
"""


def run(command, environment=None):
    """Seconds on the clock reported by the process, its processor seconds
    (every thread, start-up included) and its peak resident memory in KiB."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, env=environment)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit(f"{command[0]} failed")
    return float(output.split()[0]), usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    lomarek = os.path.join(build, "bench", "ensemble_bench")
    numpy_seconds, numpy_cpu, numpy_kib = run(["/usr/bin/python3", "-c", NUMPY_WAY])
    both = run([lomarek, str(MEMBERS), str(DEPTHS), str(ROWS)])
    one = run([lomarek, str(MEMBERS), str(DEPTHS), str(ROWS), "1"])
    print(f"Ensemble quantiles (2.5, 50, 97.5 %), {MEMBERS:,} members x {DEPTHS:,} depths, {ROWS}-row model:")
    print(f"  {'NumPy (interp loop + percentile):':<34} {numpy_seconds:7.3f} s ({numpy_cpu:7.3f} s processor),"
          f" peak memory {numpy_kib:>9,} KiB")
    runs = [("Lomarek, every processor:", both), ("Lomarek, one thread:", one)]
    if os.path.isdir(os.path.join(build, "python", "lomarek")):
        environment = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
        runs.append(("Python module, to_age_quantiles:", run(["/usr/bin/python3", "-c", PYTHON_WAY], environment)))
    for name, (seconds, cpu, kib) in runs:
        print(f"  {name:<34} {seconds:7.3f} s ({cpu:7.3f} s processor), peak memory {kib:>9,} KiB"
              f"  ({numpy_seconds / seconds:.1f}x faster, {numpy_kib / kib:.0f}x less memory)")
    depths = DEPTHS * 10
    seconds, cpu, kib = run([lomarek, str(MEMBERS), str(depths), str(ROWS)])
    print(f"  Lomarek on {depths:,} depths: {seconds:.3f} s ({cpu:.3f} s processor), peak memory {kib:,} KiB")


if __name__ == "__main__":
    main()
