"""Tables built from columns: the rows' order and NaN rows, sorting, the
order of setting files, data frames, pickling, copying and equality."""

import copy
import math
import multiprocessing
import pickle
import re

import numpy as np
import pandas as pd
import pytest

import lomarek

NAN = math.nan
# Rows of the table 0, 10, 20, 30 (ages 0, 1000, 3000, 4000) shuffled.
SHUFFLED = ([0, 20, 10, 30], [0, 3000, 1000, 4000])


@pytest.mark.parametrize(
    "depths, ages, message",
    [
        ([0, NAN, 20], [0, 1, 2], "row 1 holds NaN (depth nan, age 1.0); leave such rows out "
                                  "(Table.from_frame does with dropna=True)"),
        ([0, 10, 20], [0, 1, NAN], "row 2 holds NaN (depth 20.0, age nan); leave such rows out "
                                   "(Table.from_frame does with dropna=True)"),
        ([NAN, 0], [NAN, 1], "row 0 holds NaN (depth nan, age nan); leave such rows out "
                             "(Table.from_frame does with dropna=True)"),
        (*SHUFFLED, "depths decrease at row 2 (10.0 after 20.0); sort=True sorts the rows by depth, "
                    'order="file" keeps them as given'),
        ([0, 10, 5, 3], [0, 1, 2, 3], "depths decrease at row 2 (5.0 after 10.0); sort=True sorts the rows by "
                                      'depth, order="file" keeps them as given'),
        ([3, 2], [0, 1], "depths decrease at row 1 (2.0 after 3.0); sort=True sorts the rows by depth, "
                         'order="file" keeps them as given'),
    ],
    ids=["nan depth", "nan age", "nan first row", "shuffled", "falls later", "falling column"],
)
def test_refuses_nan_rows_and_falling_depths_naming_the_first(depths, ages, message):
    with pytest.raises(ValueError) as raised:
        lomarek.Table(depths, ages)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "build, values, expected",
    [
        (lambda: lomarek.Table(*SHUFFLED, sort=True), [5, 15, 25], [500, 2000, 3500]),
        (lambda: lomarek.Table(*SHUFFLED, order="file"), [5, 15, 25], [750, 2250, 3250]),
        (lambda: lomarek.Table([0, 10, 10, 20], [0, 100, 200, 300]), [10, 15], [100, 250]),
        (lambda: lomarek.Table([10, 0, 10, 20], [150, 0, 100, 300], sort=True), [10, 15], [150, 200]),
        (lambda: lomarek.Table([0, NAN, 20], [0, 1, 2], order="file"), [5, 15], [NAN, NAN]),
    ],
    ids=["sorted", "file order: the first interval wins", "equal depths are in order",
         "sorting keeps equal depths in their order", "file order keeps a NaN row"],
)
def test_sort_and_file_order(build, values, expected):
    assert np.array_equal(build().to_age(values), expected, equal_nan=True)


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"order": "age"}, "order must be \"depth\" or \"file\", not 'age'"),
        ({"sort": True, "order": "file"}, 'sort=True sorts the rows by depth; it cannot keep order="file"'),
    ],
    ids=["unknown order", "sort and file order"],
)
def test_order_options(kwargs, message):
    with pytest.raises(ValueError) as raised:
        lomarek.Table([0, 1], [0, 1], **kwargs)
    assert str(raised.value) == message


FRAME = pd.DataFrame({"depth_m": [20.0, 0.0, None, 10.0], "age_bp": pd.array([3000, 0, 500, None], dtype="Int64")})


@pytest.mark.parametrize(
    "kwargs, depths, ages, error",
    [
        ({"depth": "depth_m", "age": "age_bp", "sort": True}, [0, 20], [0, 3000], None),
        ({"depth": "depth_m", "age": "age_bp"}, None, None, "depths decrease at row 1 (0.0 after 20.0)"),
        ({"depth": "depth_m", "age": "age_bp", "dropna": False, "sort": True}, None, None, "row 2 holds NaN"),
        ({"depth": "depth", "age": "age_bp"}, None, None, "depth"),
    ],
    ids=["dropna and sort", "unsorted refused", "NaN kept is refused", "missing column"],
)
def test_from_frame(kwargs, depths, ages, error):
    if error is None:
        table = lomarek.Table.from_frame(FRAME, **kwargs)
        assert (table.depths.tolist(), table.ages.tolist()) == (depths, ages)
    else:
        with pytest.raises((ValueError, KeyError), match=re.escape(error)):
            lomarek.Table.from_frame(FRAME, **kwargs)


def test_from_frame_takes_depth_and_age_by_default():
    frame = pd.DataFrame({"depth": [0, 1, 2], "age": [0.0, 10.0, 30.0]}, index=[7, 8, 9])
    assert lomarek.Table.from_frame(frame) == lomarek.Table([0, 1, 2], [0, 10, 30])


def loaded(tmp_path):
    path = tmp_path / "t.txt"
    path.write_text("0 0\n10 1000\n20 3000\n")
    return lomarek.Table.load(path)


@pytest.mark.parametrize(
    "make",
    [
        lambda tmp: lomarek.Table([0, 10, 20], [0, 1000, 3000]),
        lambda tmp: lomarek.Table([10, 0, 20], [5, 0, 7], order="file"),
        lambda tmp: lomarek.Table([0, NAN, 20], [0, 1, 2], order="file"),
        loaded,
    ],
    ids=["built", "file order", "NaN row", "loaded"],
)
@pytest.mark.parametrize(
    "duplicate",
    [
        lambda table: pickle.loads(pickle.dumps(table)),
        lambda table: pickle.loads(pickle.dumps(table, protocol=0)),
        copy.copy,
        copy.deepcopy,
    ],
    ids=["pickle", "pickle protocol 0", "copy", "deepcopy"],
)
def test_copies_convert_alike_and_compare_equal(tmp_path, make, duplicate):
    table = make(tmp_path)
    twin = duplicate(table)
    assert twin == table and not (twin != table)
    assert repr(twin) == repr(table)
    values = np.linspace(-5, 25, 61)
    for method in lomarek.METHODS:
        assert np.array_equal(twin.to_age(values, method=method), table.to_age(values, method=method), equal_nan=True)


@pytest.mark.parametrize(
    "other, equal",
    [
        (lomarek.Table([0, 10, 20], [0, 1000, 3000]), True),
        (lomarek.Table(np.array([0, 10, 20], dtype=np.int32), [0.0, 1000.0, 3000.0]), True),
        (lomarek.Table([0, 10, 20], [0, 1000, 3001]), False),
        (lomarek.Table([0, 10], [0, 1000]), False),
        ([0, 10, 20], False),
        ("table", False),
    ],
    ids=["same rows", "same values in other dtypes", "one age differs", "fewer rows", "a list", "text"],
)
def test_equality_compares_contents(other, equal):
    table = lomarek.Table([0, 10, 20], [0, 1000, 3000])
    assert (table == other) is equal and (table != other) is (not equal)


def test_tables_are_not_hashable():
    with pytest.raises(TypeError):
        hash(lomarek.Table([0, 1], [0, 1]))


def convert_in_a_process(table):
    return table.to_age([5, 15], method="cubic spline")


def test_tables_go_to_other_processes():
    table = lomarek.Table([0, 10, 20, 30], [0, 1000, 3000, 3500])
    context = multiprocessing.get_context("spawn")
    with context.Pool(2) as pool:
        results = pool.map(convert_in_a_process, [table, table])
    expected = table.to_age([5, 15], method="cubic spline")
    assert all(np.array_equal(result, expected) for result in results)
