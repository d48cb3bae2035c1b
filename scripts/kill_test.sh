#!/usr/bin/env bash
# The long crash-and-reopen run by hand: kills a storage worker at random
# moments (default 600 times, seed 1) and checks every reopen. Arguments:
# number of kills, seed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
ORLUNE_KILL_TEST_KILLS=${1:-600} ORLUNE_KILL_TEST_SEED=${2:-1} \
    build/tests/storage_tests --gtest_filter='CrashReopen.*'
