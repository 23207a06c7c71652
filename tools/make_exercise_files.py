#!/usr/bin/env python3
"""Builds the technique course's exercise and speed-test files from their sources.

The sources data/exercises/uprN.txt are UTF-8 and keep the Cyrillic small letter
er as it is, so that they read as ordinary Russian. The course files data/uprN.ud
are code page 866 with that letter written as the Latin "p" (the course turns the
typed Cyrillic letter into the Latin one before comparing), one line feed after
every line and nothing else added.

    tools/make_exercise_files.py            rewrite data/upr*.ud
    tools/make_exercise_files.py --out DIR  write the files into DIR instead
    tools/make_exercise_files.py --check    report files that differ, change nothing
"""

import argparse
import pathlib
import re
import sys

REPO = pathlib.Path(__file__).resolve().parent.parent
SOURCE_NAME = re.compile(r"upr([0-9]+)\.txt")
CYRILLIC_SMALL_ER = "\u0440"
LATIN_P = "p"


def convert(text: str, source: pathlib.Path) -> bytes:
    """The course file for one source text."""
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the final line feed of the source, not an empty line
    if LATIN_P in text:
        # A Latin p in a source would silently become an er on the screen.
        sys.exit(f"{source}: holds a Latin p; write the Cyrillic letter er")
    out = bytearray()
    for number, line in enumerate(lines, start=1):
        try:
            out += line.replace(CYRILLIC_SMALL_ER, LATIN_P).encode("cp866")
        except UnicodeEncodeError as error:
            sys.exit(f"{source}:{number}: {line[error.start]!r} is not in code page 866")
        out += b"\n"
    return bytes(out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=pathlib.Path, default=REPO / "data" / "exercises")
    parser.add_argument("--out", type=pathlib.Path, default=REPO / "data")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    sources = sorted(p for p in args.source.iterdir() if SOURCE_NAME.fullmatch(p.name))
    if not sources:
        sys.exit(f"{args.source}: no upr*.txt sources")
    differing = []
    for source in sources:
        target = args.out / (source.stem + ".ud")
        content = convert(source.read_text(encoding="utf-8"), source)
        if args.check:
            if not target.exists() or target.read_bytes() != content:
                differing.append(target)
        else:
            target.write_bytes(content)
    for target in differing:
        print(f"{target}: differs from its source", file=sys.stderr)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
