import os
import subprocess
import sys

import numpy as np
import pytest

import lomarek


@pytest.mark.parametrize(
    "text, depths, ages",
    [
        ("0 0\n1 10\n", [0, 1], [0, 10]),
        ("// depth age\n\n0\t5\n1\t6\n", [0, 1], [5, 6]),
        ("0,5\r\n1,6\r\n", [0, 1], [5, 6]),
        ("5\t1000 years\n6 1100 yr\n", [5, 6], [0, 1100]),
        ("1,5 100\n2 200", [1, 2], [100, 200]),
    ],
    ids=["space", "tab and a comment", "comma and CR-LF", "the space wins", "decimal comma and no last LF"],
)
@pytest.mark.filterwarnings("ignore::lomarek.TableWarning")
def test_load_reads_as_the_window(tmp_path, text, depths, ages):
    path = tmp_path / "table.txt"
    path.write_bytes(text.encode())
    table = lomarek.Table.load(path)
    assert (table.depths.tolist(), table.ages.tolist()) == (depths, ages)


@pytest.mark.parametrize(
    "name, text, reason, kind",
    [
        ("missing.txt", None, "cannot be opened (No such file or directory)", FileNotFoundError),
        ("folder", "folder", "not a regular file (Is a directory)", IsADirectoryError),
        ("no-separator.txt", "0 0\n1 1\n2\n", "line 3 has no space, tab or comma", ValueError),
        ("one-row.txt", "// one\n0 0\n", "fewer than two rows", ValueError),
        ("empty.txt", "", "fewer than two rows", ValueError),
    ],
    ids=["missing", "folder", "no separator", "one row", "empty"],
)
def test_load_failure_gives_the_path_and_the_converters_reason(tmp_path, name, text, reason, kind):
    path = tmp_path / name
    if text == "folder":
        path.mkdir()
    elif text is not None:
        path.write_text(text)
    with pytest.raises(kind) as raised:
        lomarek.Table.load(str(path))
    assert isinstance(raised.value, lomarek.LoadError)
    assert (str(raised.value), raised.value.reason, raised.value.path) == (f"{path}: {reason}", reason, str(path))


def test_columns_are_read_only_copies():
    depths = np.array([0.0, 10.0, 20.0])
    table = lomarek.Table(depths, [0, 1000, 3000])
    depths[1] = 15
    assert (len(table), table.depths.tolist(), table.ages.tolist()) == (3, [0, 10, 20], [0, 1000, 3000])
    assert table.depths.dtype == np.float64
    for column in (table.depths, table.ages):
        with pytest.raises(ValueError, match="read-only"):
            column[0] = 1
        with pytest.raises(ValueError):
            column.flags.writeable = True
    assert table.to_age(15) == 2000


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda path: lomarek.Table([0, 10, 20], [0, 1000, 3000]),
         "<lomarek.Table: 3 rows, depths 0.0 .. 20.0, ages 0.0 .. 3000.0>"),
        (lambda path: lomarek.Table.load(path), "<lomarek.Table from 'PATH': 2 rows, depths 0.5 .. 1.0, ages -57.0 .. 9.25>"),
    ],
    ids=["built", "loaded"],
)
def test_repr(tmp_path, make, text):
    path = tmp_path / "t.txt"
    path.write_text("0.5 -57\n1 9.25\n")
    assert repr(make(path)) == text.replace("PATH", str(path))


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: lomarek.Table([0, 1, 2], [0, 1]), ValueError, "depths and ages differ in length: 3 and 2"),
        (lambda: lomarek.Table([0], [0]), ValueError, "a table needs at least two rows"),
        (lambda: lomarek.Table([], []), ValueError, "a table needs at least two rows"),
        (lambda: lomarek.Table([[0, 1]], [[0, 1]]), ValueError, "depths and ages must be one-dimensional"),
        (lambda: lomarek.Table(5, 6), ValueError, "depths and ages must be one-dimensional"),
        (lambda: lomarek.Table(["a", "b"], [0, 1]), TypeError, "depths must be real numbers, not <U1"),
        (lambda: lomarek.Table([0, 1], [0, 1j]), TypeError, "ages must be real numbers, not complex128"),
        (lambda: lomarek.Table([0, [1, 2]], [0, 1]), ValueError, None),
        (lambda: lomarek.Table.load(5), TypeError, None),
        (lambda: lomarek._core.TiePoints(np.zeros(1), np.zeros(1)), ValueError, "a table needs at least two rows"),
        (lambda: lomarek._core.TiePoints(np.zeros(3), np.zeros(2)), ValueError,
         "depths and ages differ in length: 3 and 2"),
        (lambda: table()._points.curve(1), ValueError, "n must be at least 2, not 1"),
        (lambda: table().to_age("abc"), TypeError, "depths must be real numbers, not <U3"),
        (lambda: table().to_depth([1, "2"]), TypeError, "ages must be real numbers, not <U21"),
        (lambda: table().to_age({1: 2}), TypeError, None),
        (lambda: table().to_age(np.datetime64("2020-01-01")), TypeError, "depths must be real numbers, not datetime64[D]"),
        (lambda: table().to_age(1, method="Spline"), ValueError,
         "method must be \"linear\" or \"cubic spline\" (or \"spline\", \"cubic-spline\"), not 'Spline'"),
        (lambda: table().to_age(1, outside="clip"), ValueError,
         "outside must be \"nan\", \"raise\" or \"extend\", not 'clip'"),
        (lambda: table().curve(1), ValueError, "n must be at least 2, not 1"),
        (lambda: table().curve(2**32), ValueError, "n must be at least 2, not 4294967296"),
        (lambda: table().curve(20.5), TypeError, "n must be an integer, not float"),
    ],
    ids=["lengths differ", "one row", "no rows", "two-dimensional", "scalars", "text", "complex",
         "ragged", "path not a path", "one row, module core", "lengths differ, module core",
         "one sample, module core", "text value", "mixed text", "mapping", "dates",
         "unknown method", "unknown outside", "one sample", "too many samples", "fractional samples"],
)
def test_bad_input_raises_a_clear_exception(call, error, message):
    with pytest.raises(error) as raised:
        call()
    if message is not None:
        assert str(raised.value) == message


def table():
    return lomarek.Table([0, 10, 20], [0, 1000, 3000])


def test_imports_from_a_staged_install(tmp_path, build_dir, cmake_program):
    prefix = tmp_path / "prefix"
    subprocess.run([cmake_program, "--install", str(build_dir), "--prefix", str(prefix), "--component", "python"],
                   check=True, capture_output=True)
    site = prefix / "lib" / "python3" / "dist-packages"
    environment = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    environment["PYTHONPATH"] = str(site)
    script = "import lomarek; print(lomarek.__file__); print(lomarek.Table([0, 1], [0, 10]).to_age(0.25))"
    run = subprocess.run([sys.executable, "-c", script], cwd=tmp_path,
                         env=environment, capture_output=True, text=True, check=True)
    assert run.stdout.splitlines() == [str(site / "lomarek" / "__init__.py"), "2.5"]
