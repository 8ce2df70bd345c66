"""pip installs the source tree into a fresh virtual environment, as a user
of venv, conda or pyenv would, with Debian's build tools and no package
index. Marked "install": ctest runs it as the test python_install."""

import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def source_copy(target):
    """The source tree without build folders, so that pip's build writes
    nothing into the checkout."""
    def ignored(folder, names):
        top = pathlib.Path(folder) == SOURCE
        return [name for name in names
                if name in (".git", "__pycache__") or (top and name.startswith("build"))]

    shutil.copytree(SOURCE, target, ignore=ignored)
    return target


@pytest.mark.install
def test_pip_installs_the_source_tree_into_a_venv(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("PYTHONPATH", "LOMAREK_CONVERT", "LOMAREK_BUILD_DIR")}
    # The compiler cache keeps repeated runs short (paths relative to the
    # temporary folder, which changes from run to run); the build is the
    # same without it.
    if shutil.which("ccache"):
        environment["CMAKE_ARGS"] = "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
        environment["CCACHE_BASEDIR"] = str(tmp_path)
        environment["CCACHE_NOHASHDIR"] = "true"
    source = source_copy(tmp_path / "source")
    install = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index",
                              "--no-deps", str(source)], env=environment, capture_output=True, text=True)
    assert install.returncode == 0, install.stdout + install.stderr

    script = textwrap.dedent("""
        import lomarek
        print(lomarek.__version__)
        print(lomarek.__file__)
        print(lomarek.Table([0, 10], [0, 100]).to_age(2.5))
    """)
    run = subprocess.run([str(python), "-c", script], cwd=tmp_path, env=environment, capture_output=True,
                         text=True, check=True)
    version, module, age = run.stdout.splitlines()
    metadata = subprocess.run([str(python), "-c", "import importlib.metadata as m; print(m.version('lomarek'))"],
                              env=environment, capture_output=True, text=True, check=True).stdout.strip()
    assert version == metadata and version[0].isdigit()
    assert pathlib.Path(module).is_relative_to(venv) and age == "25.0"
    package = pathlib.Path(module).parent
    assert (package / "py.typed").exists() and (package / "__init__.pyi").exists()
