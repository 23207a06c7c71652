#!/usr/bin/env bash
# The Debian package as a user meets it: made by CPack from this build, its
# control fields, unpacked into a scratch root with dpkg -x, the command run
# from there, the shipped files checked, and lintian with nothing to report.
# Usage: package_test.sh BUILD_DIR VERSION DATA_SOURCE_DIR HARDENED(ON/OFF)
set -euo pipefail
build=$1 version=$2 data_source=$3 hardened=$4
here=$(dirname "$(readlink -f "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack did not make the package"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = typing-tutor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = education ] || fail "Section: $(field Section)"
depends=$(field Depends)
for library in libc6 libtinfo6; do
  grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
description=$(field Description)
[ -n "$(head -1 <<<"$description")" ] || fail "no short description"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"

root=$scratch/root
dpkg -x "$deb" "$root"
command=$root/usr/bin/typing-tutor
[ -x "$command" ] || fail "no command at /usr/bin/typing-tutor"
[ ! -e "$root/usr/games" ] || fail "the package still has /usr/games"
[ "$("$command" --version)" = "typing-tutor $version" ] || fail "--version: $("$command" --version)"
help=$("$command" --help)
for folder in "$root/usr/lib/typing-tutor/" "$root/usr/share/typing-tutor/"; do
  grep -qF "$folder" <<<"$help" || fail "--help does not name $folder"
done
status=0
"$command" --no-such-option 2>"$scratch/err" || status=$?
[ $status -eq 2 ] || fail "an unknown option ended with status $status"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "an unknown option printed: $(cat "$scratch/err")"

for program in launcher ud6 velta8; do
  [ -x "$root/usr/lib/typing-tutor/$program" ] || fail "no program $program"
  if ldd "$root/usr/lib/typing-tutor/$program" | grep -q "not found"; then
    fail "$program needs a library Depends does not bring: $(ldd "$root/usr/lib/typing-tutor/$program")"
  fi
done
# Built hardened, every program shipped is position-independent, has its
# relocations bound at start and then read-only (full RELRO), and calls the
# stack protector's check.
if [ "$hardened" = ON ]; then
  programs=0
  while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    programs=$((programs + 1))
    name=${file#"$root"}
    # (grep reads whole texts: an early exit would kill readelf under pipefail)
    grep -q 'Type:[[:space:]]*DYN' <<<"$(readelf -hW "$file")" ||
      fail "$name is not position-independent"
    grep -q GNU_RELRO <<<"$(readelf -lW "$file")" || fail "$name has no RELRO segment"
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$(readelf -dW "$file")" ||
      fail "$name binds its symbols lazily"
    grep -q __stack_chk_fail <<<"$(readelf --dyn-syms -W "$file")" ||
      fail "$name has no stack protector"
  done < <(find "$root/usr/bin" "$root/usr/lib/typing-tutor" -type f -print0)
  [ $programs -ge 5 ] || fail "expected the command and four programs, found $programs"
fi

for source in "$data_source"/*.ud; do
  cmp -s "$source" "$root/usr/share/typing-tutor/$(basename "$source")" ||
    fail "data file $(basename "$source") is not shipped as it is"
done
for file in usr/share/doc/typing-tutor/copyright usr/share/doc/typing-tutor/changelog.gz \
            usr/share/applications/typing-tutor.desktop usr/share/man/man1/typing-tutor.1.gz; do
  [ -s "$root/$file" ] || fail "no $file"
done
# The Russian messages of the command, built where gettext's msgfmt is.
if command -v msgfmt >/dev/null; then
  [ -s "$root/usr/share/locale/ru/LC_MESSAGES/typing-tutor.mo" ] || fail "no Russian messages"
fi
grep -q '^Terminal=true$' "$root/usr/share/applications/typing-tutor.desktop" ||
  fail "the desktop entry does not open a terminal"
desktop-file-validate "$root/usr/share/applications/typing-tutor.desktop"
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/typing-tutor.desktop")
[ -n "$icon" ] || fail "the desktop entry names no icon"
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ||
  fail "no well-formed icon $icon.svg in the icon theme"
gzip -dc "$root/usr/share/man/man1/typing-tutor.1.gz" >"$scratch/typing-tutor.1"
"$here/check_man_page.sh" "$scratch/typing-tutor.1" >/dev/null
grep -qF "/usr/lib/typing-tutor/" "$scratch/typing-tutor.1" || fail "the manual page names other folders"
grep -q '^\.TH TYPING-TUTOR 1 ' "$scratch/typing-tutor.1" || fail "the manual page is not of section 1"
# The manual's examples run what the package installs: a command line that
# begins with one of ours names a command in /usr/bin, an ExecStart of a
# drop-in a program the package holds.
examples=$(sed -n '/^\.EX$/,/^\.EE$/p' "$scratch/typing-tutor.1" | sed 's/\\-/-/g')
while read -r word _; do
  [[ $word != typing-tutor* ]] || [ -x "$root/usr/bin/$word" ] ||
    fail "the manual's example runs $word, which is no command in /usr/bin"
done <<<"$examples"
while read -r program; do
  [ -x "$root$program" ] || fail "the manual's drop-in starts $program, which the package lacks"
done < <(sed -n 's/^ExecStart=\(\/[^ ]*\).*/\1/p' <<<"$examples")
unit=$root/usr/lib/systemd/system/typing-tutor-web.service
if [ -f "$unit" ]; then
  grep -qx 'Documentation=man:typing-tutor(1)' "$unit" || fail "the unit names another manual page"
  # On 0.0.0.0 the server prints the machine's addresses for the pupils, read
  # with getifaddrs over netlink: a sandbox without it would print 127.0.0.1.
  families=$(sed -n 's/^RestrictAddressFamilies=//p' "$unit")
  for family in AF_INET AF_INET6 AF_UNIX AF_NETLINK; do
    grep -qw "$family" <<<"$families" || fail "the unit's sandbox takes $family away: $families"
  done
  # systemd reads the unit without a word, alone and with each drop-in of the
  # manual's examples, its server the one unpacked here.
  if command -v systemd-analyze >/dev/null; then
    units=$scratch/units
    mkdir -p "$units/typing-tutor-web.service.d"
    sed "s#^ExecStart=/#ExecStart=$root/#" "$unit" >"$units/typing-tutor-web.service"
    verify() {
      local said
      said=$(systemd-analyze verify --man=no "$units/typing-tutor-web.service" 2>&1) &&
        [ -z "$said" ] || fail "systemd-analyze verify, $1: $said"
    }
    verify "the unit"
    gzip -dc "$root/usr/share/man/man1/typing-tutor.1.gz" |
      awk -v out="$units/drop-in" '/^\.EX$/ { on = 1; text = ""; next }
           /^\.EE$/ { if (text ~ /^\[Service\]/) { n++; printf "%s", text > (out n) } on = 0; next }
           on { text = text $0 "\n" }'
    drop_ins=("$units"/drop-in*)
    [ ${#drop_ins[@]} -ge 2 ] && [ -f "${drop_ins[0]}" ] || fail "the manual shows no drop-ins"
    for drop_in in "${drop_ins[@]}"; do
      sed 's/\\-/-/g; s/\\e$/\\/; s#^ExecStart=/#ExecStart='"$root"'/#' "$drop_in" \
        >"$units/typing-tutor-web.service.d/override.conf"
      verify "with the manual's drop-in of --$(grep -m1 -o 'listen [^ ]*' "$drop_in")"
    done
  fi
fi

# lintian finds nothing, down to its pedantic notes. The one override the
# package ships is for the code page 866 data files. The unit comes without a
# System V init script: Debian's policy no longer asks for one, and lintian
# notes it only for information.
overrides=$(grep -v '^#' "$root/usr/share/lintian/overrides/typing-tutor")
[ "$overrides" = 'typing-tutor: national-encoding [usr/share/typing-tutor/*]' ] ||
  fail "lintian overrides other than the code page one: $overrides"
report=$(lintian --info --pedantic --suppress-tags package-supports-alternative-init-but-no-init.d-script \
                 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$report" ] || { printf '%s\n' "$report" >&2; fail "lintian reports the package"; }
echo "package $(basename "$deb"): fine"
