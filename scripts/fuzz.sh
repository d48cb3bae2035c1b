#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds
# (default 60), all at once. Any crash, hang or leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# The code under test gets coverage and sanitizers too, not only the targets.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DORLUNE_FUZZ=ON -DORLUNE_BUILD_BENCH=OFF \
      -DORLUNE_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DORLUNE_WERROR="${ORLUNE_WERROR:-OFF}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
names=()
for src in fuzz/*.cpp; do names+=("$(basename "$src" .cpp)"); done
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
cmake --build build-fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${names[@]}"
shopt -s nullglob
targets=()
for n in "${names[@]}"; do targets+=("build-fuzz/fuzz/$n"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
pids=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== fuzzing $name for ${seconds}s"
  QT_QPA_PLATFORM=offscreen "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$work" >"build-fuzz/$name.log" 2>&1 &
  pids+=("$!:$name")
done
status=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then echo "fuzz $name: ok"; else echo "fuzz $name: FAILED"; tail -40 "build-fuzz/$name.log"; status=1; fi
done
exit $status
