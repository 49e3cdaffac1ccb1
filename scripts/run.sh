#!/usr/bin/env bash
# Installs what is missing, builds the program (not its tests and
# benchmarks), and starts it; arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
VIVIDODI_BUILD_DIR="$build" bash "$root/scripts/build.sh" vividodi
exec "$build/bin/vividodi" "$@"
