import math
import pathlib
import subprocess
import warnings

import numpy as np
import pytest

import lomarek

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
TIE_POINTS = EXAMPLES / "lk07-tie-points.csv"
COLUMNS = ["--table-depth", "depth_m", "--table-age", "age_cal_bp", "--table-age-error", "sd_yr"]


def tie_points():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", lomarek.TableWarning)
        return lomarek.Table.read(TIE_POINTS, depth="depth_m", age="age_cal_bp", age_error="sd_yr")


def texts(rows):
    return ["\t".join("nan" if math.isnan(v) else "%f" % v for v in row) for row in rows]


def converter_lines(program, tmp_path, values, arguments):
    """The converter's quantile lines and member lines for a value list."""
    values_file = tmp_path / "values.txt"
    values_file.write_text("".join("%.17g\n" % v for v in values))
    members_file = tmp_path / "members.txt"
    run = subprocess.run([program, "--table", str(TIE_POINTS), *COLUMNS, *arguments, "--members", str(members_file),
                          str(values_file)], capture_output=True, text=True, check=True)
    unify = lambda text: [line.replace("error", "nan").replace("NA", "nan") for line in text.splitlines()]
    return unify(run.stdout), unify(members_file.read_text())


@pytest.mark.parametrize(
    "to, keywords, arguments",
    [
        ("age", dict(), []),
        ("age", dict(n=57, seed=0, method="cubic spline"), ["--ensemble", "57", "--seed", "0", "--method", "spline"]),
        ("age", dict(n=200, seed=2**64 - 1, reversals="keep", q=(0, 10, 50.5, 100)),
         ["--ensemble", "200", "--seed", "18446744073709551615", "--keep-reversals", "--quantiles", "0,10,50.5,100"]),
        ("age", dict(n=30, outside="extend"), ["--ensemble", "30", "--outside", "extend"]),
        ("depth", dict(n=300, seed=7), ["--ensemble", "300", "--seed", "7", "--to", "depth"]),
        ("depth", dict(n=40, method="cubic spline", outside="extend"),
         ["--ensemble", "40", "--method", "cubic spline", "--to", "depth", "--outside", "extend"]),
    ],
    ids=["defaults", "seed 0, spline", "largest seed, reversals kept, own quantiles", "extended", "to depths",
         "to depths, spline, extended"],
)
def test_same_numbers_as_the_converter(tmp_path, convert_program, to, keywords, arguments):
    table = tie_points()
    column = table.depths if to == "age" else table.ages
    random = np.random.default_rng(len(arguments))
    values = np.concatenate([column, random.uniform(column.min() - 0.5 * abs(column.min()) - 1,
                                                    column.max() * 1.1 + 1, 200), [math.nan]])
    quantile_lines, member_lines = converter_lines(convert_program, tmp_path, values, arguments)
    quantiles = getattr(table, f"to_{to}_quantiles")(values, **keywords)
    members = getattr(table, f"to_{to}_ensemble")(values, **{k: v for k, v in keywords.items() if k != "q"})
    assert quantiles.shape == (len(keywords.get("q", (2.5, 50, 97.5))), len(values))
    assert members.shape == (keywords.get("n", 1000), len(values)) and members.dtype == np.float64
    assert texts(quantiles.T[:-1]) == quantile_lines[:-1]
    assert texts(members.T[:-1]) == member_lines[:-1]
    assert np.isnan(quantiles[:, -1]).all() and np.isnan(members[:, -1]).all()


def test_same_seed_same_bits_and_members_are_monotone_when_reversals_are_rejected():
    table = lomarek.Table([0, 1, 2, 3], [0, 10, 11, 30], age_errors=[1, 5, 5, 1])
    depths = np.linspace(0, 3, 31)
    first = table.to_age_ensemble(depths, n=500, seed=9)
    assert np.array_equal(first, table.to_age_ensemble(depths, n=500, seed=9))
    assert not np.array_equal(first, table.to_age_ensemble(depths, n=500, seed=10))
    assert (np.diff(first, axis=1) >= 0).all()
    kept = table.to_age_ensemble(depths, n=500, seed=9, reversals="keep")
    assert (np.diff(kept, axis=1) < 0).any()


def test_quantiles_follow_the_normal_law_between_tie_points():
    table = lomarek.Table([0, 10], [100, 200], age_errors=[3, 4])
    t = 0.25
    sigma = math.sqrt((1 - t) ** 2 * 3**2 + t**2 * 4**2)
    low, mid, high = table.to_age_quantiles([0, 2.5], n=20000, seed=3, reversals="keep")
    assert abs(mid[0] - 100) < 0.1 and abs(high[0] - (100 + 1.959964 * 3)) < 0.15
    assert abs(mid[1] - 125) < 0.1 and abs(high[1] - low[1] - 2 * 1.959964 * sigma) < 0.3


