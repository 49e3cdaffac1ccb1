#!/usr/bin/env bash
# Builds the benchmark in Release into its own build folder and runs it;
# arguments go to the benchmark (--help lists them), e.g.
#   bash scripts/bench.sh --sizes 1000,5000
#   bash scripts/bench.sh --fcpxml "Day 1.fcpxmld" --log userdata.sql
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIVIDODI_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIVIDODI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${VIVIDODI_JOBS:-$(nproc)}" --target vividodi_bench
# The working folders go on the project's disk rather than a memory-backed
# /tmp, so disk syncs cost what they cost on a real data folder.
mkdir -p "$build/tmp"
TMPDIR="${VIVIDODI_BENCH_TMPDIR:-$build/tmp}" exec "$build/bin/vividodi_bench" "$@"
