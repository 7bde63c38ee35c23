#!/usr/bin/env bash
# Times reorganise in place and resize (144 -> 16-byte chunks) against
# `cp -r` + `sync` of the same files and prints the ratios.
# BUILD chooses the build folder (default: build), RUNS the number of runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target maintenance-bench make-large-db >/dev/null
out=bench/out
[ -d "$out/Large.tvm" ] || "$build"/bench/make-large-db "$out" >/dev/null
"$build"/bench/maintenance/maintenance-bench "$out/maintenance" "$out/Large.tvm" "${RUNS:-5}"
