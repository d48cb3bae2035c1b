#!/usr/bin/env bash
# Builds Orlune with its tests and benchmarks and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure --no-tests=error -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
