"""Checks as lomarek-convert --check makes them, the load's warnings and
strict loads, loads from paths and open files, sedimentation rates."""

import io
import math
import pathlib
import subprocess
import warnings

import numpy as np
import pytest

import lomarek

HEADER = b"depth age\n1.5 100\n2 200\n"
REVERSAL = b"0 0\n1 100\n2 50\n"
CLEAN = b"0 0\n10 1000\n20 3000\n"


def converter_check(program, path, method):
    run = subprocess.run([program, "--check", "--table", str(path), "--method", method], capture_output=True,
                         text=True)
    return run.stdout + run.stderr


@pytest.mark.filterwarnings("ignore::lomarek.TableWarning")
@pytest.mark.parametrize("method", lomarek.METHODS)
@pytest.mark.parametrize(
    "text",
    [CLEAN, HEADER, REVERSAL, b"0 0\n1 10\n1 20\n5 30\n", b"0 0\n10 10\n5 20\n20 30\n", b"5\t1000 yr\n6,1 1100\n"],
    ids=["clean", "header", "age reversal", "repeated depth", "turning depth", "text and decimal comma"],
)
def test_check_gives_the_converters_report(tmp_path, convert_program, text, method):
    path = tmp_path / "model.txt"
    path.write_bytes(text)
    check = lomarek.Table.load(path).check(method)
    assert str(check) == converter_check(convert_program, path, method)
    assert (check.warnings, check.notes) == (sum(f.kind == "warning" for f in check.findings),
                                             sum(f.kind == "note" for f in check.findings))
    assert all(f.row is None and f.line >= 1 for f in check.findings)
    assert bool(check) is (check.warnings == 0)


@pytest.mark.parametrize(
    "depths, ages, findings, summary",
    [
        ([0, 10, 20], [0, 1000, 3000], [],
         ((0.0, 20.0), "increasing", (0.0, 3000.0), "increasing", (0.005, 0.0075, 0.01))),
        ([0, 10, 10, 20], [0, 100, 200, 300],
         [("warning", 2, "depth 10 repeats that of row 1: a depth converted on this interval of no width gives nan "
                        "or inf"),
          ("warning", 2, "zero sedimentation rate from row 1 to here")],
         ((0.0, 20.0), "increasing", (0.0, 300.0), "increasing", (0.0, 0.1, 0.1))),
        ([0, 10, 20], [0, 100, 50],
         [("warning", 1, "age turns from increasing to decreasing here: no age converts on the falling intervals "
                         "down to row 2"),
          ("warning", 2, "negative sedimentation rate -0.2 from row 1 to here: depth and age change in opposite "
                         "directions (an age reversal)")],
         ((0.0, 20.0), "increasing", (0.0, 100.0), "changing direction", (-0.2, -0.05, 0.1))),
        ([0, 10], [5, 5],
         [("warning", 1, "age 5 repeats that of row 0: an age converted on this interval of no width gives nan or inf"),
          ("warning", 1, "infinite sedimentation rate from row 0 to here")],
         ((0.0, 10.0), "increasing", (5.0, 5.0), "constant", (math.inf, math.inf, math.inf))),
    ],
    ids=["clean", "repeated depth", "age reversal", "constant age"],
)
def test_check_of_built_tables_names_rows(depths, ages, findings, summary):
    check = lomarek.Table(depths, ages).check()
    assert [(f.kind, f.row, f.message) for f in check.findings] == findings
    assert all(f.line is None for f in check.findings)
    assert (check.depth_range, check.depth_direction, check.age_range, check.age_direction, check.rates) == summary
    assert check.rows == len(depths)
    lines = str(check).splitlines()
    assert lines[:len(findings)] == [f"row {row}: {kind}: {message}" for kind, row, message in findings]


def test_spline_check_adds_the_spline_notes():
    table = lomarek.Table([0, 10, 5, 20], [0, 10, 20, 30], order="file")
    notes = [f.message for f in table.check("cubic spline").findings if f.kind == "note"]
    assert notes == [
        "the depth-to-age spline overshoots between row 0 and here: depth 8.164966 converts to age 10.886621, "
        "beyond the tie ages 0 and 10",
        "the cubic spline's curve of depth over age turns back between ages 10.0 and 19.9 (drawn red in the plot)",
    ]
    assert [f for f in table.check("linear").findings if f.kind == "note"] == []


