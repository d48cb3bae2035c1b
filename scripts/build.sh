#!/usr/bin/env bash
# Configures and builds Orlune into build/ (the build tree is the program folder).
#   build.sh                everything, tests and benchmarks too, after
#                           installing what scripts/setup.sh test lists
#   build.sh TARGET...      only those targets and what they need, after
#                           installing what scripts/setup.sh run lists
# ORLUNE_WERROR=ON in the environment turns the project's warnings into
# errors; CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: all
# processors); ORLUNE_LINE_TABLES=1 builds with line tables only.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then bash scripts/setup.sh run; else bash scripts/setup.sh test; fi
# ORLUNE_LINE_TABLES=1 keeps only line tables as debugging information (what
# a stack trace needs): CI's build compiles a fifth faster so.
debug_info=()
if [ "${ORLUNE_LINE_TABLES:-0}" = 1 ]; then
  debug_info=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLUNE_WERROR="${ORLUNE_WERROR:-OFF}" "${debug_info[@]}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
