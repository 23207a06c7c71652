#!/usr/bin/env bash
# Makes sure the Debian packages the build (the programs alone) and the tests
# (everything, the package and its checks too) need are installed:
# installs the missing ones with apt-get when run as root, otherwise names them.
# For the tests it also sets up the browser tests of the web page: Chromium,
# node and npm, and the npm packages of tests/web/browser's lock file (npm ci);
# as another user, their absence only skips those tests.
# Usage: scripts/ensure-deps.sh build|test
set -euo pipefail
cd "$(dirname "$0")/.."

need=(cmake ninja-build g++ libncurses-dev)
if [ "${1:-build}" = test ]; then
  need+=(libgtest-dev libvterm-dev pkg-config tmux clang libclang-rt-14-dev python3
         gettext locales
         dpkg-dev lintian desktop-file-utils libxml2-utils groff-base man-db git
         systemd init-system-helpers)
  # The web server: Boost.Beast and Asio, OpenSSL for its TLS, zlib, and the
  # console font whose glyphs its page draws with; its tests make certificates
  # with the openssl command and run nginx as the reverse proxy before it.
  need+=(libboost1.81-dev libssl-dev zlib1g-dev console-setup-linux openssl nginx-light)
  # The classroom (--class): the teacher's password and the codes hashed with Argon2id.
  need+=(libsodium-dev)
fi

root=false
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  root=true
fi

install() {
  echo "Installing: $*" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null || true
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

missing=()
for pkg in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! $root; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  install "${missing[@]}"
fi

[ "${1:-build}" = test ] || exit 0

# The browser tests. node and npm may come from elsewhere than Debian: the
# commands count, not the packages.
browser=()
command -v chromium >/dev/null || browser+=(chromium)
command -v node >/dev/null || browser+=(nodejs)
command -v npm >/dev/null || browser+=(npm)
if [ ${#browser[@]} -gt 0 ]; then
  if ! $root; then
    echo "The browser tests are skipped without: ${browser[*]} (sudo apt-get install ${browser[*]})" >&2
    exit 0
  fi
  install "${browser[@]}"
fi
# npm ci checks every package against the lock file's hashes; install scripts stay off.
modules=tests/web/browser/node_modules
if ! cmp -s tests/web/browser/package-lock.json "$modules/.lock-installed" && [ -w tests/web/browser ]; then
  echo "Installing the browser tests' npm packages (npm ci)" >&2
  (cd tests/web/browser && npm ci --no-audit --no-fund --ignore-scripts >/dev/null) &&
    cp tests/web/browser/package-lock.json "$modules/.lock-installed"
fi
