#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build directory and runs them:
# every saved regression input once, then each fuzzer for a bounded time.
# Usage: scripts/run-fuzzers.sh [seconds per fuzzer, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUTOR_HARDENING=OFF -DTUTOR_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target fuzzers
ctest --test-dir "$build" -L fuzz --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
