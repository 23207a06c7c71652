#!/usr/bin/env bash
# `typing-tutor web --help` and the manual page list the same server options:
# the options of the help's usage and list are those the manual's WEB SERVER
# section describes, and those its synopsis shows; -h, where the manual names
# it, prints the same help.
# Usage: web_options_test.sh COMMAND MANUAL_PAGE
set -euo pipefail
command=$1 page=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

help=$("$command" web --help) || fail "typing-tutor web --help failed"
options_in() { grep -oE -- '(^|[[ ,])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u; }
from_help=$( (options_in <<<"$help"; echo --help) | sort -u)

text=$(MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
# The tags of the Options list under WEB SERVER: lines of the tag indent
# that begin with a dash, each tag one or more options split by ", ".
section=$(sed -n '/^WEB SERVER$/,/^[A-Z]/p' <<<"$text" | sed -n '/^   Options$/,/^   [A-Z]/p')
[ -n "$section" ] || fail "the manual has no Options under WEB SERVER"
tags=$(grep -E '^       -' <<<"$section" | sed 's/^ *//')
from_manual=$(sed -E 's/ [a-z:]+$//; s/ [a-z]+:[a-z]+$//' <<<"$tags" | tr ',' '\n' | sed 's/^ *//; s/ .*//' |
              grep -E '^--' | sort -u)
from_synopsis=$( (sed -n '/^SYNOPSIS$/,/^[A-Z]/p' <<<"$text" | grep -E '^ +typing-tutor web' | options_in;
                  echo --help) | sort -u)

[ "$from_help" = "$from_manual" ] || fail "web --help lists $(tr '\n' ' ' <<<"$from_help")but the manual describes $(tr '\n' ' ' <<<"$from_manual")"
[ "$from_help" = "$from_synopsis" ] || fail "web --help lists $(tr '\n' ' ' <<<"$from_help")but the synopsis shows $(tr '\n' ' ' <<<"$from_synopsis")"
if grep -qE '(^|, )-h(,|$)' <<<"$tags"; then
  [ "$("$command" web -h)" = "$help" ] || fail "web -h does not print the help"
fi
echo "web --help and the manual agree on: $(tr '\n' ' ' <<<"$from_help")"
