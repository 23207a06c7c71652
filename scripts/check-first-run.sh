#!/usr/bin/env bash
# Checks on a fresh clone of the committed tree what a new user meets first:
# a configure without GoogleTest builds the three programs and says in one line
# that the tests are off; `make run` builds the programs, the command and (where
# its packages are there) the web server, starts the tutor, and its configure
# says nothing of tests; every optional part (GoogleTest, libvterm, Boost, zlib,
# the console font, Chromium, clang) missing on its own leaves a configure that
# works and names it in one line, and `make run` that builds and starts the
# tutor; the build `make run` does builds no test, tool, fuzz or benchmark
# target; and the README's install commands install a command that runs.
# A part is hidden from the build alone (CMake's and pkg-config's search), never
# removed from the machine: the check runs as any user, root (CI) included.
# Usage: scripts/check-first-run.sh   (JOBS=n to set the build's parallelism)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)
jobs=${JOBS:-2}
scratch=$(mktemp -d)
trap 'tmux -S "$scratch/tmux.socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "check-first-run: FAIL: $*" >&2; exit 1; }
command -v tmux >/dev/null || fail "tmux is needed to start the tutor in a terminal (Debian package tmux)"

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
cmake -S . -B for-run -G Ninja -DTUTOR_TESTS=ON >for-run-configure.log 2>&1 ||
  { cat for-run-configure.log >&2; fail "the configure with everything failed"; }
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

# `make run` in an 80x25 tmux window: the title screen, the menu, its last item
# (exit: the fourth, as the journal is kept) chosen; make must end with status 0.
# $1 is the build directory, the rest are variables for make's environment.
start_tutor() {
  local build=$1
  shift
  local socket=$scratch/tmux.socket status=$scratch/make-run.status
  rm -f "$status"
  env "$@" LANG=C.UTF-8 XDG_STATE_HOME="$scratch/state" \
    tmux -u -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -s first-run \
    "make run BUILD=$build JOBS=$jobs; echo \$? >$status" </dev/null >/dev/null 2>&1 ||
    fail "tmux could not start make run"
  wait_for() {
    for _ in $(seq 600); do
      if [ -n "$2" ] && [ -e "$2" ]; then return 0; fi
      if [ -n "$1" ] && tmux -S "$socket" capture-pane -p -t first-run 2>/dev/null | grep -q "$1"; then
        return 0
      fi
      sleep 0.1
    done
    return 1
  }
  wait_for '╔═╗  ╔═╗' "" || fail "make run ($build) shows no title screen"
  tmux -S "$socket" send-keys -t first-run Space
  wait_for 'ВЫХОД' "" || fail "make run ($build) shows no menu after the title"
  tmux -S "$socket" send-keys -t first-run Down Down Down Enter
  wait_for "" "$status" || fail "the tutor started by make run ($build) did not end at its exit item"
  [ "$(cat "$status")" = 0 ] || fail "make run ($build) ended with status $(cat "$status")"
  # The next start gets a server of its own, with its own environment.
  tmux -S "$socket" kill-server 2>/dev/null || true
}

# The configure make run does, nothing hidden: not a word of tests, and the web
# server built with the rest where its packages are there.
make programs BUILD=run-only JOBS="$jobs" >run-only.log 2>&1 ||
  { tail -30 run-only.log >&2; fail "make run's build failed"; }
if grep -E 'tests are off|libvterm not found|Browser tests|Fuzz targets' run-only.log; then
  fail "make run's configure speaks of tests"
fi
if ! grep -q 'web server.*not built' run-only.log; then
  [ -x run-only/run/typing-tutor-web ] || fail "make run did not build the web server though its packages are there"
fi
start_tutor run-only

# Each optional part hidden on its own: name | CMake options | make's environment
# | the configure line that names it | whether the web server needs it.
pkgconfig=$scratch/pkgconfig-without-vterm
mkdir -p "$pkgconfig"
if command -v pkg-config >/dev/null; then
  IFS=: read -ra pc_dirs <<<"$(pkg-config --variable pc_path pkg-config)"
  for dir in "${pc_dirs[@]}"; do
    for pc in "$dir"/*.pc; do
      [ -e "$pc" ] && [ "${pc##*/}" != vterm.pc ] && ln -sf "$pc" "$pkgconfig/"
    done
  done
