"""Depth-age conversion through a table of tie points, as in Lomarek.

The numbers are those of the Lomarek window and of lomarek-convert, bit for
bit: the same interval rule, the same arithmetic in the same order.

    >>> import lomarek
    >>> table = lomarek.Table([0, 10, 20], [0, 1000, 3000])
    >>> table.to_age([5, 15, 25])
    array([ 500., 2000.,   nan])

"cubic spline" here is Lomarek's own piecewise cubic: it passes through every
tie point, and its second derivative at each tie point is the table's second
divided difference there (zero at both ends). No system of equations is
solved, so it is neither a natural cubic spline nor scipy's CubicSpline, and
its values differ from theirs.
"""

import errno as _errno
import os as _os
import warnings as _warnings
from typing import NamedTuple as _NamedTuple

import numpy as _np

from . import _core
from ._version import __version__

__all__ = ["Table", "Check", "Finding", "LoadError", "OutsideError", "TableWarning", "METHODS", "OUTSIDE",
           "__version__"]

#: The method texts of the window; lomarek-convert's "spline" and
#: "cubic-spline" are taken too.
METHODS = ("linear", "cubic spline")
OUTSIDE = ("nan", "raise", "extend")
_METHOD_TEXTS = ("linear", "cubic spline", "spline", "cubic-spline")
_ORDERS = ("depth", "file")


def __dir__():
    return sorted(__all__)


class LoadError(Exception):
    """A setting file could not be loaded. The message holds the path and the
    reason in the words of lomarek-convert ("model.txt: line 4 has no space,
    tab or comma"); path and reason hold them apart.

    A file that cannot be opened or read is also an OSError (a missing one a
    FileNotFoundError, with errno and strerror set); a file whose contents
    are refused is also a ValueError."""

    def __init__(self, path, reason, findings=(), line=None):
        super().__init__(path, reason)
        self.path = path
        self.reason = reason
        #: For a strict load refused over the check's warnings: its findings.
        self.findings = list(findings)
        #: The line to blame, for a table read by column; else None.
        self.line = line

    def __str__(self):
        if self.line is not None:
            return f"{self.path}:{self.line}: {self.reason}"
        return f"{self.path}: {self.reason}"

    def __reduce__(self):
        bases = type(self).__bases__
        return (_load_error, (bases[1] if len(bases) > 1 else Exception, self.path, self.reason, self.findings,
                              self.line))


_LOAD_ERROR_CLASSES = {}


def _load_error(kind, path, reason, findings=(), line=None):
    """A LoadError that is also a kind (OSError subclass or ValueError)."""
    cls = _LOAD_ERROR_CLASSES.get(kind)
    if cls is None:
        cls = type("LoadError", (LoadError, kind), {"__module__": __name__, "__doc__": LoadError.__doc__})
        _LOAD_ERROR_CLASSES[kind] = cls
    return cls(path, reason, findings, line)


def _file_error(path, name, status, reason, with_strerror=True):
    """The LoadError for a file that cannot be opened or read, with the
    operating system's own error where it tells one (added to reason unless
    reason tells it already)."""
    error = None
    if status == "not regular":
        number = _errno.EISDIR if _os.path.isdir(path) else None
        kind = IsADirectoryError if number == _errno.EISDIR else OSError
    else:
        try:
            with open(path, "rb") as file:
                file.read(1)
        except OSError as raised:
            error = raised
        except ValueError:  # a NUL byte in the path: no file can have that name
            pass
        kind = type(error) if error is not None else OSError
        number = error.errno if error is not None else None
    if number is not None and with_strerror:
        reason = f"{reason} ({_os.strerror(number)})"
    failure = _load_error(kind, name, reason)
    failure.errno = number
    failure.strerror = reason
    failure.filename = name
    return failure


