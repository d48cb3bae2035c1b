#!/usr/bin/env bash
# Configures and builds Orlune into build/ (the build tree is the program folder).
# ORLUNE_WERROR=ON in the environment turns the project's warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLUNE_WERROR="${ORLUNE_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
