#!/usr/bin/env bash
# Checks on a fresh clone of the committed tree what a new user meets first:
# a configure without GoogleTest builds the three programs and says in one line
# that the tests are off, and the build `make run` does builds no test, tool,
# fuzz or benchmark target, only the programs and the command; and the README's
# install commands install a command that runs.
# Usage: scripts/check-first-run.sh   (JOBS=n to set the build's parallelism)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)
jobs=${JOBS:-2}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-first-run: FAIL: $*" >&2; exit 1; }

git clone -q --no-hardlinks "$repo" "$scratch/clone"
cd "$scratch/clone"

# GoogleTest made invisible: the programs are built, and one line says why the tests are not.
cmake -S . -B without-gtest -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >configure.log 2>&1 ||
  { cat configure.log >&2; fail "the configure without GoogleTest failed"; }
[ "$(grep -c 'tests are off' configure.log)" -eq 1 ] ||
  { cat configure.log >&2; fail "the configure does not say in one line that the tests are off"; }
cmake --build without-gtest -j "$jobs" >build.log 2>&1 ||
  { tail -30 build.log >&2; fail "the build without GoogleTest failed"; }
for program in launcher ud6 velta8 typing-tutor; do
  [ -x "without-gtest/run/$program" ] || fail "the build without GoogleTest made no $program"
done
[ -z "$(find without-gtest/tests -type f -executable 2>/dev/null)" ] ||
  fail "tests were built although GoogleTest is off"

# What make run builds (make programs is its build step), with everything else configured.
make programs BUILD=for-run JOBS="$jobs" >run-build.log 2>&1 ||
  { tail -30 run-build.log >&2; fail "make run's build failed"; }
for program in launcher ud6 velta8 typing-tutor; do
  [ -x "for-run/run/$program" ] || fail "make run's build made no $program"
done
# Every file the build wrote, from ninja's log: none of them may belong to the rest.
built=$(awk -F'\t' 'NR > 1 { print $4 }' for-run/.ninja_log)
extra=$(grep -E '(^|/)(tests|bench|tools)/|gtest|fuzz' <<<"$built" || true)
[ -z "$extra" ] || fail "make run's build built more than the programs: $(tr '\n' ' ' <<<"$extra")"
for-run/run/typing-tutor --version >/dev/null || fail "the built command does not answer --version"
# The README's install commands as a user copies them, into a scratch prefix; the
# last of them starts the tutor, so the installed command is asked its version instead.
install_commands=$(awk '/^## Installing/ { section = 1 } section && /^```/ { if (block) exit; block = 1; next }
                        block' README.md)
[ -n "$install_commands" ] || fail "the README has no install commands"
prefix=$scratch/prefix
while IFS= read -r command; do
  command=${command//\~\/.local/$prefix}
  case $command in
    "$prefix/bin/typing-tutor") continue ;;
  esac
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs bash -c "$command" >install.log 2>&1 ||
    { tail -30 install.log >&2; fail "the README's install command failed: $command"; }
done <<<"$install_commands"
[ "$("$prefix/bin/typing-tutor" --version)" = "$(for-run/run/typing-tutor --version)" ] ||
  fail "the command installed as the README says does not answer --version"
for file in lib/typing-tutor/launcher share/typing-tutor/text1.ud share/man/man1/typing-tutor.1.gz; do
  [ -e "$prefix/$file" ] || fail "the install as the README says has no $file"
done
echo "check-first-run: the configure without GoogleTest, make run's build and the README's install are as promised"