@pytest.mark.parametrize(
    "text, message",
    [
        (HEADER, "model.csv: 1 line may be misread (line 1 reads as the tie point 0 0); table.check() lists it"),
        (b"0 0\n1 100 yr\n2 200\n", "model.csv: 1 line may be misread (line 2 reads as the tie point 1 100); "
                                    "table.check() lists it"),
        (REVERSAL, "model.csv: 2 warnings; table.check() lists them"),
        (b"0 0\n1 100 yr\n2 200 yr\n", "model.csv: 2 lines may be misread (line 2 reads as the tie point 1 100); "
                                      "table.check() lists them"),
        (b"0 0\n1 100 yr\n2 50\n", "model.csv: 1 line may be misread (line 2 reads as the tie point 1 100), "
                                  "2 other warnings; table.check() lists them"),
        (CLEAN, None),
    ],
    ids=["header", "unit after the age", "age reversal", "two lines", "a line and a reversal",
         "clean"],
)
def test_load_warns_when_the_check_finds_warnings(tmp_path, monkeypatch, text, message):
    monkeypatch.chdir(tmp_path)
    pathlib.Path("model.csv").write_bytes(text)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        lomarek.Table.load("model.csv")
    assert [(w.category, str(w.message)) for w in caught] == ([] if message is None else
                                                              [(lomarek.TableWarning, message)])
    if message is not None:
        assert caught[0].filename == __file__


@pytest.mark.parametrize(
    "text, reason",
    [
        (HEADER, "1 line may be misread (line 1 reads as the tie point 0 0); strict=True refuses the table"),
        (REVERSAL, "2 warnings; strict=True refuses the table"),
    ],
    ids=["header", "age reversal"],
)
def test_strict_load_refuses_a_table_with_warnings(tmp_path, text, reason):
    path = tmp_path / "model.csv"
    path.write_bytes(text)
    with pytest.raises(ValueError) as raised:
        lomarek.Table.load(path, strict=True)
    error = raised.value
    assert isinstance(error, lomarek.LoadError) and not isinstance(error, OSError)
    assert (str(error), error.reason) == (f"{path}: {reason}", reason)
    with pytest.warns(lomarek.TableWarning):
        assert error.findings == lomarek.Table.load(path).check().findings


def test_strict_load_takes_a_clean_table(tmp_path):
    path = tmp_path / "model.csv"
    path.write_bytes(CLEAN)
    assert lomarek.Table.load(path, strict=True) == lomarek.Table([0, 10, 20], [0, 1000, 3000])


@pytest.mark.parametrize(
    "source, name",
    [
        (lambda path: path, "PATH"),
        (lambda path: str(path), "PATH"),
        (lambda path: bytes(path), "PATH"),
        (lambda path: open(path, encoding="utf-8"), "PATH"),
        (lambda path: open(path, "rb"), "PATH"),
        (lambda path: io.StringIO(CLEAN.decode()), "<file>"),
        (lambda path: io.BytesIO(CLEAN), "<file>"),
    ],
    ids=["pathlib", "str", "bytes", "text file", "binary file", "StringIO", "BytesIO"],
)
def test_load_takes_paths_and_open_files(tmp_path, source, name):
    path = tmp_path / "model.txt"
    path.write_bytes(CLEAN)
    opened = source(path)
    table = lomarek.Table.load(opened)
    if hasattr(opened, "close"):
        opened.close()
    assert table == lomarek.Table([0, 10, 20], [0, 1000, 3000])
    assert repr(table).startswith(f"<lomarek.Table from {name.replace('PATH', str(path))!r}")
    assert str(table.check("cubic spline")).startswith("3 rows")


def test_open_file_is_read_from_where_it_stands():
    file = io.StringIO("// two lines of notes\n// skipped\n0 0\n1 10\n")
    file.readline()
    assert lomarek.Table.load(file) == lomarek.Table([0, 1], [0, 10])


@pytest.mark.parametrize(
    "source, error, message",
    [
        (5, TypeError, None),
        (io.StringIO("0 0\n1;1\n"), ValueError, "<file>: line 2 has no space, tab or comma"),
    ],
    ids=["a number", "an open file with bad contents"],
)
def test_load_refusals(source, error, message):
    with pytest.raises(error) as raised:
        lomarek.Table.load(source)
    if message is not None:
        assert str(raised.value) == message


def test_a_check_after_the_file_changed_says_so(tmp_path):
    path = tmp_path / "model.txt"
    path.write_bytes(CLEAN)
    table = lomarek.Table.load(path)
    path.write_bytes(b"0 0\n10 1000\n20 3001\n")
    with pytest.raises(ValueError) as raised:
        table.check("cubic spline")
    assert str(raised.value) == f"{path}: the file has changed since the table was loaded"


@pytest.mark.parametrize(
    "depths, ages, rates",
    [
        ([0, 10, 20], [0, 1000, 3000], [0.01, 0.005]),
        ([0, 10, 20], [0, 100, 50], [0.1, -0.2]),
        ([0, 10, 10], [0, 10, 10], [1, math.nan]),
        ([0, 10], [5, 5], [math.inf]),
    ],
    ids=["rising", "age reversal", "repeated row", "repeated age"],
)
def test_sedimentation_rates_per_interval(depths, ages, rates):
    assert np.array_equal(lomarek.Table(depths, ages).sedimentation_rates(), rates, equal_nan=True)
