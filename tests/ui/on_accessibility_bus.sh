#!/bin/sh
# Runs a command on a session bus of its own with the accessibility bus of
# at-spi2-core, and Qt's accessibility on, as under a screen reader.
# Exits 77 (skipped) where the accessibility bus is not installed.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] && command -v dbus-run-session >/dev/null || exit 77
exec dbus-run-session -- sh -c '
  "$0" --launch-immediately &
  bus=$!
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
  status=$?
  kill "$bus"
  exit "$status"' "$launcher" "$@"
