"""Builds the lomarek Python module with the project's CMake build of the
core, for the interpreter that runs this script; pyproject.toml holds the
metadata. Extra CMake options come from the environment variable CMAKE_ARGS
(for example -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)."""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def project_version():
    """The one version of the project, the first line of VERSION, which
    CMake also writes into lomarek/_version.py."""
    version = (SOURCE / "VERSION").read_text(encoding="utf-8").splitlines()[0].strip()
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", version):
        raise RuntimeError("VERSION does not begin with a version number")
    return version


def cmake_program():
    """CMake from PATH, or from the cmake package of an isolated build."""
    try:
        import cmake

        return os.path.join(cmake.CMAKE_BIN_DIR, "cmake")
    except ImportError:
        found = shutil.which("cmake")
        if found is None:
            raise RuntimeError("building lomarek needs CMake 3.25 or later (apt install cmake, or pip install cmake)")
        return found


class CMakeBuild(build_ext):
    """Configures the project with only the Python module, builds it and
    copies the package the build tree holds into the wheel."""

    def build_extension(self, extension):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        options = [
            f"-DPython3_EXECUTABLE={sys.executable}",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DLOMAREK_BUILD_PYTHON=ON",
            "-DLOMAREK_BUILD_GUI=OFF",
            "-DLOMAREK_BUILD_TESTS=OFF",
            "-DLOMAREK_BUILD_BENCH=OFF",
        ]
        try:
            import pybind11

            options.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # the system's pybind11 (Debian: pybind11-dev)
        options += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        cmake = cmake_program()
        subprocess.run([cmake, "-S", str(SOURCE), "-B", str(build), *options], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run([cmake, "--build", str(build), "--target", "lomarek_python", "-j", jobs], check=True)

        package = build / "python" / "lomarek"
        module = pathlib.Path(self.get_ext_fullpath(extension.name))
        target = module.parent
        target.mkdir(parents=True, exist_ok=True)
        for item in package.iterdir():
            if item.is_file():
                shutil.copyfile(item, target / item.name)
        built = [item for item in package.iterdir() if item.name.startswith("_core.")]
        if len(built) != 1:
            raise RuntimeError(f"expected one built module _core.* in {package}, found {len(built)}")
        if built[0].name != module.name:
            raise RuntimeError(f"CMake built {built[0].name} for another interpreter than this one ({module.name})")


setup(
    version=project_version(),
    packages=["lomarek"],
    package_dir={"lomarek": "python/lomarek"},
    package_data={"lomarek": ["py.typed", "__init__.pyi"]},
    ext_modules=[Extension("lomarek._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