class OutsideError(ValueError):
    """A value lies in no interval of the table while outside="raise".

    value, index: the first such value and where it is; range: the least and
    largest tie value of the column it was looked up in."""

    def __init__(self, quantity, value, index, least, largest):
        self.value = value
        self.index = tuple(int(i) for i in index)
        if len(self.index) == 1:
            self.index = self.index[0]
        self.range = (least, largest)
        where = f" at index {self.index}" if self.index != () else ""
        if least <= value <= largest:
            place = f"lies in no interval of the table, although within its {quantity}s, {least!r} to {largest!r}"
        else:
            place = f"lies outside the table's {quantity}s, {least!r} to {largest!r}"
        super().__init__(f"{quantity} {value!r}{where} {place}")


class TableWarning(UserWarning):
    """Table.load read a file whose check finds warnings: lines that may be
    misread, repeated or turning columns, age reversals. table.check() lists
    them."""


class Finding(_NamedTuple):
    """One finding of a check, as lomarek-convert --check prints it."""

    kind: str  # "warning" or "note"
    line: "int | None"  # 1-based line of the file, for a loaded table
    row: "int | None"  # 0-based row, for a table built from columns
    message: str


class Check:
    """What table.check() found; str() gives lomarek-convert --check's report.

    findings: the Finding of each warning and note, in table order.
    warnings, notes: their counts.
    rows: the number of tie points.
    depth_range, age_range: (least, largest) of each column.
    depth_direction, age_direction: "increasing", "decreasing", "changing
    direction" or "constant".
    rates: (least, median, largest) sedimentation rate, depth per unit of
    age, over the intervals whose rate is a number; None without one.
    """

    def __init__(self, values, unit):
        self.findings = [Finding(kind, number if unit == "line" else None, number if unit == "row" else None, text)
                         for kind, number, text in values["findings"]]
        self.warnings = values["warnings"]
        self.notes = values["notes"]
        self.rows = values["rows"]
        self.depth_range = values["depth"][:2]
        self.depth_direction = values["depth"][2]
        self.age_range = values["age"][:2]
        self.age_direction = values["age"][2]
        self.rates = values["rates"]
        self._report = values["report"]
        if unit == "row":
            # The converter's lines name a file's lines; these name rows.
            summary = self._report.splitlines(keepends=True)[len(self.findings):]
            self._report = "".join(f"row {f.row}: {f.kind}: {f.message}\n" for f in self.findings) + "".join(summary)
        self._summary = values["warning_summary"]

    def __str__(self):
        return self._report

    def __repr__(self):
        return f"<lomarek.Check: {self.rows} rows, {self.warnings} warnings, {self.notes} notes>"

    def __bool__(self):
        """True when the check finds no warning."""
        return self.warnings == 0


def _is_pandas(values):
    return type(values).__module__.partition(".")[0] == "pandas" and hasattr(values, "index")


def _is_xarray(values):
    return type(values).__module__.partition(".")[0] == "xarray" and hasattr(values, "coords")


def _real_array(values, name):
    """values as a float64 array, converted once unless it already is one.
    Missing values (None, pandas' NA) become NaN."""
    if _is_pandas(values) or _is_xarray(values):
        values = _frame_values(values, name)
    array = _np.asarray(values)
    if array.dtype.kind not in "biufO":
        raise TypeError(f"{name} must be real numbers, not {array.dtype}")
    if array.dtype == _np.float64:
        return array
    if array.dtype.kind == "O":
        return _objects_to_floats(array, name)
    return array.astype(_np.float64)


def _frame_values(values, name):
    """The numbers of a pandas or xarray object, NA as NaN."""
    if _is_xarray(values):
        return _np.asarray(values.data)
    import pandas.api.types as types

    dtypes = list(values.dtypes) if hasattr(values, "columns") else [values.dtype]
    for dtype in dtypes:
        if not (types.is_bool_dtype(dtype) or types.is_object_dtype(dtype)
                or (types.is_numeric_dtype(dtype) and not types.is_complex_dtype(dtype))):
            raise TypeError(f"{name} must be real numbers, not {dtype}")
    if all(types.is_object_dtype(dtype) for dtype in dtypes):
        return _objects_to_floats(values.to_numpy(), name)
    return values.to_numpy(dtype=_np.float64, na_value=_np.nan)