def test_pandas_series_give_frames_with_their_index():
    pandas = pytest.importorskip("pandas")
    table = lomarek.Table([0, 10], [100, 200], age_errors=[3, 4])
    depths = pandas.Series([2.5, 20.0], index=["a", "b"])
    quantiles = table.to_age_quantiles(depths, n=50)
    assert list(quantiles.columns) == ["age_q2.5", "age_q50", "age_q97.5"] and list(quantiles.index) == ["a", "b"]
    assert np.array_equal(quantiles.to_numpy(), table.to_age_quantiles(depths.to_numpy(), n=50).T, equal_nan=True)
    members = table.to_depth_ensemble(pandas.Series([150.0], index=[7]), n=4)
    assert list(members.columns) == [0, 1, 2, 3] and list(members.index) == [7]
    assert list(table.to_depth_quantiles(pandas.Series([150.0]), q=[5, 95], n=4).columns) == ["depth_q5", "depth_q95"]


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda t: lomarek.Table([0, 1], [0, 1]).to_age_ensemble([0.5]), ValueError,
         "an ensemble needs the errors of the tie ages: Table(depths, ages, age_errors=...) or "
         "Table.read(..., age_error=COL)"),
        (lambda t: lomarek.Table([0, 1], [0, 1], age_errors=[1, math.nan]).to_age_ensemble([0.5]), ValueError,
         "row 1 has no age error, which an ensemble needs"),
        (lambda t: lomarek.Table([0, 1], [0, 1], age_errors=[-1, 1]).to_age_quantiles([0.5]), ValueError,
         "row 0 has the age error -1.0, not a number of 0 or more"),
        (lambda t: t.to_age_ensemble([0.5], n=0), ValueError, "n must be from 1 to 1000000, not 0"),
        (lambda t: t.to_age_ensemble([0.5], n=2.0), TypeError, "n must be an integer, not float"),
        (lambda t: t.to_age_ensemble([0.5], seed=-1), ValueError, "seed must be from 0 to 2**64 - 1, not -1"),
        (lambda t: t.to_age_ensemble([0.5], reversals="redraw"), ValueError,
         "reversals must be \"reject\" or \"keep\", not 'redraw'"),
        (lambda t: t.to_age_quantiles([0.5], q=(50, 101)), ValueError,
         "q must be percentages from 0 to 100, not (50, 101)"),
        (lambda t: t.to_age_quantiles([0.5], q=()), ValueError, "q must be percentages from 0 to 100, not ()"),
        (lambda t: t.to_age_quantiles([0.5], outside="raise"), ValueError,
         "outside must be \"nan\" or \"extend\" for an ensemble, not 'raise'"),
        (lambda t: lomarek.Table([0, 1, 2], [0, 50, 40], age_errors=[0, 0, 0]).to_age_ensemble([1], n=3),
         ValueError, "member 1 could not be drawn without an age reversal in 10000 tries (most often between rows 2 "
         "and 3)"),
    ],
    ids=["no errors", "a missing error", "a negative error", "no members", "fractional members", "negative seed",
         "unknown reversal rule", "a percentage above 100", "no percentages", "raise", "reversals always"],
)
def test_refusals(call, error, message):
    table = lomarek.Table([0, 1], [0, 1], age_errors=[0.1, 0.1])
    with pytest.raises(error) as raised:
        call(table)
    if message is not None:
        assert str(raised.value) == message


@pytest.mark.parametrize(
    "values, quantiles_shape, members_shape",
    [(5, (3,), (4,)), ([], (3, 0), (4, 0)), ([[1, 2], [3, 4]], (3, 2, 2), (4, 2, 2))],
    ids=["a number", "no values", "two dimensions"],
)
def test_shapes_put_the_quantiles_or_members_first(values, quantiles_shape, members_shape):
    table = lomarek.Table([0, 10], [0, 100], age_errors=[1, 1])
    quantiles, members = table.to_age_quantiles(values, n=4), table.to_age_ensemble(values, n=4)
    assert (quantiles.shape, members.shape) == (quantiles_shape, members_shape)
    flat = table.to_age_ensemble(np.ravel(values), n=4)
    assert np.array_equal(members.reshape(4, -1), flat)


@pytest.mark.parametrize("to", ["age", "depth"])
def test_calendar_years_through_members_as_the_converter(tmp_path, convert_program, to):
    model = tmp_path / "model.csv"
    model.write_bytes(b"depth,year,sd\n0,2000,1\n1,1900,10\n2,1800,10\n4,1700,20\n")
    table = lomarek.Table.read(model, depth="depth", age="year", age_error="sd")
    values = [0.5, 3, 5] if to == "age" else [1950, 1750, 1650, 2100]
    values_file = tmp_path / "values.txt"
    values_file.write_text("".join(f"{v}\n" for v in values))
    run = subprocess.run([convert_program, "--table", str(model), "--table-depth", "depth", "--table-age", "year",
                          "--table-age-error", "sd", "--ensemble", "100", "--to", to, str(values_file)],
                         capture_output=True, text=True, check=True)
    expected = [line.replace("error", "nan").replace("NA", "nan") for line in run.stdout.splitlines()]
    quantiles = getattr(table, f"to_{to}_quantiles")(values, n=100)
    assert texts(quantiles.T) == expected and not np.isnan(quantiles[:, :2]).any()
