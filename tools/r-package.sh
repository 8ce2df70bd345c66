#!/usr/bin/env bash
# The R package lomarek: r/ with the core's sources copied in (not linked), so
# that R CMD build makes a source package that builds on its own.
#
#   tools/r-package.sh stage DIR      the package's source folder, DIR/lomarek
#   tools/r-package.sh test DIR [CONVERTER]
#                                     installs it into DIR/library and runs its
#                                     testthat tests; CONVERTER is lomarek-convert,
#                                     for the tests that compare with it
#   tools/r-package.sh check DIR [CONVERTER]
#                                     R CMD build, then R CMD check --no-manual
#                                     on the source package DIR/lomarek_VERSION.tar.gz
#   tools/r-package.sh bench DIR      installs it and times it beside approx()
#   tools/r-package.sh docs           renews r/man and r/NAMESPACE from the
#                                     roxygen comments in r/R (needs roxygen2)
#   tools/r-package.sh docs-check     fails when r/man or r/NAMESPACE differ
#                                     from what the comments make
#
# Compilers run through ccache when it is there, so that a check after a test
# compiles nothing anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command=${1:?usage: tools/r-package.sh stage|test|check|bench|docs|docs-check [DIR]}

# The one version of the project, the first line of VERSION, which CMake
# also writes into core's version.h.
version=$(head -n 1 "$root/VERSION")
[[ $version =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "r-package: VERSION does not begin with a version number" >&2; exit 1; }

# Copies the file unless the copy is the same already, so that make keeps the
# objects of unchanged sources; says whether it copied.
renew() {
  mkdir -p "$(dirname "$2")"
  cmp -s "$1" "$2" && return 1
  cp "$1" "$2"
}

stage() {
  local package=$1/lomarek fresh
  fresh=$(mktemp -d)
  cp -r "$root/r/." "$fresh"
  cp "$root"/core/src/*.cpp "$fresh/src/"
  mkdir -p "$fresh/src/lomarek"
  cp "$root"/core/include/lomarek/*.h "$fresh/src/lomarek/"
  sed "s/@PROJECT_VERSION@/$version/g" "$root/core/version.h.in" > "$fresh/src/lomarek/version.h"
  sed -i "/^Package:/a Version: $version" "$fresh/DESCRIPTION"
  Rscript -e 'invisible(Rcpp::compileAttributes(commandArgs(TRUE)[1]))' "$fresh"
  # Sources gone from the tree go from the copy; built objects stay.
  mkdir -p "$package"
  (cd "$package" && find . -type f ! -name '*.o' ! -name '*.so') | while read -r file; do
    [[ -e "$fresh/$file" ]] || rm "$package/$file"
  done
  # make does not know which objects include a header: a changed header
  # rebuilds them all, or objects of two layouts would be linked together.
  local headers_changed=0
  while read -r file; do
    if renew "$fresh/$file" "$package/$file" && [[ $file == *.h ]]; then
      headers_changed=1
    fi
  done < <(cd "$fresh" && find . -type f)
  if [[ $headers_changed -eq 1 ]]; then
    find "$package/src" -name '*.o' -delete
    find "$package/src" -name '*.so' -delete
  fi
  rm -rf "$fresh"
}

# R reads the compiler from this file; ccache then reuses the objects of
# identical sources in any folder.
compilers() {
  local makevars=$1/Makevars
  : > "$makevars"
  if command -v ccache >/dev/null; then
    echo "CXX20 = ccache $(R CMD config CXX20)" >> "$makevars"
    export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR=$1
  fi
  export R_MAKEVARS_USER=$makevars MAKEFLAGS=-j${JOBS:-2}
}

install_package() {
  local dir=$1
  stage "$dir"
  compilers "$dir"
  mkdir -p "$dir/library"
  R CMD INSTALL --no-test-load --library="$dir/library" "$dir/lomarek" > "$dir/install.log" 2>&1 ||
    { cat "$dir/install.log" >&2; exit 1; }
}

case $command in
stage)
  stage "${2:?DIR}"
  ;;
test)
  dir=$(mkdir -p "${2:?DIR}" && cd "$2" && pwd)
  install_package "$dir"
  [[ -z "${3:-}" ]] || export LOMAREK_CONVERT=$3
  cd "$dir/lomarek/tests"
  R_LIBS="$dir/library" Rscript -e 'testthat::test_dir("testthat", package = "lomarek", load_package = "installed", stop_on_failure = TRUE)'
  ;;
check)
  dir=$(mkdir -p "${2:?DIR}" && cd "$2" && pwd)
  stage "$dir"
  compilers "$dir"
  [[ -z "${3:-}" ]] || export LOMAREK_CONVERT=$3
  cd "$dir"
  rm -f lomarek_*.tar.gz
  R CMD build --no-build-vignettes lomarek
  _R_CHECK_FORCE_SUGGESTS_=true R CMD check --no-manual "lomarek_$version.tar.gz"
  # Warnings and errors fail; notes are explained in the README.
  ! grep -qE '^Status: .*(WARNING|ERROR)' lomarek.Rcheck/00check.log
  ;;
bench)
  dir=$(mkdir -p "${2:?DIR}" && cd "$2" && pwd)
  install_package "$dir"
  R_LIBS="$dir/library" Rscript "$root/bench/r_bench.R"
  ;;
docs | docs-check)
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  stage "$dir"
  rm -rf "$dir/lomarek/man"
  Rscript -e 'roxygen2::roxygenise(commandArgs(TRUE)[1], roclets = c("rd", "namespace"), load_code = "source")' \
    "$dir/lomarek" > "$dir/roxygen.log" 2>&1 || { cat "$dir/roxygen.log" >&2; exit 1; }
  if [[ $command == docs-check ]]; then
    diff -r "$root/r/man" "$dir/lomarek/man" && diff "$root/r/NAMESPACE" "$dir/lomarek/NAMESPACE" ||
      { echo "r-package: r/man or r/NAMESPACE is out of date: run make r-docs" >&2; exit 1; }
  else
    rm -rf "$root/r/man"
    cp -r "$dir/lomarek/man" "$root/r/man"
    cp "$dir/lomarek/NAMESPACE" "$root/r/NAMESPACE"
  fi
  ;;
*)
  echo "r-package: unknown command $command" >&2
  exit 2
  ;;
esac
