#!/usr/bin/env bash
# Builds the storage library and its tests with ThreadSanitizer and runs the
# storage tests that use the library from more than one thread (or, given a
# gtest filter as the first argument, those tests). Any reported race fails
# the run.
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-'StorageFaults.*:FolderEntry.*:FileEntry.*'}
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan -DORLUNE_BUILD_APP=OFF -DORLUNE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
      -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target storage_tests dvk make_fixture_package
echo "== storage tests under ThreadSanitizer: $filter"
TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1" \
    build-tsan/tests/storage_tests --gtest_filter="$filter"
