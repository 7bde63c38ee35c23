#!/usr/bin/env bash
# Times reorganise in place (on the largest database with records all
# alike, and on the one shaped like family data) and resize (144 -> 16-byte
# chunks) against `cp -r` + `sync` of the same files and prints the ratios.
# BUILD chooses the build folder (default: build), RUNS the number of runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target maintenance-bench make-large-db make-realistic-db >/dev/null
out=bench/out
[ -d "$out/Large.tvm" ] || "$build"/bench/make-large-db "$out" >/dev/null
[ -d "$out/Realistic.tvm" ] || "$build"/bench/make-realistic-db "$out" >/dev/null
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build"/bench/maintenance/maintenance-bench "$out/maintenance" "${RUNS:-5}" "$out/Large.tvm" "$out/Realistic.tvm"
