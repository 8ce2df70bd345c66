import io
import math
import pathlib
import pickle
import subprocess
import warnings

import numpy as np
import pytest

import lomarek

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def read_quietly(source, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", lomarek.TableWarning)
        return lomarek.Table.read(source, **options)


def converter_cells(program, model, options, method, to, values, tmp_path, outside=None):
    """The converter's new cells for values, in data-table mode."""
    data = tmp_path / "values.csv"
    data.write_text("x,n\n" + "".join("%.17g,%d\n" % (v, k) for k, v in enumerate(values)))
    arguments = [program, "--table", str(model), *options, "--method", method, "--to", to, "--column", "x",
                 "--missing", "nan"]
    if outside is not None:
        arguments += ["--outside", outside]
    run = subprocess.run(arguments + [str(data)], capture_output=True, text=True, check=True)
    return [line.split(",")[2] for line in run.stdout.splitlines()[1:]]


def cells(values):
    return ["nan" if math.isnan(v) else "%f" % v for v in values]


EXAMPLE_MODELS = [
    ("lk07-age-model.txt", ["--table-depth", "depth", "--table-age", "median", "--table-depth-scale", "0.01"],
     dict(depth="depth", age="median", depth_scale=0.01)),
    ("lk07-age-model.txt", ["--table-depth", "1", "--table-age", "2"], dict(depth=1, age=2)),
    ("lk07-archive-export.tab",
     ["--table-depth", "Depth [m]", "--table-age", "Age model [ka]", "--table-age-scale", "1000"],
     dict(depth="Depth [m]", age="Age model [ka]", age_scale=1000)),
    ("lk07-chronology-crlf.txt", ["--table-depth", "depth", "--table-age", "age"], dict(depth="depth", age="age")),
    ("lk07-core-data-semicolon.csv", ["--table-depth", "depth_m", "--table-age", "d18O_permil"],
     dict(depth="depth_m", age="d18O_permil")),
]


@pytest.mark.parametrize("method", lomarek.METHODS)
@pytest.mark.parametrize("to", ["age", "depth"])
@pytest.mark.parametrize("file, options, keywords", EXAMPLE_MODELS,
                         ids=["model output by name, cm to m", "model output by number", "archive export",
                              "chronology with CR-LF", "semicolon table with decimal commas"])
def test_bundled_models_convert_as_the_converter(tmp_path, convert_program, method, to, file, options, keywords):
    model = EXAMPLES / file
    table = read_quietly(model, **keywords)
    source = table.depths if to == "age" else table.ages
    random = np.random.default_rng(len(file) * 7 + len(options))
    values = np.concatenate([source, random.uniform(np.min(source) - 1, np.max(source) + 1, 500)])
    for outside in (None, "extend"):
        expected = converter_cells(convert_program, model, options, method, to, values, tmp_path, outside)
        converted = getattr(table, "to_" + to)(values, method=method, outside=outside or "nan")
        assert cells(converted) == expected, (file, outside)


@pytest.mark.parametrize(
    "text, keywords, depths, ages, note",
    [
        (b"depth,age\n1.5,100\n2.5,200\n", dict(depth=1, age=2), [1.5, 2.5], [100, 200],
         "skipped 1 line before the first row"),
        (b"depth min max median mean\n1 5 20 10 11\n2 15 30 20 21\n", dict(depth="depth", age="median"),
         [1, 2], [10, 20], None),
        (b"Tiefe [cm];Alter [ka]\n50;10,27068\n150;11,5\n",
         dict(depth="tiefe [cm]", age="Alter [ka]", depth_scale=0.01, age_scale=1000),
         [50 * 0.01, 150 * 0.01], [10.27068 * 1000, 11.5 * 1000], None),
        (b"d\ta\n1\t10\n2\tNaN\n3\t-999\n4\t40\n", dict(depth="d", age="a", na=["-999"]), [1, 4], [10, 40],
         "left out 2 rows without a depth or age (the first on line 3)"),
        (b"d\ta\n1\t10\n3\t-999\n4\t40\n", dict(depth="d", age="a", na="-999"), [1, 4], [10, 40],
         "left out 1 row without a depth or age (the first on line 3)"),
        (b"\xef\xbb\xbf# made by hand\r\n/* a\r\nblock */\r\nd,a\r\n0,1\r\n2,3", dict(depth="d", age="a"),
         [0, 2], [1, 3], "skipped 3 lines before the header (line 4)"),
        (b"depth m  age ka\n0  5\n1  6\n", dict(depth=1, age=2, header=1, delimiter="space"), [0, 1], [5, 6], None),
        (b"d;a\n1,5;2\n2,5;3\n", dict(depth="d", age="a", delimiter=";", decimal_comma=True), [1.5, 2.5], [2, 3],
         None),
        (b'"d","a"\n"1","2e3"\n"2","3e3"\n', dict(depth="D", age="A"), [1, 2], [2000, 3000], None),
    ],
    ids=["header is not a tie point", "median by name", "decimal commas and scales", "missing ages left out",
         "one na token as text", "byte-order mark, preamble, CR-LF", "header by number",
         "forced delimiter and decimal comma", "quotes and names without regard to case"],
)
def test_reads_the_columns(tmp_path, text, keywords, depths, ages, note):
    path = tmp_path / "model.txt"
    path.write_bytes(text)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        table = lomarek.Table.read(path, **keywords)
    assert (table.depths.tolist(), table.ages.tolist()) == (depths, ages)
    assert [(w.category, str(w.message)) for w in caught] == (
        [] if note is None else [(lomarek.TableWarning, f"{path}: {note}")])


@pytest.mark.parametrize("opened", ["text file", "binary file", "text stream"])
def test_reads_open_files(tmp_path, opened):
    path = tmp_path / "model.csv"
    path.write_bytes(b"d,a\n0,0\n10,1000\n")
    if opened == "text stream":
        table = lomarek.Table.read(io.StringIO("d,a\n0,0\n10,1000\n"), depth="d", age="a")
    else:
        with open(path, "r" if opened == "text file" else "rb") as file:
            table = lomarek.Table.read(file, depth="d", age="a")
    assert table.to_age(5) == 500


@pytest.mark.parametrize(
    "text, keywords, reason",
    [
        (b"d,a\n1,10\n2,abc\n", dict(depth="d", age="a"), 'M:3: column "a": "abc" is not a number'),
        (b"d,a\n1,10\n2,12cm\n", dict(depth="d", age="a"), 'M:3: column "a": "12cm" is not a number'),
        (b"1,10\n2,20\n", dict(depth="depth", age="age"),
         'M: no line holds the columns "depth", "age" (a header whose names cannot be matched: give --table-header N '
         "with column numbers)"),
        (b"d,a\n1,10\n", dict(depth="d", age="a"), None),
        (b"d,a\n1,10\n", dict(depth="d", age="a", header=7), "M: the table has no line 7"),
    ],
    ids=["text", "number with a unit", "names not found", "one row", "no such header line"],
)
def test_refused_contents_are_value_errors_with_the_line_and_column(tmp_path, convert_program, text, keywords,
                                                                      reason):
    path = tmp_path / "model.txt"
    path.write_bytes(text)
    with pytest.raises(ValueError) as raised:
        lomarek.Table.read(path, **keywords)
    error = raised.value
    assert isinstance(error, lomarek.LoadError) and error.path == str(path)
    # The converter's words, after its program name.
    run = subprocess.run([convert_program, "--table", str(path), "--table-depth", str(keywords["depth"]),
                          "--table-age", str(keywords["age"])]
                         + (["--table-header", str(keywords["header"])] if "header" in keywords else []),
                         input="1\n", capture_output=True, text=True)
    assert run.returncode == 1
    assert f"lomarek-convert: {error}\n" == run.stderr
    if reason is not None:
        assert str(error) == reason.replace("M", str(path), 1)
    restored = pickle.loads(pickle.dumps(error))
    assert (type(restored).__mro__[1:], str(restored), restored.line) == (type(error).__mro__[1:], str(error),
                                                                          error.line)


@pytest.mark.parametrize("make, kind", [("missing", FileNotFoundError), ("folder", IsADirectoryError)],
                         ids=["missing", "folder"])
def test_files_that_cannot_be_read_are_os_errors(tmp_path, make, kind):
    path = tmp_path / make
    if make == "folder":
        path.mkdir()
    with pytest.raises(kind) as raised:
        lomarek.Table.read(path, depth="d", age="a")
    assert isinstance(raised.value, lomarek.LoadError)
    assert str(raised.value).startswith(f"{path}: cannot ")


@pytest.mark.parametrize(
    "keywords, error, message",
    [
        (dict(depth="d", age="a", delimiter="|"), ValueError,
         'delimiter must be None, "comma", "semicolon", "tab" or "space" (or ",", ";", "\\t", " "), not \'|\''),
        (dict(depth="d", age="a", decimal_comma=False), ValueError,
         "decimal_comma must be None (detected) or True (forced), not False; a period is the decimal mark wherever "
         "no comma is detected"),
        (dict(depth="d", age="a", header=0), ValueError, "header must be None or a line number from 1, not 0"),
        (dict(depth=0, age="a"), ValueError, "depth column numbers count from 1, not 0"),
        (dict(depth="d", age=2.5), TypeError, "age must be a column name or a number from 1, not float"),
        (dict(depth="d", age=""), ValueError, "age must name a column, not ''"),
        (dict(depth="d", age="a", depth_scale=0), ValueError, "depth_scale must be a finite number other than 0, not 0.0"),
        (dict(depth="d", age="a", age_scale=math.inf), ValueError,
         "age_scale must be a finite number other than 0, not inf"),
        (dict(depth="d", age="a", age_scale="1000"), TypeError, "age_scale must be a number, not str"),
        (dict(depth="d", age="a", na=[-999]), TypeError, "na must be texts, not int"),
    ],
    ids=["delimiter", "decimal comma off", "header 0", "column 0", "fractional column", "empty name", "scale 0",
         "infinite scale", "scale as text", "na as a number"],
)
def test_bad_options_raise_before_reading(tmp_path, keywords, error, message):
    with pytest.raises(error) as raised:
        lomarek.Table.read(tmp_path / "never-read.csv", **keywords)
    assert str(raised.value) == message


def test_read_table_is_pickled_and_compared_as_its_columns(tmp_path):
    path = tmp_path / "model.csv"
    path.write_bytes(b"d,a\n0,5\n2,3\n1,4\n")
    table = lomarek.Table.read(path, depth="d", age="a")
    assert table.depths.tolist() == [0, 2, 1]
    assert pickle.loads(pickle.dumps(table)) == table
    assert repr(table) == f"<lomarek.Table from '{path}': 3 rows, depths 0.0 .. 1.0, ages 5.0 .. 4.0>"


def test_age_errors_are_read_with_the_scale_nan_where_missing(tmp_path):
    path = tmp_path / "model.txt"
    path.write_bytes(b"depth\tage\terr\n0\t1,5\t0,1\n1\t2\t\n2\t3\t0,2\n")
    table = lomarek.Table.read(path, depth="depth", age="age", age_error="err", age_scale=1000, decimal_comma=True)
    assert table.ages.tolist() == [1500, 2000, 3000]
    assert np.array_equal(table.age_errors, [0.1 * 1000, math.nan, 0.2 * 1000], equal_nan=True)
    with pytest.raises(ValueError, match="read-only"):
        table.age_errors[0] = 1
    restored = pickle.loads(pickle.dumps(table))
    assert restored == table and np.array_equal(restored.age_errors, table.age_errors, equal_nan=True)
    assert table != lomarek.Table(table.depths, table.ages)
    with pytest.warns(lomarek.TableWarning, match="skipped 1 line before the first row"):
        assert lomarek.Table.read(path, depth=1, age=2, decimal_comma=True).age_errors is None


CALENDAR = b"depth,year\n0,2000\n1,1900\n2,1800\n4,1700\n"


@pytest.mark.parametrize(
    "model, direction, values, outside, expected",
    [
        (CALENDAR, "to_depth", [1950, 1800, 1750, 2001], "nan", [0.5, 2, 3, math.nan]),
        (CALENDAR, "to_depth", [2100, 1650, 1850], "extend", [-1, 5, 1.5]),
        (CALENDAR, "to_age", [0.5, 3], "nan", [1950, 1750]),
        (b"depth,age\n3,0\n2,10\n1,20\n", "to_age", [2.5, 0.5, 3.5], "nan", [5, math.nan, math.nan]),
        (b"depth,age\n3,0\n2,10\n1,20\n", "to_age", [0.5, 3.5], "extend", [25, -5]),
        (b"depth,age\n0,0\n2,20\n1,30\n", "to_age", [1.5, 2.5], "extend", [15, math.nan]),
    ],
    ids=["calendar years to depths", "calendar years extended", "calendar years from depths",
         "depths counted upward", "depths counted upward, extended", "turning column extends nothing inside"],
)
def test_falling_columns_convert_as_read_from_the_other_end(tmp_path, convert_program, model, direction, values,
                                                             outside, expected):
    path = tmp_path / "model.csv"
    path.write_bytes(model)
    table = lomarek.Table.read(path, depth="depth", age=2)
    converted = getattr(table, direction)(values, outside=outside)
    assert np.array_equal(converted, expected, equal_nan=True), converted
    options = ["--table-depth", "depth", "--table-age", "2"]
    assert cells(converted) == converter_cells(convert_program, path, options, "linear", direction[3:], values,
                                               tmp_path, None if outside == "nan" else outside)


@pytest.mark.parametrize(
    "keywords, errors",
    [
        (dict(), None),
        (dict(age_errors=[1, np.nan, 3]), [1, math.nan, 3]),
        (dict(age_errors=[1, 2, 3], sort=True), [2, 1, 3]),
    ],
    ids=["none", "missing one", "sorted with the rows"],
)
def test_built_tables_keep_age_errors(keywords, errors):
    depths = [1, 0, 2] if keywords.get("sort") else [0, 1, 2]
    table = lomarek.Table(depths, [10, 20, 30], **keywords)
    if errors is None:
        assert table.age_errors is None
    else:
        assert np.array_equal(table.age_errors, errors, equal_nan=True) and not table.age_errors.flags.writeable
        assert pickle.loads(pickle.dumps(table)) == table


def test_age_errors_one_per_age():
    with pytest.raises(ValueError) as raised:
        lomarek.Table([0, 1], [0, 1], age_errors=[1])
    assert str(raised.value) == "age_errors must have one value per age: 1 for 2 ages"


@pytest.mark.parametrize(
    "make, expected",
    [
        (lambda: lomarek.Table([0, 1, 2], [2000, 1900, 1800]), [0.5, 1.5, math.nan]),
        (lambda: lomarek.Table([0, 1, 2], [2000, 1900, 1800], order="file"), [math.nan] * 3),
        (lambda: pickle.loads(pickle.dumps(lomarek.Table([0, 1, 2], [2000, 1900, 1800]))), [0.5, 1.5, math.nan]),
        (lambda: pickle.loads(pickle.dumps(lomarek.Table([0, 1, 2], [2000, 1900, 1800], order="file"))),
         [math.nan] * 3),
    ],
    ids=["depth order reads calendar years from the other end", "file order keeps the setting file's rule",
         "pickled in depth order", "pickled in file order"],
)
def test_calendar_years_of_built_tables(make, expected):
    assert np.array_equal(make().to_depth([1950, 1850, 2100]), expected, equal_nan=True)


def test_pickled_model_read_by_column_keeps_reading_falling_columns(tmp_path):
    path = tmp_path / "model.csv"
    path.write_bytes(CALENDAR)
    table = pickle.loads(pickle.dumps(lomarek.Table.read(path, depth="depth", age="year")))
    assert table.to_depth(1950) == 0.5
