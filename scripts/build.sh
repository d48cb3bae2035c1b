#!/usr/bin/env bash
# Configures and builds Orlune into build/ (the build tree is the program folder).
#   build.sh                everything, tests and benchmarks too, after
#                           installing what scripts/setup.sh test lists
#   build.sh TARGET...      only those targets and what they need, after
#                           installing what scripts/setup.sh run lists
# ORLUNE_WERROR=ON in the environment turns the project's warnings into
# errors; CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: all
# processors).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then bash scripts/setup.sh run; else bash scripts/setup.sh test; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLUNE_WERROR="${ORLUNE_WERROR:-OFF}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
