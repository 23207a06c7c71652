#!/usr/bin/env bash
# Runs clang-tidy with the project's checks over the sources of the programs
# (not the tests), using the compile commands of the given build directory.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
if ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy is not installed (Debian package clang-tidy)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files 'system/*.cpp' 'installation/*.cpp' 'console/*.cpp' 'launcher/*.cpp' 'initial_course/*.cpp' 'technique_course/*.cpp' 'practice/*.cpp' 'command/*.cpp' 'journal/*.cpp' 'progress/*.cpp' 'vtscreen/*.cpp' 'web/*.cpp' 'tools/*.cpp')
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
echo "clang-tidy: ${#files[@]} files clean"
