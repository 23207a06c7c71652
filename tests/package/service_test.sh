#!/usr/bin/env bash
# The web server's unit and the package's maintainer scripts, as dpkg runs
# them: the package installed into a scratch root (dpkg --root, the scripts
# run with DPKG_ROOT as dpkg hands it to them), the unit enabled there with
# systemctl --root as an administrator would, then upgraded, removed,
# installed again and purged; and the scripts' calls of systemd, run with
# stand-ins for systemctl, deb-systemd-invoke and deb-systemd-helper where
# systemd runs.
# Usage: service_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "dpkg installs into a root only as root"
for tool in systemctl deb-systemd-helper; do
  command -v $tool >/dev/null || skip "no $tool (packages systemd, init-system-helpers)"
done

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack did not make the package"; }
deb=$(echo "$scratch"/out/*.deb)
[ -f "$deb" ] || fail "no package made"
grep -q 'usr/lib/systemd/system/typing-tutor-web.service$' <<<"$(dpkg-deb -c "$deb")" ||
  skip "this build has no web server, so the package has no unit"

root=$scratch/root
mkdir -p "$root"/var/lib/dpkg/{info,updates,triggers}
touch "$root"/var/lib/dpkg/{status,available}
# The libraries the programs need are not in the scratch root's database.
in_root() {
  dpkg --root="$root" --force-script-chrootless --force-depends --log="$scratch/dpkg.log" "$@" \
    >>"$scratch/dpkg.out" 2>&1 || { cat "$scratch/dpkg.out" >&2; fail "dpkg $*"; }
}
link=$root/etc/systemd/system/multi-user.target.wants/typing-tutor-web.service
unit=$root/usr/lib/systemd/system/typing-tutor-web.service

in_root -i "$deb"
[ -f "$unit" ] || fail "no unit installed"
[ ! -e "$link" ] && [ ! -L "$link" ] || fail "the unit is enabled by the install itself"
systemctl --root="$root" --quiet is-enabled typing-tutor-web.service 2>/dev/null &&
  fail "systemctl finds the unit enabled after the install"

systemctl --root="$root" --quiet enable typing-tutor-web.service 2>/dev/null
[ -L "$link" ] || fail "systemctl --root made no enable link"
in_root -i "$deb"
[ -L "$link" ] || fail "an upgrade dropped the administrator's enable"
in_root -r typing-tutor
[ ! -e "$unit" ] || fail "the unit is left after a remove"
[ -L "$link" ] || fail "a remove forgot that the unit was enabled"
in_root -i "$deb"
[ -L "$link" ] || fail "installed again after a remove, the unit is no longer enabled"
systemctl --root="$root" --quiet is-enabled typing-tutor-web.service ||
  fail "systemctl does not find the unit enabled"
in_root -P typing-tutor
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after the purge: $left"
[ ! -L "$link" ] || fail "the enable link is left after the purge"
status=$(dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' typing-tutor 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "pn " ] || fail "dpkg still knows the package: '$status'"

# The scripts' calls of systemd, with stand-ins that only write down how they
# were called. Where systemd does not run here, a private /run of a mount
# namespace of our own says it does.
scripts=$scratch/scripts
dpkg-deb -e "$deb" "$scripts"
mkdir -p "$scratch/bin"
for tool in systemctl deb-systemd-invoke deb-systemd-helper; do
  printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n[ "$1" != --quiet ]\n' $tool >"$scratch/bin/$tool"
  chmod +x "$scratch/bin/$tool"
done
calls() {  # SCRIPT ARGUMENTS...: the calls of systemd it makes, one a line
  : >"$scratch/calls"
  local run="mkdir -p /run/systemd/system && \"\$@\""
  if [ ! -d /run/systemd/system ]; then
    run="mount -t tmpfs tutor-test /run && $run"
  fi
  CALLS=$scratch/calls PATH=$scratch/bin:$PATH unshare --mount sh -c "$run" sh "$@" ||
    fail "$* failed"
  grep -v '^deb-systemd-helper' "$scratch/calls" || true
}
unshare --mount true 2>/dev/null || { echo "SKIP: no mount namespace for the scripts' systemd calls"; exit 77; }
unit_name=typing-tutor-web.service
while IFS='|' read -r script arguments expected; do
  read -ra words <<<"$arguments"
  got=$(calls "$scripts/$script" "${words[@]}" | paste -sd ';' -)
  [ "$got" = "$expected" ] || fail "$script $arguments called '$got', not '$expected'"
done <<EOF
postinst|configure|systemctl --system daemon-reload
postinst|configure 0.9.0|systemctl --system daemon-reload;deb-systemd-invoke restart $unit_name
prerm|remove|deb-systemd-invoke stop $unit_name
prerm|upgrade 1.1.0|
postrm|remove|systemctl --system daemon-reload
EOF
# Under DPKG_ROOT systemd is never called: it runs the host, not that root.
got=$(DPKG_ROOT=$scratch/elsewhere calls "$scripts/postinst" configure 0.9.0)
[ -z "$got" ] || fail "under DPKG_ROOT the postinst called: $got"
got=$(DPKG_ROOT=$scratch/elsewhere calls "$scripts/prerm" remove)
[ -z "$got" ] || fail "under DPKG_ROOT the prerm called: $got"
echo "the unit's enable state kept over upgrade and remove, gone with the purge; systemd told and the server stopped"
