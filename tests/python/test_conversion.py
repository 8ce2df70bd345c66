import concurrent.futures
import decimal
import math
import subprocess
import zlib

import numpy as np
import pytest

import lomarek

SPLINE = "cubic spline"
CUBIC = ([0, 1, 2], [0, 1, 4])
FOUR = ([0, 1, 2, 4], [0, 10, 15, 40])
WORKED = ([0, 10, 20], [0, 1000, 3000])


def same(actual, expected):
    return np.array_equal(np.asarray(actual), np.asarray(expected, dtype=np.float64), equal_nan=True)


@pytest.mark.parametrize(
    "table, direction, method, values, expected",
    [
        (CUBIC, "to_age", SPLINE, [0.5, 1.5, 1], [0.4375, 2.4375, 1]),
        (FOUR, "to_age", SPLINE, [0.5, 1.5, 3], [5.15625, 12.5, 26.875]),
        (([0, 10], [0, 100]), "to_age", SPLINE, [2.5], [25]),
        (WORKED, "to_age", "linear", [5, 15, 25, -1], [500, 2000, math.nan, math.nan]),
        (WORKED, "to_depth", "linear", [2000], [15]),
        (([3, 2, 1], [0, 1, 2]), "to_age", "linear", [3, 2, 1.5], [math.nan] * 3),
        (([0, 1, 3, 0, 2], [0, 10, 30, 40, 60]), "to_age", "linear", [2, 2.5], [20, 25]),
        (([0, 1, math.nan, 3], [0, 10, 20, 30]), "to_age", "linear", [0.5, 2, 3], [5, math.nan, math.nan]),
        (([0, 1, math.nan, 3], [0, 10, 20, 30]), "to_age", SPLINE, [2], [math.nan]),
    ],
    ids=["cubic first table", "cubic four points", "cubic two points", "linear worked example depths",
         "linear worked example ages", "falling column", "first interval wins", "nan in the table, linear",
         "nan in the table, spline"],
)
def test_gives_the_known_figures(table, direction, method, values, expected):
    converted = getattr(lomarek.Table(*table, order="file"), direction)(values, method=method)
    assert same(converted, expected), converted


@pytest.mark.parametrize(
    "table, direction, value, text",
    [
        (CUBIC, "to_depth", 2, "1.425926"),
        (CUBIC, "to_depth", 2.4375, "1.574054"),
    ],
    ids=["cubic ages to depths", "cubic round trip"],
)
def test_spline_texts(table, direction, value, text):
    assert "%f" % getattr(lomarek.Table(*table), direction)(value, method=SPLINE) == text


def converter_lines(program, table_file, values_file, method, to):
    run = subprocess.run([program, "--table", str(table_file), "--method", method, "--to", to, str(values_file)],
                         capture_output=True, text=True, check=True)
    return run.stdout.splitlines()


def random_columns(random, kind, rows):
    if kind == "rising":
        depths = np.cumsum(random.exponential(1.0, rows))
    elif kind == "random walk":
        depths = np.cumsum(random.normal(0.0, 1.0, rows))
    else:
        depths = random.uniform(-5, 5, rows)
    return depths, np.cumsum(random.exponential(100.0, rows)) - 300


@pytest.mark.parametrize("method", lomarek.METHODS)
@pytest.mark.parametrize("to", ["age", "depth"])
@pytest.mark.parametrize("kind, rows", [("rising", 2), ("rising", 500), ("random walk", 60), ("scattered", 40)],
                         ids=["rising 2 rows", "rising 500 rows", "random walk", "scattered"])
@pytest.mark.filterwarnings("ignore::lomarek.TableWarning")
def test_same_numbers_as_lomarek_convert(tmp_path, convert_program, method, to, kind, rows):
    random = np.random.default_rng(zlib.crc32(f"{method} {to} {kind} {rows}".encode()))
    depths, ages = random_columns(random, kind, rows)
    table_file = tmp_path / "table.txt"
    table_file.write_text("".join("%.17g %.17g\n" % row for row in zip(depths, ages)))
    source = depths if to == "age" else ages
    values = np.concatenate([source, random.uniform(source.min() - 1, source.max() + 1, 3000)])
    values_file = tmp_path / "values.txt"
    values_file.write_text("".join("%.17g\n" % v for v in values))

    loaded = lomarek.Table.load(table_file)
    built = lomarek.Table(depths, ages, order="file")
    assert same(loaded.depths, depths) and same(loaded.ages, ages)
    expected = converter_lines(convert_program, table_file, values_file, method, to)
    for table in (loaded, built):
        converted = getattr(table, "to_" + to)(values, method=method)
        assert ["error" if math.isnan(v) else "%f" % v for v in converted] == expected


