"""Depth-age conversion through a table of tie points, as in Lomarek.

The numbers are those of the Lomarek window and of lomarek-convert, bit for
bit: the same interval rule, the same arithmetic in the same order.

    >>> import lomarek
    >>> table = lomarek.Table([0, 10, 20], [0, 1000, 3000])
    >>> table.to_age([5, 15, 25])
    array([ 500., 2000.,   nan])
"""

import os

import numpy as np

from . import _core

__all__ = ["Table", "LoadError", "OutsideError", "METHODS", "OUTSIDE"]

METHODS = ("linear", "cubic spline")
OUTSIDE = ("nan", "raise", "extend")


class LoadError(Exception):
    """A setting file could not be loaded; the message says why, in the
    words of lomarek-convert ("line 4 has no space, tab or comma")."""

    def __init__(self, path, reason):
        super().__init__(reason)
        self.path = path
        self.reason = reason


class OutsideError(ValueError):
    """A value lies outside the table while outside="raise"."""

    def __init__(self, quantity, value, index):
        self.value = value
        self.index = tuple(int(i) for i in index)
        if len(self.index) == 1:
            self.index = self.index[0]
        where = f" at index {self.index}" if self.index != () else ""
        super().__init__(f"{quantity} {value!r}{where} lies outside the table")


def _real_array(values, name):
    """values as a float64 array, converted once unless it already is one."""
    array = np.asarray(values)
    if array.dtype.kind not in "biufO":
        raise TypeError(f"{name} must be real numbers, not {array.dtype}")
    if array.dtype != np.float64:
        array = array.astype(np.float64)
    return array


class Table:
    """The tie points of a depth-age model: depths and ages, row by row, in
    the order given. They are copied once and never change."""

    def __init__(self, depths, ages):
        depths = _real_array(depths, "depths")
        ages = _real_array(ages, "ages")
        if depths.ndim != 1 or ages.ndim != 1:
            raise ValueError("depths and ages must be one-dimensional")
        self._points = _core.TiePoints(np.ascontiguousarray(depths), np.ascontiguousarray(ages))
        self._source = None

    @classmethod
    def load(cls, path):
        """Reads a depth-age setting file exactly as the Lomarek window does."""
        loaded = _core.load(os.fsencode(path))
        if isinstance(loaded, str):
            raise LoadError(path, loaded)
        table = cls.__new__(cls)
        table._points = loaded
        table._source = os.fspath(path)
        return table

    @property
    def depths(self):
        """The depth column, read-only."""
        return self._points.depths

    @property
    def ages(self):
        """The age column, read-only."""
        return self._points.ages

    def __len__(self):
        return len(self._points)

    def __repr__(self):
        depths, ages = self.depths, self.ages
        source = "" if self._source is None else f" from {self._source!r}"
        return (f"<lomarek.Table{source}: {len(self)} rows, depths {depths[0]!r} .. {depths[-1]!r},"
                f" ages {ages[0]!r} .. {ages[-1]!r}>")

    def to_age(self, depths, method="linear", outside="nan"):
        """The ages at the given depths, with the shape of the input (a float
        for a scalar).

        method: "linear" or "cubic spline".
        outside: what a depth that no interval of the table contains gives:
        "nan", "raise" (OutsideError naming the first one) or "extend" (the
        end segments or cubics extended, as the plot's curve is).

        Contiguous float64 input is read in place; other input is converted
        to float64 once. The interpreter lock is released while converting.
        """
        return self._convert(True, depths, method, outside)

    def to_depth(self, ages, method="linear", outside="nan"):
        """The depths at the given ages; the same options as to_age."""
        return self._convert(False, ages, method, outside)

    def curve(self, n=201):
        """The curve the window draws in "cubic spline" mode: n ages in equal
        steps from the first row's age to the last row's, and the spline's
        depth at each, end cubics extended. Returns (ages, depths)."""
        if isinstance(n, bool) or not isinstance(n, (int, np.integer)):
            raise TypeError(f"n must be an integer, not {type(n).__name__}")
        if not 2 <= n <= 0xFFFFFFFF:
            raise ValueError(f"n must be at least 2, not {n}")
        return self._points.curve(int(n))

    def _convert(self, to_age, values, method, outside):
        if method not in METHODS:
            raise ValueError(f'method must be "linear" or "cubic spline", not {method!r}')
        if outside not in OUTSIDE:
            raise ValueError(f'outside must be "nan", "raise" or "extend", not {outside!r}')
        quantity = "depth" if to_age else "age"
        array = _real_array(values, quantity + "s")
        # Fortran order is read in place through its transpose.
        fortran = array.flags.f_contiguous and not array.flags.c_contiguous
        source = array.T if fortran else array
        if not source.flags.c_contiguous:
            source = source.copy(order="C")
        result = np.empty_like(source)
        first = self._points.convert(to_age, method, outside == "extend", source, result)
        if first is not None and outside == "raise":
            index = np.unravel_index(first, source.shape)[::-1 if fortran else 1]
            raise OutsideError(quantity, float(source.flat[first]), index)
        if result.ndim == 0:
            return float(result)
        return result.T if fortran else result
