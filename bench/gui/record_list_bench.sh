#!/usr/bin/env bash
# Times "All Records" on the first record-type sheet of both benchmark
# databases (Expert mode, offscreen). BUILD chooses the build folder, RUNS
# the number of runs (best counts).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
cmake --build "$build" -j 2 --target record-list-bench make-large-db make-realistic-db >/dev/null
out=bench/out
[ -d "$out/Large.tvm" ] || "$build"/bench/make-large-db "$out" >/dev/null
[ -d "$out/Realistic.tvm" ] || "$build"/bench/make-realistic-db "$out" >/dev/null
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for db in Large Realistic; do
  QT_QPA_PLATFORM=offscreen "$build"/bench/gui/record-list-bench "$out/$db.tvm" "${RUNS:-5}"
done
