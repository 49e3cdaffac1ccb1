#!/usr/bin/env bash
# Configures and builds into build/ (or $VIVIDODI_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BUILD_DIR:-$root/build}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIVIDODI_WERROR="$werror" >/dev/null
cmake --build "$build" --parallel "${VIVIDODI_JOBS:-$(nproc)}"
