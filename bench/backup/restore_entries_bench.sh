#!/usr/bin/env bash
# Whether a full restore's time grows linearly with the number of entries
# of the archive: restores of 1 000 and 10 000 tiny files, time per entry
# of each. BUILD_DIR chooses the build folder (default: build); RUNS the
# number of timed runs (best counts); WORK the folder worked in (default:
# bench/out/restore-entries; on the disk, as a user's database is).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target restore-entries-bench >/dev/null
"$build"/bench/backup/restore-entries-bench "${WORK:-bench/out/restore-entries}" "${RUNS:-3}"