@pytest.mark.parametrize(
    "table, method, values, expected",
    [
        (WORKED, "linear", [-1, 5, 25], [-100, 500, 4000]),
        (CUBIC, SPLINE, [2.5, -1, 0.5], [5.5625, -1, 0.4375]),
        # As a setting file reads it, a falling column holds no value, and extend
        # never takes one from an interval that does not hold it.
        (([3, 2, 1], [0, 1, 2]), "linear", [2.5, 3.5, 0.5], [math.nan] * 3),
    ],
    ids=["linear", "cubic spline", "falling column"],
)
def test_extend_continues_the_end_intervals(table, method, values, expected):
    assert same(lomarek.Table(*table, order="file").to_age(values, method=method, outside="extend"), expected)


def test_curve_is_the_plotted_spline():
    ages, depths = lomarek.Table([0, 1, 2], [0, 1, 4]).curve()
    step = (4 - 0) / 200
    assert same(ages, np.arange(201) * step + 0)
    assert ["%f" % depths[j] for j in (0, 50, 100, 200)] == ["0.000000", "1.000000", "1.425926", "2.000000"]

    random = np.random.default_rng(3)
    table = lomarek.Table(np.cumsum(random.exponential(1.0, 50)), np.cumsum(random.exponential(9.0, 50)))
    ages, depths = table.curve(n=1001)
    assert ages[0] == table.ages[0] and len(ages) == len(depths) == 1001
    assert same(depths, table.to_depth(ages, method=SPLINE, outside="extend"))

    ages, depths = lomarek.Table([0, 1, 2], [4, 1, 0]).curve()
    assert math.isclose(depths[0], -1 / 3, rel_tol=1e-12) and math.isclose(depths[200], 43 / 27, rel_tol=1e-12)


@pytest.mark.parametrize(
    "values, direction, message, index",
    [
        ([5, 25, -1], "to_age", "depth 25.0 at index 1 lies outside the table's depths, 0.0 to 20.0", 1),
        (5000, "to_depth", "age 5000.0 lies outside the table's ages, 0.0 to 3000.0", ()),
        ([[5, 6], [-2, 7]], "to_age", "depth -2.0 at index (1, 0) lies outside the table's depths, 0.0 to 20.0",
         (1, 0)),
        (np.array([[5, 6], [-2, 7]], order="F"), "to_age",
         "depth -2.0 at index (1, 0) lies outside the table's depths, 0.0 to 20.0", (1, 0)),
        ([math.nan, 5, math.nan, 30], "to_age", "depth 30.0 at index 3 lies outside the table's depths, 0.0 to 20.0",
         3),
    ],
    ids=["list", "scalar", "rows", "fortran order", "nan before it is missing, not outside"],
)
def test_raise_names_the_first_value_outside(values, direction, message, index):
    with pytest.raises(lomarek.OutsideError) as raised:
        getattr(lomarek.Table(*WORKED), direction)(values, outside="raise")
    assert isinstance(raised.value, ValueError)
    assert (str(raised.value), raised.value.index) == (message, index)


@pytest.mark.parametrize(
    "values",
    [
        5,
        5.0,
        np.float32(5),
        np.array(7.5),
        [5, 15],
        (5, 15),
        [[1, 2, 3], [4, 5, 25]],
        np.arange(24.0).reshape(2, 3, 4),
        np.arange(24.0).reshape(4, 6, order="F"),
        np.arange(40.0)[::3],
        np.arange(24.0).reshape(4, 6)[:, 1::2],
        np.arange(20, dtype=np.int32),
        np.arange(20, dtype=np.uint8),
        np.linspace(0, 20, 7, dtype=np.float32),
        np.linspace(0, 20, 7).astype(">f8"),
        np.array([True, False]),
        np.array([decimal.Decimal("2.5"), 3], dtype=object),
        [5, None],
        np.empty((0, 3)),
        [],
    ],
    ids=["int", "float", "float32 scalar", "0-d array", "list", "tuple", "nested lists", "3-d", "fortran order",
         "strided", "2-d view", "int32", "uint8", "float32", "big endian", "bool", "objects", "none",
         "empty 2-d",
         "empty list"],
)
def test_keeps_the_shape_and_converts_any_real_dtype(values):
    table = lomarek.Table(*WORKED)
    converted = table.to_age(values)
    flat = np.asarray(values).astype(np.float64).ravel()
    expected = [table.to_age(float(v)) for v in flat]
    if np.ndim(values) == 0:
        assert type(converted) is float
    else:
        assert (type(converted), converted.dtype, converted.shape) == (np.ndarray, np.float64, np.shape(values))
    assert same(np.ravel(converted), expected)


def test_converts_in_parallel_threads_alike():
    table = lomarek.Table(np.arange(1000.0), np.arange(1000.0) ** 1.5)
    values = np.random.default_rng(5).uniform(-10, 1010, 200_000)
    expected = table.to_age(values, method=SPLINE)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda _: table.to_age(values, method=SPLINE), range(8)))
    assert all(same(result, expected) for result in results)
