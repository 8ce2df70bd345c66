#!/usr/bin/env bash
# Runs the Windows build under Wine: the converter's tests, then
# lomarek-convert.exe itself on the example core, through the Windows
# descriptors of standard input, an INPUT file and standard output.
set -euo pipefail
build=${1:-build-windows}
root=$(cd "$(dirname "$0")/.." && pwd)
# A Wine prefix of the build's own, made once, and no Wine chatter.
export WINEPREFIX="$(cd "$build" && pwd)/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

(cd "$build" && ctest --output-on-failure)

convert="$build/cli/lomarek-convert.exe"
expected=$(printf '%s\r\n' 30.380952 386.981132 875.952381 1290.000000 2536.538462 3546.181818 6502.500000 \
  9350.000000 error)
from_file=$(wine "$convert" --table "$root/examples/lk07-depth-age.txt" --crlf "$root/examples/lk07-sample-depths.txt")
from_input=$(wine "$convert" --table "$root/examples/lk07-depth-age.txt" --crlf <"$root/examples/lk07-sample-depths.txt")
for output in "$from_file" "$from_input"; do
  [[ "$output" == "$expected" ]] || { echo "windows-check: lomarek-convert.exe gave: $output" >&2; exit 1; }
done
version=$(wine "$convert" --version)
[[ "$version" == "lomarek-convert $(head -n 1 "$root/VERSION")"* ]] || { echo "windows-check: wrong version: $version" >&2; exit 1; }
echo "windows-check: the tests and lomarek-convert.exe pass under Wine"
