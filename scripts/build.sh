#!/usr/bin/env bash
# Configures and builds into build/ (or $VIVIDODI_BUILD_DIR): everything, or
# only the targets named, e.g.
#   bash scripts/build.sh vividodi
# The program, its tests and the benchmarks share one configuration, so
# building the program alone and then the rest rebuilds nothing twice.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BUILD_DIR:-$root/build}"
# CI=true makes warnings errors, and the folder keeps that setting for
# later builds: switching it back and forth would rebuild everything.
options=()
[ "${CI:-}" = "true" ] && options+=(-DVIVIDODI_WERROR=ON)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$build" --parallel "${VIVIDODI_JOBS:-$(nproc)}" "${targets[@]}"