def _objects_to_floats(array, name):
    """An object array element by element: None and NA become NaN."""
    out = _np.empty(array.shape, dtype=_np.float64)
    flat = out.reshape(-1)
    for k, item in enumerate(array.reshape(-1)):
        if item is None or type(item).__name__ in ("NAType", "NaTType"):
            flat[k] = _np.nan
            continue
        try:
            flat[k] = float(item)
        except (TypeError, ValueError):
            raise TypeError(f"{name} must be real numbers, not {type(item).__name__}") from None
    return out


def _wrapped_like(values, result, quantity):
    """result in the form of the input: a Series with the same index, a
    DataFrame with the same index and columns, a DataArray with the same
    coordinates."""
    if _is_xarray(values):
        return values.copy(data=result).rename(quantity)
    if _is_pandas(values):
        import pandas

        if isinstance(values, pandas.DataFrame):
            return pandas.DataFrame(result, index=values.index, columns=values.columns)
        return pandas.Series(result, index=values.index, name=quantity)
    return result


class Table:
    """The tie points of a depth-age model: depths and ages, row by row.
    They are copied once and never change.

    Table(depths, ages) takes rows in depth order (equal depths allowed) and
    refuses a row that holds NaN or whose depth is less than the row
    before's, naming the first. sort=True sorts the rows by depth first
    (rows of equal depth keep their order); order="file" keeps the rows as
    given, whatever they hold, and converts by the rule of setting files, as
    Table.load does: the first interval from the top that holds a value
    decides, and a falling interval holds none. In depth order, ages that
    never rise but fall (calendar years) convert as the same table read from
    its other end, as the converter's data tables convert them.

    age_errors: the 1-sigma error of each age (NaN where a row has none),
    for the ensembles of to_age_ensemble and the like; in the same order as
    the rows, and sorted with them.

    Tables compare equal when their columns are equal; they can be pickled,
    copied and sent to other processes.
    """

    # The 1-sigma error of each age, read-only, NaN where a row has none; None
    # for a table without them.
    _age_errors = None
    # A column that never rises but falls converts as read from its other
    # end (tables in depth order and models read by column); else by the
    # rule of setting files.
    _either_way = False

    def __init__(self, depths, ages, sort=False, order="depth", age_errors=None):
        if order not in _ORDERS:
            raise ValueError(f'order must be "depth" or "file", not {order!r}')
        if sort and order == "file":
            raise ValueError('sort=True sorts the rows by depth; it cannot keep order="file"')
        depths = _real_array(depths, "depths")
        ages = _real_array(ages, "ages")
        if depths.ndim != 1 or ages.ndim != 1:
            raise ValueError("depths and ages must be one-dimensional")
        if age_errors is not None:
            age_errors = _np.array(_real_array(age_errors, "age_errors"), dtype=_np.float64)
            if age_errors.shape != ages.shape:
                raise ValueError(f"age_errors must have one value per age: {age_errors.size} for {ages.size} ages")
        if order == "depth" and depths.shape == ages.shape:
            missing = _np.flatnonzero(_np.isnan(depths) | _np.isnan(ages))
            if missing.size:
                row = int(missing[0])
                raise ValueError(f"row {row} holds NaN (depth {float(depths[row])!r}, age {float(ages[row])!r}); "
                                 "leave such rows out (Table.from_frame does with dropna=True)")
            if sort:
                rows = _np.argsort(depths, kind="stable")
                depths, ages = depths[rows], ages[rows]
                if age_errors is not None:
                    age_errors = age_errors[rows]
            falls = _np.flatnonzero(depths[1:] < depths[:-1])
            if falls.size:
                row = int(falls[0]) + 1
                raise ValueError(f"depths decrease at row {row} ({float(depths[row])!r} after "
                                 f"{float(depths[row - 1])!r}); sort=True sorts the rows by depth, "
                                 'order="file" keeps them as given')
        self._points = _core.TiePoints(_np.ascontiguousarray(depths), _np.ascontiguousarray(ages),
                                       order == "depth")
        self._either_way = order == "depth"
        self._source = None
        self._loaded = None
        if age_errors is not None:
            age_errors.flags.writeable = False
            self._age_errors = age_errors

    @classmethod
    def from_frame(cls, frame, depth="depth", age="age", dropna=True, sort=False):
        """The table of two columns of a pandas DataFrame (or any mapping of
        columns). dropna=True leaves out rows whose depth or age is missing
        (NaN, None, pandas' NA); the other rules are those of Table()."""
        depths = _real_array(frame[depth], "depths")
        ages = _real_array(frame[age], "ages")
        if dropna and depths.shape == ages.shape:
            kept = ~(_np.isnan(depths) | _np.isnan(ages))
            depths, ages = depths[kept], ages[kept]
        return cls(depths, ages, sort=sort)

    @classmethod
    def load(cls, source, strict=False):
        """Reads a depth-age setting file exactly as the Lomarek window does.

        source: a path (str, bytes or path-like) or an open file, text or
        binary, read from where it stands.

        The file is checked as lomarek-convert --check checks it. When the
        check finds warnings, a TableWarning says how many lines may be
        misread ("model.csv: 1 line may be misread (line 1 reads as the tie
        point 0 0)"); strict=True raises a LoadError (a ValueError) instead.
        A file that cannot be loaded raises LoadError."""
        loaded, name = cls._read(source, "linear", findings=False)
        if loaded["status"] != "loaded":
            raise loaded["error"]
        table = cls.__new__(cls)
        table._points = loaded["table"]
        table._source = name
        table._loaded = {"origin": ("path", source) if loaded["path"] else ("bytes", loaded["bytes"])}
        summary = loaded["warning_summary"]
        if summary:
            if strict:
                reason = summary[len(name) + 2:] + "; strict=True refuses the table"
                raise _load_error(ValueError, name, reason, table.check().findings)
            # The summary counts the misread lines, and the other warnings after them.
            lines, others = loaded["misread_lines"], loaded["warnings"] - loaded["misread_warnings"]
            them = "it" if (lines, others) in ((1, 0), (0, 1)) else "them"
            _warnings.warn(f"{summary}; table.check() lists {them}", TableWarning, stacklevel=2)
        return table

    @classmethod
    def read(cls, source, depth, age, header=None, delimiter=None, decimal_comma=None, na=(), depth_scale=1,
             age_scale=1, age_error=None):
        """Reads the model from two columns of a delimited table, as
        lomarek-convert --table FILE --table-depth COL --table-age COL reads
        it, bit for bit.

        source: a path (str, bytes or path-like) or an open file, text or
        binary, read from where it stands.
        depth, age: column names (matched exactly, then as the one name
        equal without regard to case, trimmed) or column numbers from 1.
        header: the header's line number; None takes the first line that
        holds the named columns, skipping any preamble before it.
        delimiter: None (detected), or "comma", "semicolon", "tab", "space"
        (also ",", ";", "\t", " ").
        decimal_comma: None (detected) or True (forced).
        na: cell texts that mean "no value" besides the empty cell, NA, NaN,
        nan and N/A. Rows whose depth or age is missing are left out.
        depth_scale, age_scale: factors for the columns (0.01 for cm to m,
        1000 for ka to years).

        The rows are kept in the file's order. A column that never rises but
        falls (ages in calendar years) converts as the same table read from
        its other end, as the converter's data tables do.

        Skipped lines before the header and left-out rows are told in a
        TableWarning. A table that gives no model raises LoadError: an
        OSError when the file cannot be opened or read, a ValueError naming
        FILE:LINE and the column when its contents are refused."""
        options = _model_options(depth, age, header, delimiter, decimal_comma, na, depth_scale, age_scale,
                                 age_error)
        if hasattr(source, "read"):
            data = source.read()
            name = getattr(source, "name", None)
            name = _os.fsdecode(name) if isinstance(name, (str, bytes)) else "<file>"
            if isinstance(data, str):
                data = data.encode("utf-8", "surrogateescape")
            elif not isinstance(data, (bytes, bytearray)):
                raise TypeError(f"the file's read() gave {type(data).__name__}, not text or bytes")
            read = _core.read_model(None, bytes(data), **options)
        else:
            path = _os.fspath(source)
            name = _os.fsdecode(path)
            read = _core.read_model(_os.fsencode(path), None, **options)
        status = read["status"]
        if status == "file":
            raise _file_error(path, name, status, read["reason"], with_strerror=False)
        if status != "loaded":
            raise _load_error(ValueError, name, read["reason"], line=read["line"])
        if read["note"]:
            _warnings.warn(f"{name}: {read['note']}", TableWarning, stacklevel=2)
        table = cls.__new__(cls)
        table._points = _core.TiePoints(read["depths"], read["ages"], True)
        table._either_way = True
        table._source = name
        table._loaded = None
        if read["age_errors"] is not None:
            table._age_errors = read["age_errors"]
            table._age_errors.flags.writeable = False
        return table

    @staticmethod
    def _read(source, method, findings=True):
        """The core's load and check of a path or an open file, with a ready
        LoadError for a failure."""
        if hasattr(source, "read"):
            data = source.read()
            name = getattr(source, "name", None)
            name = _os.fsdecode(name) if isinstance(name, (str, bytes)) else "<file>"
            if isinstance(data, str):
                data = data.encode("utf-8", "surrogateescape")
            elif not isinstance(data, (bytes, bytearray)):
                raise TypeError(f"the file's read() gave {type(data).__name__}, not text or bytes")
            loaded = _core.load_bytes(bytes(data), name, method, findings)
            loaded["path"], loaded["bytes"] = False, bytes(data)
        else:
            path = _os.fspath(source)
            name = _os.fsdecode(path)
            loaded = _core.load(_os.fsencode(path), name, method, findings)
            loaded["path"] = True
        status = loaded["status"]
        if status in ("cannot open", "not regular", "read error"):
            loaded["error"] = _file_error(source if loaded["path"] else name, name, status, loaded["reason"])
        elif status != "loaded":
            loaded["error"] = _load_error(ValueError, name, loaded["reason"])
        return loaded, name

    @property
    def age_errors(self):
        """The 1-sigma error of each age (read with age_error=), read-only,
        NaN where a row gives none; None for a table without them."""
        return self._age_errors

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

    def __eq__(self, other):
        if not isinstance(other, Table):
            return NotImplemented
        return (_np.array_equal(self.depths, other.depths, equal_nan=True)
                and _np.array_equal(self.ages, other.ages, equal_nan=True)
                and (self._age_errors is None) == (other._age_errors is None)
                and (self._age_errors is None or _np.array_equal(self._age_errors, other._age_errors, equal_nan=True)))

    __hash__ = None

    def __reduce__(self):
        errors = None if self._age_errors is None else _np.array(self._age_errors)
        return (_restored, (_np.array(self.depths), _np.array(self.ages), self._source, errors, self._either_way))

    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self

    def to_age(self, depths, method="linear", outside="nan"):
        """The ages at the given depths, in the form of the input: a float for
        a number, an array of the same shape for an array or a list, a
        pandas Series with the same index (named "age") for a Series, a
        DataFrame for a DataFrame, an xarray DataArray with the same
        coordinates for a DataArray.

        method: "linear" or "cubic spline" (also "spline", "cubic-spline",
        as lomarek-convert takes them). The cubic spline is Lomarek's own:
        see the module's documentation.
        outside: what a depth that no interval of the table contains gives:
        "nan", "raise" (OutsideError naming the first one and the table's
        range) or "extend" (the end segments or cubics extended, as the
        plot's curve is). Missing depths (NaN, None, pandas' NA) give NaN in
        every mode: they are missing, not outside.

        Contiguous float64 input is read in place; other input is converted
        to float64 once. The interpreter lock is released while converting.
        """
        return self._convert(True, depths, method, outside)

    def to_depth(self, ages, method="linear", outside="nan"):
        """The depths at the given ages; the same options and forms as
        to_age, a Series named "depth"."""
        return self._convert(False, ages, method, outside)

    def to_age_ensemble(self, depths, n=1000, seed=1, reversals="reject", method="linear", outside="nan"):
        """The ages at the given depths in each of n age models drawn from
        the tie ages and their errors (table.age_errors), as lomarek-convert
        --ensemble N --seed S --members FILE draws and converts them, bit for
        bit: an (n, len) float64 array for a one-dimensional input (n plus the
        input's shape in general), NaN where a member's table does not hold
        the depth. A pandas Series gives a DataFrame with the Series' index
        and one column per member.

        Each member's age at a tie point is its age plus its error times a
        standard normal deviate from the documented counter-based generator
        keyed by seed (0 to 2**64 - 1), the same on every machine.
        reversals: "reject" draws a member whose ages reverse again (as
        the classical method does), "keep" keeps it. method and outside as
        in to_age ("raise" is not taken)."""
        return self._ensemble(True, depths, None, n, seed, reversals, method, outside)

    def to_depth_ensemble(self, ages, n=1000, seed=1, reversals="reject", method="linear", outside="nan"):
        """The depths at the given ages in each member; as to_age_ensemble."""
        return self._ensemble(False, ages, None, n, seed, reversals, method, outside)

    def to_age_quantiles(self, depths, q=(2.5, 50, 97.5), n=1000, seed=1, reversals="reject", method="linear",
                         outside="nan"):
        """The percentiles q (0 to 100) over the members of
        to_age_ensemble, computed as numpy.percentile computes them and as
        lomarek-convert --quantiles writes them: a (len(q), len) array, NaN
        for a depth that some member does not hold. A pandas Series gives a
        DataFrame with the Series' index and the columns "age_q2.5",
        "age_q50", "age_q97.5" as the converter names them."""
        return self._ensemble(True, depths, q, n, seed, reversals, method, outside)

    def to_depth_quantiles(self, ages, q=(2.5, 50, 97.5), n=1000, seed=1, reversals="reject", method="linear",
                           outside="nan"):
        """The percentiles of the depths at the given ages; as
        to_age_quantiles, columns "depth_q2.5" and so on."""
        return self._ensemble(False, ages, q, n, seed, reversals, method, outside)

    def _ensemble(self, to_age, values, q, n, seed, reversals, method, outside):
        method = _method_text(method)
        if outside not in ("nan", "extend"):
            raise ValueError(f'outside must be "nan" or "extend" for an ensemble, not {outside!r}')
        if reversals not in ("reject", "keep"):
            raise ValueError(f'reversals must be "reject" or "keep", not {reversals!r}')
        if isinstance(n, bool) or not isinstance(n, (int, _np.integer)):
            raise TypeError(f"n must be an integer, not {type(n).__name__}")
        if not 1 <= n <= 1000000:
            raise ValueError(f"n must be from 1 to 1000000, not {n}")
        if isinstance(seed, bool) or not isinstance(seed, (int, _np.integer)):
            raise TypeError(f"seed must be an integer, not {type(seed).__name__}")
        if not 0 <= seed <= 0xFFFFFFFFFFFFFFFF:
            raise ValueError(f"seed must be from 0 to 2**64 - 1, not {seed}")
        errors = self._age_errors
        if errors is None:
            raise ValueError("an ensemble needs the errors of the tie ages: Table(depths, ages, age_errors=...) "
                             "or Table.read(..., age_error=COL)")
        bad = _np.flatnonzero(~((errors >= 0) & (errors <= _np.finfo(_np.float64).max)))
        if bad.size:
            row = int(bad[0])
            what = "has no age error, which an ensemble needs" if _np.isnan(errors[row]) else \
                f"has the age error {float(errors[row])!r}, not a number of 0 or more"
            raise ValueError(f"row {row} {what}")
        if q is None:
            percents = _np.empty(0)
        else:
            percents = _np.asarray(q, dtype=_np.float64).reshape(-1)
            if percents.size == 0 or not ((percents >= 0) & (percents <= 100)).all():
                raise ValueError(f"q must be percentages from 0 to 100, not {q!r}")
        quantity = "depth" if to_age else "age"
        array = _real_array(values, quantity + "s")
        flat = _np.ascontiguousarray(array).reshape(-1)
        quantiles, members = _core.ensemble(self.depths, self.ages, errors, to_age, method, outside == "extend",
                                            int(n), int(seed), reversals == "keep", flat, percents, q is None)
        result = members if q is None else quantiles
        result = result.reshape(result.shape[:1] + array.shape)
        if _is_pandas(values) and values.ndim == 1:
            import pandas

            target = "age" if to_age else "depth"
            columns = range(n) if q is None else [f"{target}_q{_percent_text(p)}" for p in percents]
            return pandas.DataFrame(result.T, index=values.index, columns=columns)
        return result

    def curve(self, n=201):
        """The curve the window draws in "cubic spline" mode: n ages in equal
        steps from the first row's age to the last row's, and the spline's
        depth at each, end cubics extended. Returns (ages, depths)."""
        if isinstance(n, bool) or not isinstance(n, (int, _np.integer)):
            raise TypeError(f"n must be an integer, not {type(n).__name__}")
        if not 2 <= n <= 0xFFFFFFFF:
            raise ValueError(f"n must be at least 2, not {n}")
        return self._points.curve(int(n))

    def sedimentation_rates(self):
        """Depth per unit of age over each interval, row k-1 to row k: an
        array one shorter than the table, computed as lomarek-convert --check
        computes it (NaN where both columns repeat, inf where only the age
        does)."""
        with _np.errstate(divide="ignore", invalid="ignore"):
            return _np.diff(self.depths) / _np.diff(self.ages)

    def check(self, method="linear"):
        """The findings of lomarek-convert --check and its summary, as a
        Check; str() of it is the converter's report. For a loaded table the
        findings name the file's lines; for a table built from columns they
        name rows, counted from 0. The method decides the spline notes."""
        method = _method_text(method)
        if self._loaded is None:
            return Check(self._points.check(method), "row")
        cached = self._loaded.get(method)
        if cached is None:
            kind, origin = self._loaded["origin"]
            if kind == "bytes":
                loaded = _core.load_bytes(origin, self._source, method, True)
            else:
                loaded, _ = Table._read(origin, method)
                if loaded["status"] != "loaded":
                    raise loaded["error"]
            table = loaded.get("table")
            if table is None or not (_np.array_equal(table.depths, self.depths, equal_nan=True)
                                     and _np.array_equal(table.ages, self.ages, equal_nan=True)):
                raise _load_error(ValueError, self._source, "the file has changed since the table was loaded")
            cached = self._loaded[method] = Check(loaded, "line")
        return cached

    def plot(self, ax=None, method="linear", samples=None):
        """Draws the depth-age curve on a matplotlib Axes (a new figure's
        when ax is None) and returns the Axes: age across, depth downwards,
        tie points marked, and in "cubic spline" mode the stretches where
        the curve turns back upwards in red, as the window draws them.

        samples: the number of curve points in "cubic spline" mode (201 as
        in the window when None). Needs matplotlib, which the module does
        not otherwise use."""
        method_name = _method_text(method)
        try:
            import matplotlib.pyplot as pyplot
        except ImportError as missing:
            raise ImportError("table.plot() needs matplotlib (pip install matplotlib, or apt install "
                              "python3-matplotlib)") from missing
        if ax is None:
            _, ax = pyplot.subplots()
        if method_name == "linear":
            ax.plot(self.ages, self.depths, color="C0", label="linear")
        else:
            ages, depths = self.curve(201 if samples is None else samples)
            turns = _np.flatnonzero(depths[:-1] - depths[1:] > 0)
            ax.plot(ages, depths, color="C0", label="cubic spline")
            for j in turns:
                ax.plot(ages[j:j + 2], depths[j:j + 2], color="red")
        ax.plot(self.ages, self.depths, linestyle="none", marker="o", color="black", label="tie points")
        ax.set_xlabel("age")
        ax.set_ylabel("depth")
        if not ax.yaxis_inverted():
            ax.invert_yaxis()
        return ax

    def _convert(self, to_age, values, method, outside):
        _method_text(method)
        if outside not in OUTSIDE:
            raise ValueError(f'outside must be "nan", "raise" or "extend", not {outside!r}')
        quantity = "depth" if to_age else "age"
        array = _real_array(values, quantity + "s")
        # Fortran order is read in place through its transpose.
        fortran = array.flags.f_contiguous and not array.flags.c_contiguous
        source = array.T if fortran else array
        if not source.flags.c_contiguous:
            source = source.copy(order="C")
        result = _np.empty_like(source)
        first = self._points.convert(to_age, method, outside == "extend", source, result)
        if first is not None and outside == "raise":
            index = _np.unravel_index(first, source.shape)[::-1 if fortran else 1]
            column = self.depths if to_age else self.ages
            raise OutsideError(quantity, float(source.flat[first]), index, float(_np.nanmin(column)),
                               float(_np.nanmax(column)))
        if result.ndim == 0 and not (_is_pandas(values) or _is_xarray(values)):
            return float(result)
        result = result.T if fortran else result
        return _wrapped_like(values, result, "age" if to_age else "depth")


