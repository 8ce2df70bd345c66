"""The module's face: names, version, type stub, errors, documentation and
the plot helper."""

import ast
import errno
import os
import pathlib
import pickle
import subprocess
import sys

import numpy as np
import pytest

import lomarek

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PUBLIC = ["Check", "Finding", "LoadError", "METHODS", "OUTSIDE", "OutsideError", "Table", "TableWarning",
          "__version__"]


def test_dir_shows_only_the_public_names():
    assert dir(lomarek) == PUBLIC
    assert sorted(lomarek.__all__) == PUBLIC


def test_version_is_the_projects():
    version = (SOURCE / "VERSION").read_text().splitlines()[0]
    assert lomarek.__version__ == version


def stub_names(tree):
    names = set()
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    return names


def test_stub_covers_the_public_api():
    package = pathlib.Path(lomarek.__file__).parent
    assert (package / "py.typed").exists()
    tree = ast.parse((package / "__init__.pyi").read_text())
    assert set(PUBLIC) <= stub_names(tree)
    table = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == "Table")
    stubbed = {node.name for node in table.body if isinstance(node, ast.FunctionDef)}
    public = {name for name in vars(lomarek.Table) if not name.startswith("_") or name in ("__init__", "__eq__",
                                                                                            "__len__")}
    assert public <= stubbed


@pytest.mark.parametrize(
    "documented, phrase",
    [
        (lomarek, "neither a natural cubic spline nor scipy's CubicSpline"),
        (lomarek, "its second derivative at each tie point is the table's second divided difference there"),
        (lomarek.Table.to_age, "The cubic spline is Lomarek's own: see the module's documentation."),
    ],
    ids=["not scipy's", "what it is", "to_age points there"],
)
def test_documentation_says_what_cubic_spline_means(documented, phrase):
    assert phrase in " ".join(documented.__doc__.split())


@pytest.mark.parametrize(
    "make, kinds, number",
    [
        (lambda tmp: tmp / "missing.txt", (FileNotFoundError, OSError), errno.ENOENT),
        (lambda tmp: tmp, (IsADirectoryError, OSError), errno.EISDIR),
        (lambda tmp: fifo(tmp), (OSError,), None),
        (lambda tmp: str(tmp / "nul\0byte.txt"), (OSError,), None),
    ],
    ids=["missing", "directory", "pipe", "NUL byte in the path"],
)
def test_files_that_cannot_be_read_are_os_errors(tmp_path, make, kinds, number):
    path = make(tmp_path)
    with pytest.raises(kinds) as raised:
        lomarek.Table.load(path)
    error = raised.value
    assert isinstance(error, lomarek.LoadError) and not isinstance(error, ValueError)
    assert (error.errno, error.filename, error.path) == (number, str(path), str(path))
    assert str(error).startswith(f"{path}: ")


def fifo(folder):
    path = folder / "pipe"
    os.mkfifo(path)
    return path


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads any file")
def test_unreadable_file_is_a_permission_error(tmp_path):
    path = tmp_path / "locked.txt"
    path.write_text("0 0\n1 1\n")
    path.chmod(0)
    with pytest.raises(PermissionError):
        lomarek.Table.load(path)


def test_load_errors_pickle():
    with pytest.raises(lomarek.LoadError) as raised:
        lomarek.Table.load("/nonexistent/lomarek/model.txt")
    copy = pickle.loads(pickle.dumps(raised.value))
    assert (type(copy).__mro__[1:3], str(copy)) == ((lomarek.LoadError, FileNotFoundError), str(raised.value))


@pytest.mark.parametrize(
    "depths, ages, values, message, value_range",
    [
        ([0, 10, 20], [0, 1000, 3000], [30], "depth 30.0 at index 0 lies outside the table's depths, 0.0 to 20.0",
         (0.0, 20.0)),
        ([0, 10, 5, 8], [0, 1, 2, 3], [12], "depth 12.0 at index 0 lies outside the table's depths, 0.0 to 10.0",
         (0.0, 10.0)),
        ([5, 8, 0, 2], [0, 1, 2, 3], [3], "depth 3.0 at index 0 lies in no interval of the table, although within "
                                          "its depths, 0.0 to 8.0", (0.0, 8.0)),
    ],
    ids=["beyond the end", "beyond a turned column", "in a gap of a falling stretch"],
)
def test_outside_error_names_the_tables_range(depths, ages, values, message, value_range):
    with pytest.raises(lomarek.OutsideError) as raised:
        lomarek.Table(depths, ages, order="file").to_age(values, outside="raise")
    assert (str(raised.value), raised.value.range) == (message, value_range)


@pytest.fixture
def pyplot():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import matplotlib.pyplot

    yield matplotlib.pyplot
    matplotlib.pyplot.close("all")


@pytest.mark.parametrize(
    "method, samples, curve_points, red_segments",
    [
        ("linear", None, 3, 0),
        ("cubic spline", None, 201, 0),
        ("cubic spline", 11, 11, 0),
        ("turning", None, 201, "some"),
    ],
    ids=["linear", "cubic spline", "eleven samples", "turning back"],
)
def test_plot_draws_the_curve_depth_downwards(pyplot, method, samples, curve_points, red_segments):
    if method == "turning":
        table, method = lomarek.Table([0, 10, 5, 20], [0, 10, 20, 30], order="file"), "cubic spline"
    else:
        table = lomarek.Table([0, 10, 20], [0, 1000, 3000])
    ax = table.plot(method=method, samples=samples)
    assert ax.yaxis_inverted() and ax.get_xlabel() == "age" and ax.get_ylabel() == "depth"
    lines = ax.get_lines()
    points = [line for line in lines if line.get_marker() == "o"]
    assert len(points) == 1 and np.array_equal(points[0].get_xdata(), table.ages)
    assert len(lines[0].get_xdata()) == curve_points
    red = [line for line in lines if line.get_color() == "red"]
    assert (len(red) > 0) == (red_segments == "some")


def test_plot_draws_on_the_axes_given(pyplot):
    figure, (left, right) = pyplot.subplots(1, 2)
    assert lomarek.Table([0, 1], [0, 1]).plot(ax=right) is right
    assert not left.get_lines()


def test_module_imports_without_matplotlib_pandas_or_xarray():
    script = ("import sys; import lomarek; lomarek.Table([0, 1], [0, 1]).to_age([0.5]); "
              "print(sorted(m for m in ('matplotlib', 'pandas', 'xarray') if m in sys.modules))")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert run.stdout.strip() == "[]"
