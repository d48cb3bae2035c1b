#!/usr/bin/env bash
# Writes the seed corpus of the package-open fuzz target: every fixture of
# tools/make_fixture_package (well-formed and damaged) and the packages that
# tools/make_seed_packages makes with the library. Run after a build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus/fuzz_package_open
mkdir -p "$out"
for name in $(build/tools/make_fixture_package list); do
  build/tools/make_fixture_package "$name" "$out/fixture-$name"
done
build/tools/make_seed_packages "$out"
# The fuzz target takes inputs of up to 64 KiB.
find "$out" -type f -size +64k -delete
ls "$out" | wc -l