_DELIMITERS = {None: "auto", "comma": "comma", ",": "comma", "semicolon": "semicolon", ";": "semicolon",
               "tab": "tab", "\t": "tab", "space": "space", " ": "space"}


def _column_text(column, what):
    """A column as the core takes it: a name, or a number from 1 as text."""
    if isinstance(column, (int, _np.integer)) and not isinstance(column, bool):
        if column < 1:
            raise ValueError(f"{what} column numbers count from 1, not {column}")
        return str(int(column))
    if isinstance(column, str):
        if not column:
            raise ValueError(f"{what} must name a column, not ''")
        return column
    raise TypeError(f"{what} must be a column name or a number from 1, not {type(column).__name__}")


def _scale(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, float, _np.integer, _np.floating)):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    value = float(value)
    if value == 0 or not _np.isfinite(value):
        raise ValueError(f"{what} must be a finite number other than 0, not {value!r}")
    return value


def _model_options(depth, age, header, delimiter, decimal_comma, na, depth_scale, age_scale, age_error):
    """Table.read's arguments, checked, as the core's options."""
    if header is None:
        line = 0
    elif isinstance(header, (int, _np.integer)) and not isinstance(header, bool) and 1 <= header <= 0xFFFFFFFF:
        line = int(header)
    else:
        raise ValueError(f"header must be None or a line number from 1, not {header!r}")
    if not isinstance(delimiter, (str, type(None))) or delimiter not in _DELIMITERS:
        raise ValueError('delimiter must be None, "comma", "semicolon", "tab" or "space" (or ",", ";", "\\t", " "), '
                         f"not {delimiter!r}")
    if decimal_comma not in (None, True) or isinstance(decimal_comma, int) and not isinstance(decimal_comma, bool):
        raise ValueError("decimal_comma must be None (detected) or True (forced), not "
                         f"{decimal_comma!r}; a period is the decimal mark wherever no comma is detected")
    if isinstance(na, str):
        na = (na,)
    na = list(na)
    for token in na:
        if not isinstance(token, str):
            raise TypeError(f"na must be texts, not {type(token).__name__}")
    return {"depth": _column_text(depth, "depth"), "age": _column_text(age, "age"),
            "age_error": "" if age_error is None else _column_text(age_error, "age_error"), "header": line,
            "delimiter": _DELIMITERS[delimiter], "decimal_comma": bool(decimal_comma), "na": na,
            "depth_scale": _scale(depth_scale, "depth_scale"), "age_scale": _scale(age_scale, "age_scale")}


def _percent_text(percent):
    """A percentage as a column name shows it: 2.5, 50."""
    text = repr(float(percent))
    return text[:-2] if text.endswith(".0") else text


def _method_text(method):
    if not isinstance(method, str) or method not in _METHOD_TEXTS:
        raise ValueError(f'method must be "linear" or "cubic spline" (or "spline", "cubic-spline"), not {method!r}')
    return "linear" if method == "linear" else "cubic spline"


def _restored(depths, ages, source, age_errors=None, either_way=False):
    table = Table(depths, ages, order="file", age_errors=age_errors)
    table._source = source
    if either_way:
        table._points = _core.TiePoints(table._points.depths, table._points.ages, True)
        table._either_way = True
    return table
