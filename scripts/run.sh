#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
VIVIDODI_BUILD_DIR="$build" bash "$root/scripts/build.sh"
exec "$build/bin/vividodi" "$@"
