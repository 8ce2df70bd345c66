#!/usr/bin/env bash
# Checks the Debian packages: their files, their dependencies, that the
# desktop entry and AppStream metadata validate, and that the Python module
# imports from its package.
set -euo pipefail
build=${1:-build-package}
version=$(head -n 1 "$(dirname "$0")/../VERSION")
deb=$(ls "$build"/lomarek_*.deb | head -n 1)
echo "checking $deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/lomarek
  ./usr/bin/lomarek-convert
  ./usr/bin/lomarek-plot
  ./usr/share/applications/example.tessavine.Lomarek.desktop
  ./usr/share/metainfo/example.tessavine.Lomarek.metainfo.xml
  ./usr/share/icons/hicolor/16x16/apps/example.tessavine.Lomarek.png
  ./usr/share/icons/hicolor/32x32/apps/example.tessavine.Lomarek.png
  ./usr/share/icons/hicolor/48x48/apps/example.tessavine.Lomarek.png
  ./usr/share/icons/hicolor/scalable/apps/example.tessavine.Lomarek.svg
  ./usr/share/man/man1/lomarek-convert.1
  ./usr/share/man/man1/lomarek-plot.1
  ./usr/share/doc/lomarek/Lomarek.html
  ./usr/share/doc/lomarek/images/lomarek-window.png
  ./usr/share/doc/lomarek/images/lk07-depth-age-plot.svg
  ./usr/share/doc/lomarek/images/varves-calendar-years.svg
  ./usr/share/doc/lomarek/images/thin-section-1.5mm.svg
  ./usr/share/doc/lomarek/images/ice-core-800kyr.svg
)
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6openglwidgets6 libqt6svg6 libgl1-mesa-dri fonts-ipafont-gothic fonts-dejavu-core; do
  grep -q "$package" <<<"$depends" || { echo "the package does not depend on $package" >&2; exit 1; }
done
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || { echo "wrong version" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
desktop-file-validate "$work/usr/share/applications/example.tessavine.Lomarek.desktop"
appstreamcli validate --no-net "$work/usr/share/metainfo/example.tessavine.Lomarek.metainfo.xml"
"$work/usr/bin/lomarek-convert" --version
# The figure tool draws without a display.
printf '0 0\n1 10\n' >"$work/table.txt"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/usr/bin/lomarek-plot" --table "$work/table.txt" -o "$work/figure.pdf"
# A paper figure by default: 85 mm a side, with its sans-serif font embedded.
pdfinfo "$work/figure.pdf" | grep -q '^Page size: *241 x 241 pts' || { echo "lomarek-plot wrote no valid PDF" >&2; exit 1; }
pdffonts "$work/figure.pdf" | grep -q 'DejaVuSans.* yes ' || { echo "lomarek-plot embedded no font in its PDF" >&2; exit 1; }
echo "package checked: ${#expected[@]} files, desktop entry and metadata valid, lomarek-plot draws"

python_deb=$(ls "$build"/python3-lomarek_*.deb | head -n 1)
echo "checking $python_deb"
python_contents=$(dpkg-deb -c "$python_deb" | awk '{print $6}')
for file in __init__.py __init__.pyi py.typed _version.py _core.; do
  file=./usr/lib/python3/dist-packages/lomarek/$file
  grep -qF "$file" <<<"$python_contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
python_depends=$(dpkg-deb -f "$python_deb" Depends)
echo "Depends: $python_depends"
for package in python3 python3-numpy; do
  grep -qE "(^|, )$package( |,|$)" <<<"$python_depends" || { echo "the package does not depend on $package" >&2; exit 1; }
done
[[ $(dpkg-deb -f "$python_deb" Version) == "$version" ]] || { echo "wrong version" >&2; exit 1; }
dpkg-deb -x "$python_deb" "$work/python"
(cd "$work" && PYTHONPATH="$work/python/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  'import lomarek; print("lomarek", lomarek.__version__, lomarek.__file__, lomarek.Table([0, 10], [0, 100]).to_age(2.5))')
installed_version=$(cd "$work" && PYTHONPATH="$work/python/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  'import lomarek; print(lomarek.__version__)')
[[ "$installed_version" == $(dpkg-deb -f "$python_deb" Version) ]] || { echo "lomarek.__version__ is $installed_version" >&2; exit 1; }
echo "Python package checked"
