#!/usr/bin/env bash
# Builds the programs and the benchmark in release mode and runs it: each course,
# the curses floor and gtypist (installed from Debian when missing and allowed)
# through the same scripted session. Arguments go to tutor_bench, e.g. --runs 7.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v gtypist >/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing gtypist, the baseline the courses are compared with" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends gtypist >/dev/null ||
      { apt-get update -qq >/dev/null && apt-get install -y -qq --no-install-recommends gtypist >/dev/null; } ||
      echo "gtypist could not be installed: measuring without the baseline" >&2
  else
    echo "gtypist is not installed (sudo apt-get install gtypist): measuring without it" >&2
  fi
fi

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUTOR_TESTS=OFF >/dev/null
cmake --build "$build" --target tutor_bench
# Everything on one CPU: a key that wakes a program on another CPU costs an
# interrupt between processors, dear in a virtual machine and beyond any
# program's reach, and it varied the CPU figures by half from run to run.
# BENCH_CPU picks the CPU; BENCH_CPU=all lets the scheduler spread them.
cpu="${BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')}"
if [ "$cpu" = all ] || ! command -v taskset >/dev/null; then
  exec "$build/bench/tutor_bench" "$@"
fi
exec taskset -c "$cpu" "$build/bench/tutor_bench" "$@"
