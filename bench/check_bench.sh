#!/usr/bin/env bash
# Times `ravkit-cli check` on two databases of the largest size the format
# allows, warm cache, each command side by side with its reference in one
# run, and prints the ratios and the peak memory:
#   Large.tvm      records all alike, no lost copies (make-large-db)
#   Realistic.tvm  records shaped like family data, 640 lost copies per
#                  record type (make-realistic-db)
# The plain and the Advanced check run against reading the same files with
# cat; the full listings (--expert --all, as JSON and readable) are timed
# on their own, their output thrown away. Wall times suffer when the
# machine is busy, so the processor time is printed as well, and the load
# average at the start. BUILD chooses the build folder, RUNS the runs
# (best counts).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
tools/setup
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target ravkit-cli make-large-db make-realistic-db >/dev/null
out=bench/out
[ -d "$out/Large.tvm" ] || "$build/bench/make-large-db" "$out" >/dev/null
[ -d "$out/Realistic.tvm" ] || "$build/bench/make-realistic-db" "$out" >/dev/null
cli=$build/ravkit-cli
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
    if [ -z "$peak" ] || [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  echo "$best_wall $best_cpu $peak"
}

# One line: the command against its reference (or alone), ratio, peak.
line() {
  awk -v what="$1" -v w="$2" -v c="$3" -v m="$4" -v rw="${5:-}" -v rc="${6:-}" -v must="$7" 'BEGIN {
    if (rw != "") printf "  %-28s %6.3f s (cpu %5.2f)   cat %6.3f s (cpu %5.2f)   ratio %5.2f   peak %5.1f MB   must %s\n", what, w, c, rw, rc, (rw > 0 ? w / rw : 0), m / 1024, must
    else printf "  %-28s %6.3f s (cpu %5.2f)   peak %5.1f MB   must %s\n", what, w, c, m / 1024, must
  }'
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in Large Realistic; do
  db=$out/$name.tvm
  files=("$db"/*)
  cat "${files[@]}" >/dev/null  # warm the cache
  read -r cat_wall cat_cpu _ <<<"$(best cat "${files[@]}")"
  read -r plain_wall plain_cpu plain_kb <<<"$(best "$cli" check "$db")"
  read -r expert_wall expert_cpu expert_kb <<<"$(best "$cli" check --expert "$db")"
  read -r cat2_wall cat2_cpu _ <<<"$(best cat "${files[@]}")"
  # The reference is timed before and after the checks; the faster counts.
  if awk -v a="$cat2_wall" -v b="$cat_wall" 'BEGIN { exit !(a < b) }'; then cat_wall=$cat2_wall cat_cpu=$cat2_cpu; fi
  read -r json_wall json_cpu json_kb <<<"$(best "$cli" check --expert --all --json "$db")"
  read -r text_wall text_cpu text_kb <<<"$(best "$cli" check --expert --all "$db")"
  json_bytes=$("$cli" check --expert --all --json "$db" 2>/dev/null | wc -c || true)
  text_bytes=$("$cli" check --expert --all "$db" 2>/dev/null | wc -c || true)
  rows=$("$cli" check --expert --all --json "$db" 2>/dev/null | grep -c '"caption"' || true)
  awk -v n="$name" -v s="$(du -sb "$db" | cut -f1)" -v r="$rows" -v j="$json_bytes" -v t="$text_bytes" 'BEGIN {
    printf "%s.tvm: %.1f MB in 8 record types; --all lists %d rows (JSON %.1f MB, readable %.1f MB)\n", n, s / 1e6, r, j / 1e6, t / 1e6
  }'
  line "check" "$plain_wall" "$plain_cpu" "$plain_kb" "$cat_wall" "$cat_cpu" "ratio 1.5"
  line "check --expert" "$expert_wall" "$expert_cpu" "$expert_kb" "$cat_wall" "$cat_cpu" "ratio 2.5"
  line "check --expert --all --json" "$json_wall" "$json_cpu" "$json_kb" "" "" "0.6 s"
  line "check --expert --all" "$text_wall" "$text_cpu" "$text_kb" "" "" "0.5 s"
done
echo "peak memory: must stay below 64 MB"
