#!/usr/bin/env bash
# Starts the real program under a virtual display, in a fresh home folder,
# once light and once dark, and saves what the screen shows at each step of
# the launch (splash, main window, progress sheet, alert, production chooser,
# drop highlight, About panel, release notes, the Data, View and Help menus open,
# the export options sheet, the account and import-from-cloud sheets, the
# date and timecode popovers (from their buttons, the timecode typed over
# whole with a field marked, the date popover by a double-clicked row), the
# cloud backups list, then with the shortcut strips turned on the main window,
# About panel, account, import-from-cloud and export sheets) as
#   build/screenshots/<light|dark>-<step>.png
# then again with a small day's work in its database (scripts/screenshot-data.sql:
# two productions, takes, notes and matched clips) as
#   build/screenshots/<light|dark>-filled-<step>.png
# VIVIDODI_SKIP_BUILD=1 uses the program as it is built.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BUILD_DIR:-$root/build}"
if [ "${VIVIDODI_SKIP_BUILD:-}" != "1" ]; then
  VIVIDODI_BUILD_DIR="$build" bash "$root/scripts/build.sh" vividodi
fi
out="$build/screenshots"
mkdir -p "$out"
rm -f "$out"/*.png

for run in light dark light-filled dark-filled; do
  appearance="${run%-filled}"
  home="$(mktemp -d "${TMPDIR:-/tmp}/vividodi-screenshot-XXXXXX")"
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/Documents" "$home/runtime"
  chmod 700 "$home/runtime"
  if [ "$run" != "$appearance" ]; then
    data="$home/.local/share/CorvantideVividodi"
    mkdir -p "$data"
    cp "$build/bin/resources/divorore_zuza.zud" "$data/"
    sqlite3 "$data/divorore_zuza.zud" < "$root/scripts/screenshot-data.sql"
  fi
  echo "== $run"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
    VIVIDODI_SCREENSHOT_DIR="$out" VIVIDODI_SCREENSHOT_PREFIX="$run" \
    timeout 90 xvfb-run -a -s "-screen 0 1440x900x24" \
      "$build/bin/vividodi" --appearance "$appearance" || status=$?
  rm -rf "$home"
  if [ "${status:-0}" != "0" ]; then
    echo "the program ended with status $status" >&2
    exit 1
  fi
done
ls -1 "$out"
