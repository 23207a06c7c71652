#!/usr/bin/env bash
# `cmake --build BUILD --target package` builds what the package holds and
# nothing else: the package target waits for no other target, cpack is told
# to build package_contents first, and that target builds the programs, the
# command, the web server and the changelog, but no test, benchmark or tool,
# which the whole build holds.
# Usage: package_target_test.sh BUILD_DIR GENERATOR
set -euo pipefail
build=$1 generator=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$generator" = Ninja ] || { echo "SKIP: the check reads the build plan of Ninja"; exit 77; }

# The inputs of a ninja target, one a line.
inputs_of() { ninja -C "$build" -t query "$1" | sed -n '/^  input:/,/^  outputs:/s/^    //p'; }
# The package target's one input is its own command, which runs cpack and
# waits for nothing.
[ "$(inputs_of package)" = "CMakeFiles/package.util" ] || fail "package waits for: $(inputs_of package)"
[ -z "$(inputs_of CMakeFiles/package.util)" ] ||
  fail "cpack's command waits for: $(inputs_of CMakeFiles/package.util)"
grep -qE '^set\(CPACK_INSTALL_COMMANDS ".* --build .* --target package_contents"\)' "$build/CPackConfig.cmake" ||
  fail "cpack does not build package_contents first"

# Every step that builds package_contents from nothing, by what it makes.
made() { ninja -C "$build" -t commands "$1" | grep -oE -- ' -o [^ ]+' | sed 's/^ -o //'; }
planned=$(made package_contents)
wanted=(run/launcher run/ud6 run/velta8 run/typing-tutor)
grep -q '^build run/typing-tutor-web:' "$build/build.ninja" && wanted+=(run/typing-tutor-web)
for program in "${wanted[@]}"; do
  grep -qx "$program" <<<"$planned" || fail "package_contents does not build $program"
done
grep -q 'gzip .*changelog' <<<"$(ninja -C "$build" -t commands package_contents)" ||
  fail "package_contents does not make the changelog"
extra=$(grep -E '^(tests|bench|tools|fuzz)/' <<<"$planned" || true)
[ -z "$extra" ] || fail "package_contents builds more than the package holds: $(head -5 <<<"$extra")"
grep -qE '^(tests|bench)/' <<<"$(made all)" || fail "the whole build holds no tests: the check proves nothing"
echo "package_contents builds $(wc -l <<<"$planned") files, none of a test, benchmark or tool"
