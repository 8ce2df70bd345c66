#!/usr/bin/env bash
# Installs the Debian packages that Lomarek needs and does nothing when all are
# there. With the argument "run": what building and running the program needs.
# Without one: that and everything the tests need, and the de_DE.UTF-8 locale
# that the locale test uses. With "windows": the MinGW-w64 cross compilers,
# GoogleTest's sources and Wine of the Windows build.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  qt6-svg-dev libqscintilla2-qt6-dev fonts-ipafont-gothic fonts-dejavu-core
)
set=${1:-test}
case $set in
run)
  packages=("${run_packages[@]}")
  ;;
windows)
  packages=(cmake make g++-mingw-w64-x86-64-posix googletest wine wine64)
  ;;
test)
  packages=(
    "${run_packages[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth locales time clang libclang-rt-14-dev
    dbus-daemon at-spi2-core
    dpkg-dev desktop-file-utils appstream
    poppler-utils libxml2-utils
    pybind11-dev python3-dev python3-pytest python3-numpy
    r-base-dev r-cran-rcpp r-cran-testthat r-cran-withr r-cran-dplyr r-cran-roxygen2
    python3-pandas python3-xarray python3-matplotlib python3-venv python3-pip python3-setuptools python3-wheel
  )
  ;;
*)
  echo "install-deps: usage: install-deps.sh [run|test|windows]" >&2
  exit 2
  ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

need_locale=0
[[ $set != test ]] || locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || need_locale=1

if [[ ${#missing[@]} -eq 0 && $need_locale -eq 0 ]]; then
  exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "install-deps: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ $need_locale -eq 1 ]]; then
  echo "install-deps: generating de_DE.UTF-8"
  "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen >/dev/null
fi
