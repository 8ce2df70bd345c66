import os
import pathlib

import pytest


def _from_environment(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set; run these tests through ctest")
    return value


@pytest.fixture(scope="session")
def convert_program():
    """The command-line converter built beside the module: the reference."""
    return _from_environment("LOMAREK_CONVERT")


@pytest.fixture(scope="session")
def build_dir():
    return pathlib.Path(_from_environment("LOMAREK_BUILD_DIR"))


@pytest.fixture(scope="session")
def cmake_program():
    return _from_environment("LOMAREK_CMAKE")


def pytest_configure(config):
    config.addinivalue_line("markers", "install: builds and installs the package with pip (about a minute)")