fi
parts=(
  "libgtest-dev|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON||tests are off|"
  "libvterm-dev||PKG_CONFIG_LIBDIR=$pkgconfig|libvterm not found|web"
  "libboost1.81-dev|-DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON||web server.*libboost1.81-dev|web"
  "zlib1g-dev|-DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON||web server.*zlib1g-dev|web"
  "console-setup-linux|-DTUTOR_WEB_FONT=$scratch/no-font.psf.gz||web server.*console-setup-linux|web"
  "chromium|-DTUTOR_CHROMIUM=$scratch/no-chromium||Browser tests|"
  "clang|-DCMAKE_CXX_COMPILER=g++||Fuzz targets|"
  "gettext|-DCMAKE_DISABLE_FIND_PACKAGE_Gettext=ON||msgfmt.*not found.*English|"
)
all_options="" all_environment="" web_packages=()
for part in "${parts[@]}"; do
  IFS='|' read -r name options environment line web <<<"$part"
  all_options+=" $options"
  all_environment+=" $environment"
  [ -z "$web" ] || web_packages+=("$name")
  build=without-$name
  # A part only the tests need changes nothing in make run's configure (it has
  # no tests): make run was tried above; the configure with the tests is tried here.
  if [ -n "$web" ]; then
    env $environment make programs BUILD="$build" JOBS="$jobs" CMAKE_FLAGS="$options" >"$build.log" 2>&1 ||
      { tail -30 "$build.log" >&2; fail "make run's build without $name failed"; }
    [ "$(grep -c "web server.*not built.*$name" "$build.log")" -eq 1 ] ||
      { cat "$build.log" >&2; fail "make run's configure does not say in one line that the web server needs $name"; }
    if grep -E 'tests are off|libvterm not found|Browser tests|Fuzz targets' "$build.log"; then
      fail "make run's configure without $name speaks of tests"
    fi
    start_tutor "$build" $environment
    # The command asked for the server it has not got names the package and make run.
    if "$build/run/typing-tutor" web >web.out 2>&1; then
      fail "typing-tutor web without $name succeeded"
    fi
    grep -q "apt-get install.*$name.*make run" web.out ||
      { cat web.out >&2; fail "typing-tutor web without $name does not say how to get it"; }
  fi
  env $environment cmake -S . -B "$build-tests" -G Ninja -DTUTOR_TESTS=ON $options >"$build-tests.log" 2>&1 ||
    { cat "$build-tests.log" >&2; fail "the configure with the tests without $name failed"; }
  [ "$(grep -cE "$line" "$build-tests.log")" -eq 1 ] ||
    { cat "$build-tests.log" >&2; fail "the configure with the tests does not say in one line what is off without $name"; }
done

# Every optional part missing at once.
env $all_environment make programs BUILD=without-all JOBS="$jobs" CMAKE_FLAGS="$all_options" >without-all.log 2>&1 ||
  { tail -30 without-all.log >&2; fail "make run's build without any optional part failed"; }
[ "$(grep -c 'web server.*not built' without-all.log)" -eq 1 ] ||
  { cat without-all.log >&2; fail "make run's configure without any optional part does not name the web server's packages in one line"; }
start_tutor without-all $all_environment
if without-all/run/typing-tutor web >web.out 2>&1; then
  fail "typing-tutor web without any optional part succeeded"
fi
for name in "${web_packages[@]}"; do
  grep -q "apt-get install.*$name" web.out || { cat web.out >&2; fail "typing-tutor web does not name $name"; }
done
env $all_environment cmake -S . -B without-all-tests -G Ninja -DTUTOR_TESTS=ON $all_options >without-all-tests.log 2>&1 ||
  { cat without-all-tests.log >&2; fail "the configure with the tests without any optional part failed"; }
[ "$(grep -c 'tests are off' without-all-tests.log)" -eq 1 ] ||
  { cat without-all-tests.log >&2; fail "the configure without any optional part does not say in one line that the tests are off"; }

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
echo "check-first-run: the configure without GoogleTest, make run with each optional part missing, make run's build and the README's install are as promised"
