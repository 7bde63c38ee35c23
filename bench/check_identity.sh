#!/usr/bin/env bash
# Compares what `ravkit-cli check` prints with what a baseline build of an
# earlier revision (BASE, default main) prints, byte for byte, on the
# samples, on the damaged databases of the fuzz corpus and on the two
# benchmark databases: every combination of --expert and --all, as JSON and
# readable, standard output, standard error and exit status. A change that
# only makes the check faster must leave all of them alone.
# READABLE=0 compares the JSON reports only (for a revision that changes
# the readable report on purpose). BUILD chooses this tree's build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
base=${BASE:-main}
out=bench/out
work=$out/identity
commit=$(git rev-parse --verify "$base^{commit}")
base_build=$work/base-${commit:0:12}

cmake --build "$build" -j 2 --target ravkit-cli make-large-db make-realistic-db make-check-corpus make-samples >/dev/null
if [ ! -x "$base_build/build/ravkit-cli" ]; then
  echo "building ravkit-cli of $base (${commit:0:12}) in $base_build"
  rm -rf "$base_build"
  mkdir -p "$base_build/src"
  git archive "$commit" | tar -x -C "$base_build/src"
  cmake -S "$base_build/src" -B "$base_build/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVKIT_GUI=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$base_build/build" -j 2 --target ravkit-cli >/dev/null
fi

[ -d "$out/Large.tvm" ] || "$build/bench/make-large-db" "$out" >/dev/null
[ -d "$out/Realistic.tvm" ] || "$build/bench/make-realistic-db" "$out" >/dev/null
# Written once: the kept reports of the baseline name these folders.
[ -d "$work/corpus" ] || "$build/bench/make-check-corpus" "$work/corpus"
[ -d "$work/samples" ] || "$build/samples/make-samples" "$work/samples" >/dev/null

databases=("$work"/samples/*/ "$work"/corpus/*/*/ "$out/Large.tvm" "$out/Realistic.tvm")
formats=(--json)
[ "${READABLE:-1}" = 0 ] || formats+=("")
new=$(mktemp)
trap 'rm -f "$new"' EXIT
compared=0 differ=0
for db in "${databases[@]}"; do
  db=${db%/}
  for flags in "" "--expert" "--all" "--expert --all"; do
    for format in "${formats[@]}"; do
      # shellcheck disable=SC2086
      { "$build/ravkit-cli" check "$db" $flags $format 2>&1; echo "exit $?"; } >"$new" || true
      # The baseline's reports are kept: the same revision prints the same.
      old=$base_build/reports/$(echo "$db $flags $format" | md5sum | cut -c1-16)
      if [ ! -f "$old" ]; then
        mkdir -p "$base_build/reports"
        # shellcheck disable=SC2086
        { "$base_build/build/ravkit-cli" check "$db" $flags $format 2>&1; echo "exit $?"; } >"$old.part" || true
        mv "$old.part" "$old"
      fi
      compared=$((compared + 1))
      if ! cmp -s "$new" "$old"; then
        differ=$((differ + 1))
        echo "DIFFERS: check $db $flags $format"
        diff "$old" "$new" | head -5
      fi
    done
  done
done
echo "$compared reports compared with $base (${commit:0:12}): $differ differ"
[ "$differ" -eq 0 ]
