#!/usr/bin/env bash
# Back-up against `zip -r -6` and full restore against `unzip`, on the
# largest database, in one run. BUILD_DIR chooses the build folder
# (default: build); RUNS the number of timed runs (best counts).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target backup-bench make-large-db >/dev/null
out=bench/out
db=$out/Large.tvm
[ -d "$db" ] || "$build"/bench/make-large-db "$out" >/dev/null
"$build"/bench/backup/backup-bench "$db" "$out/backup-work" "${RUNS:-5}"
