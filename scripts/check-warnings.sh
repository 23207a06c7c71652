#!/usr/bin/env bash
# Builds everything with warnings as errors in every build type with gcc and
# with clang, each in its own build directory: no build may warn.
# Usage: scripts/check-warnings.sh [build directory prefix, default build-warnings]
#        (JOBS=n sets the parallelism)
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-build-warnings}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
for compiler in g++ clang++; do
  for type in Debug Release RelWithDebInfo; do
    build=$prefix-$compiler-$type
    echo "check-warnings: $compiler $type" >&2
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=$compiler -DCMAKE_BUILD_TYPE=$type \
      -DTUTOR_WERROR=ON >/dev/null
    cmake --build "$build" -j "$jobs" >"$build/warnings.log" 2>&1 ||
      { grep -E -A8 'error|warning' "$build/warnings.log" | head -60 >&2; exit 1; }
  done
done
echo "check-warnings: gcc and clang build without a warning in Debug, Release and RelWithDebInfo"
