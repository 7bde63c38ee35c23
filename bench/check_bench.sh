#!/usr/bin/env bash
# Times `ravkit-cli check --expert` on the largest database against reading
# the same files sequentially, warm cache, and reports the ratio and the
# check's peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target ravkit-cli make-large-db >/dev/null
out=bench/out
db=$out/Large.tvm
[ -d "$db" ] || build/bench/make-large-db "$out" >/dev/null
files=("$db"/*)
runs=${RUNS:-5}

best() {  # best wall time in seconds of $runs runs of "$@"
  local best=
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
    local t=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

cat "${files[@]}" >/dev/null  # warm the cache
check_ns=$(best build/ravkit-cli check --expert "$db")
cat_ns=$(best cat "${files[@]}")
peak_kb=$( { /usr/bin/time -f %M build/ravkit-cli check --expert "$db" 2>&1 >/dev/null || true; } | tail -1)
size=$(du -sb "$db" | cut -f1)
awk -v c="$check_ns" -v r="$cat_ns" -v m="$peak_kb" -v s="$size" 'BEGIN {
  printf "database: %.1f MB in 8 record types\n", s / 1e6
  printf "check --expert: %.3f s   cat: %.3f s   ratio: %.2f\n", c / 1e9, r / 1e9, c / r
  printf "peak memory of the check: %.1f MB\n", m / 1024
}'
