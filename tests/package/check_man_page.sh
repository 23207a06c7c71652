#!/usr/bin/env bash
# Formats a manual page with groff (all warnings on) and with man, as a reader's
# man shows it; any warning from either fails.
# Usage: check_man_page.sh PAGE
set -euo pipefail
page=$1
[ -s "$page" ] || { echo "no manual page at $page" >&2; exit 1; }
warnings=$( { groff -k -ww -b -z -man -Tutf8 "$page"; } 2>&1 )
warnings+=$'\n'$( { MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null; } 2>&1 )
warnings=$(grep -v "^$" <<<"$warnings" || true)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings" >&2
  exit 1
fi
# The sections a reader looks for are there.
text=$(MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES; do
  grep -q "^$section\$" <<<"$text" || { echo "the page has no $section section" >&2; exit 1; }
done
echo "$page: no warnings"
