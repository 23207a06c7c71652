#!/usr/bin/env bash
# The message catalogues follow the sources: every message of the command and the
# server is in po/typing-tutor.pot and translated, neither fuzzy nor stale, in each
# po/LANG.po, and the "{}" of each message are in its translation too.
# Usage: catalogue_test.sh SOURCE_DIR XGETTEXT SOURCES...
set -euo pipefail
source_dir=$1
xgettext=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$source_dir"
"$xgettext" --from-code=UTF-8 --language=C++ --keyword=N_ --keyword=translated \
  -o "$scratch/fresh.pot" "$@"
msgids() { msgcat --no-location --no-wrap --sort-output "$1" | grep -v '^#'; }
# The template in the repository holds what the sources say (make it again with
# `cmake --build build --target pot`).
msgcmp --use-untranslated po/typing-tutor.pot "$scratch/fresh.pot" ||
  fail "po/typing-tutor.pot lacks messages of the sources"
msgcmp --use-untranslated "$scratch/fresh.pot" po/typing-tutor.pot ||
  fail "po/typing-tutor.pot holds messages the sources no longer have"
for po in po/*.po; do
  msgcmp "$po" "$scratch/fresh.pot" || fail "$po lacks translations of messages above"
  stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1)
  case $stats in
    *fuzzy* | *untranslated*) fail "$po: $stats" ;;
  esac
  msgattrib --only-obsolete "$po" | grep -q '^#~' && fail "$po keeps obsolete messages"
  # Each message's placeholders, counted, in its translation.
  python3 - "$po" <<'PY' || fail "$po: a translation lost or added a {}"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
bad = 0
for block in text.split("\n\n"):
    parts = re.split(r'^msgstr ', block, flags=re.M)
    if len(parts) != 2:
        continue
    msgid = "".join(re.findall(r'"(.*)"', parts[0]))
    msgstr = "".join(re.findall(r'"(.*)"', parts[1]))
    if msgid and msgid.count("{}") != msgstr.count("{}"):
        print("placeholders differ:", msgid, file=sys.stderr)
        bad += 1
sys.exit(1 if bad else 0)
PY
done
echo "catalogues follow the sources"
