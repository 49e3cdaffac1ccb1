#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite twice: once as
# the machine is set up and once under a comma-decimal locale, so a number
# written or read through the C library's locale shows up as a failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
VIVIDODI_BUILD_DIR="$build" bash "$root/scripts/build.sh"
cd "$build"
jobs="${VIVIDODI_JOBS:-$(nproc)}"
echo "== test suite (locale ${LC_ALL:-${LANG:-C}})"
ctest --output-on-failure --parallel "$jobs" --timeout 600
echo "== test suite (locale de_DE.UTF-8)"
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --output-on-failure --parallel "$jobs" --timeout 600
