#!/usr/bin/env bash
# Makes sure the Debian packages the build (the programs alone) and the tests
# (everything, the package and its checks too) need are installed:
# installs the missing ones with apt-get when run as root, otherwise names them.
# Usage: scripts/ensure-deps.sh build|test
set -euo pipefail

need=(cmake ninja-build g++ libncurses-dev)
if [ "${1:-build}" = test ]; then
  need+=(libgtest-dev libvterm-dev pkg-config tmux clang libclang-rt-14-dev python3
         dpkg-dev lintian desktop-file-utils groff-base man-db git)
fi

missing=()
for pkg in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  exit 0
fi

echo "These Debian packages are missing: ${missing[*]}" >&2
echo "Install them with: sudo apt-get install ${missing[*]}" >&2
exit 1
