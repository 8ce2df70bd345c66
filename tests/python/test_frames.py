"""pandas and xarray in and out, nullable dtypes, missing values, method
texts and values the spline cannot give."""

import math

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import lomarek

NAN = math.nan
TABLE = lomarek.Table([0, 10, 20], [0, 1000, 3000])


@pytest.mark.parametrize(
    "values, expected",
    [
        (pd.Series([5.0, 15.0], index=["a", "b"], name="depth_m"), [500, 2000]),
        (pd.Series([5, 15], index=pd.Index([10, 3], name="sample")), [500, 2000]),
        (pd.Series(pd.array([5, None, 15], dtype="Int64"), index=[4, 5, 6]), [500, NAN, 2000]),
        (pd.Series(pd.array([5.0, pd.NA, 25.0], dtype="Float64")), [500, NAN, NAN]),
        (pd.Series([5, None, 15], dtype=object), [500, NAN, 2000]),
        (pd.Series([5, pd.NA, 15], dtype=object), [500, NAN, 2000]),
        (pd.Series([], dtype=float), []),
        (pd.DataFrame({"core": [5.0, 15.0]}, index=pd.date_range("2020-01-01", periods=2))["core"], [500, 2000]),
    ],
    ids=["float series", "named integer index", "Int64 with NA", "Float64 with NA", "objects with None",
         "objects with NA", "empty", "a data frame's column"],
)
def test_series_in_gives_series_out_with_its_index(values, expected):
    converted = TABLE.to_age(values)
    assert isinstance(converted, pd.Series)
    assert converted.name == "age" and converted.dtype == np.float64
    assert converted.index.equals(values.index)
    assert np.array_equal(converted.to_numpy(), np.asarray(expected, dtype=float), equal_nan=True)


def test_to_depth_names_the_series_depth():
    ages = pd.Series([500.0, 2000.0], index=[3, 4])
    depths = TABLE.to_depth(ages)
    assert (depths.name, depths.index.tolist(), depths.tolist()) == ("depth", [3, 4], [5.0, 15.0])


def test_data_frame_keeps_its_index_and_columns():
    frame = pd.DataFrame({"top": [5, 15], "bottom": pd.array([10, None], dtype="Int64")}, index=["x", "y"])
    converted = TABLE.to_age(frame)
    assert isinstance(converted, pd.DataFrame)
    assert converted.index.equals(frame.index) and converted.columns.equals(frame.columns)
    assert np.array_equal(converted.to_numpy(), [[500, 1000], [2000, NAN]], equal_nan=True)


@pytest.mark.parametrize(
    "values",
    [
        xr.DataArray([5.0, 15.0, 25.0], dims="depth", coords={"depth": [5.0, 15.0, 25.0]}, name="d"),
        xr.DataArray([[5.0, 15.0], [1.0, 2.0]], dims=("core", "sample"),
                     coords={"core": ["A", "B"], "sample": [1, 2], "site": ("core", ["north", "south"])},
                     attrs={"units": "m"}),
        xr.DataArray(np.float32(5.0)),
    ],
    ids=["one dimension", "two dimensions with extra coordinates", "zero dimensions"],
)
def test_data_array_keeps_its_coordinates(values):
    converted = TABLE.to_age(values)
    assert isinstance(converted, xr.DataArray)
    assert converted.name == "age" and converted.dims == values.dims
    assert converted.coords.to_dataset().identical(values.coords.to_dataset())
    expected = TABLE.to_age(np.asarray(values, dtype=float))
    assert np.array_equal(converted.values, expected, equal_nan=True)


@pytest.mark.parametrize(
    "values, message",
    [
        (pd.Series(["a", "b"]), "depths must be real numbers, not str"),
        (pd.Series(pd.to_datetime(["2020-01-01"])), "depths must be real numbers, not datetime64[ns]"),
        (pd.Series([1 + 2j]), "depths must be real numbers, not complex128"),
        (pd.Series(["1", "x"], dtype="string"), "depths must be real numbers, not string"),
    ],
    ids=["text objects", "dates", "complex", "string dtype"],
)
def test_frames_of_other_things_are_refused(values, message):
    with pytest.raises(TypeError) as raised:
        TABLE.to_age(values)
    assert str(raised.value) == message


@pytest.mark.parametrize("outside", lomarek.OUTSIDE)
@pytest.mark.parametrize("method", lomarek.METHODS)
@pytest.mark.parametrize(
    "values",
    [
        [NAN, 5.0, NAN],
        np.array([NAN]),
        [None, 5],
        pd.Series(pd.array([pd.NA, 5], dtype="Int64")),
    ],
    ids=["nan", "nan alone", "none", "pandas NA"],
)
def test_missing_values_stay_missing_in_every_outside_mode(values, method, outside):
    converted = np.asarray(TABLE.to_age(values, method=method, outside=outside), dtype=float)
    missing = np.asarray(pd.isna(pd.Series(list(values) if not isinstance(values, pd.Series) else values)))
    assert np.isnan(converted[missing]).all()
    assert not np.isnan(converted[~missing]).any()


@pytest.mark.parametrize(
    "method, same_as",
    [
        ("linear", "linear"),
        ("cubic spline", "cubic spline"),
        ("spline", "cubic spline"),
        ("cubic-spline", "cubic spline"),
    ],
    ids=["linear", "cubic spline", "spline", "cubic-spline"],
)
def test_method_texts_as_the_converter_takes_them(method, same_as):
    table = lomarek.Table([0, 1, 2, 4], [0, 10, 15, 40])
    values = np.linspace(-1, 5, 25)
    assert np.array_equal(table.to_age(values, method=method), table.to_age(values, method=same_as), equal_nan=True)


@pytest.mark.parametrize("text", ["Linear", "cubic", "cubic_spline", " linear", "", None, 1],
                         ids=["capital", "cubic", "underscore", "leading space", "empty", "none", "number"])
def test_other_method_texts_are_refused(text):
    with pytest.raises(ValueError, match="method must be"):
        TABLE.to_age(1, method=text)


# Repeated depths make an interval of no width, whose cubic divides by zero.
@pytest.mark.parametrize("outside", lomarek.OUTSIDE)
@pytest.mark.parametrize(
    "depths, ages, values",
    [
        ([0, 1, 1, 2], [0, 10, 20, 30], [0.5, 1.0, 1.5]),
        ([0, 1, 1, 2], [0, 10, 10, 30], [0.5, 1.0, 1.5]),
        ([0, 1, 1], [0, 10, 20], [0.5, 1.0]),
        ([0, 0, 1], [0, 5, 20], [0.0, 0.5]),
    ],
    ids=["inner repeat", "inner repeat with equal ages", "repeat at the end", "repeat at the start"],
)
def test_spline_values_that_cannot_be_computed_are_nan(depths, ages, values, outside):
    converted = lomarek.Table(depths, ages).to_age(values, method="cubic spline", outside=outside)
    assert np.isnan(converted).all(), converted
