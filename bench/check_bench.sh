#!/usr/bin/env bash
# Times `ravkit-cli check --expert` on the largest database against reading
# the same files sequentially with cat, warm cache, side by side in one run,
# and reports the ratio and the check's peak memory. Wall times suffer when
# the machine is busy, so the processor time of both is printed as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
tools/setup
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target ravkit-cli make-large-db >/dev/null
out=bench/out
db=$out/Large.tvm
[ -d "$db" ] || "$build/bench/make-large-db" "$out" >/dev/null
files=("$db"/*)
runs=${RUNS:-11}
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT

# Best of $runs runs of "$@": wall seconds (timed by the shell itself, so
# that only the command's own start counts), processor seconds, peak kB.
best() {
  local best_wall= best_cpu= peak=
  for _ in $(seq "$runs"); do
    local start end wall cpu
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    /usr/bin/time -o "$timing" -f "%U %S %M" "$@" >/dev/null 2>&1 || true
    read -r user sys kb < <(tail -1 "$timing")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
    peak=$kb
  done
  echo "$best_wall $best_cpu $peak"
}

cat "${files[@]}" >/dev/null  # warm the cache
read -r check_wall check_cpu check_kb <<<"$(best "$build/ravkit-cli" check --expert "$db")"
read -r cat_wall cat_cpu _ <<<"$(best cat "${files[@]}")"
size=$(du -sb "$db" | cut -f1)
awk -v cw="$check_wall" -v cc="$check_cpu" -v rw="$cat_wall" -v rc="$cat_cpu" -v m="$check_kb" -v s="$size" 'BEGIN {
  printf "database: %.1f MB in 8 record types\n", s / 1e6
  printf "wall:      check --expert %.3f s   cat %.3f s   ratio %.2f\n", cw, rw, (rw > 0 ? cw / rw : 0)
  printf "processor: check --expert %.2f s   cat %.2f s\n", cc, rc
  printf "peak memory of the check: %.1f MB\n", m / 1024
}'
