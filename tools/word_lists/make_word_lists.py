#!/usr/bin/env python3
"""Builds the practice program's word lists from text and dictionaries Debian ships.

For each alphabet it counts how often every word occurs in the texts (the Russian
fortune cookies and manual pages, the English fortune cookies), keeps the words
written in small letters only (so names and sentence starts of names drop out),
keeps those the hunspell dictionary of the language knows as written in small
letters, drops vulgar words by the lists of two npm packages and the few English
words a review took out, and writes the most frequent words, most frequent first:

    data/words/words1.txt, data/words/words2.txt   readable: a word, a tab and its count per line, UTF-8
    data/words1.ud, data/words2.ud                 the program's: one word per line, code page 866

words1 holds Russian words, words2 Latin-alphabet (English) words. Like the
course files, the Russian list writes the letter yo as ye.

    tools/word_lists/make_word_lists.py          count anew and rewrite all four files
    tools/word_lists/make_word_lists.py --check  the .ud files against their .txt sources only

Counting needs the Debian packages fortunes-ru manpages-ru fortunes hunspell
hunspell-ru hunspell-en-us and node, and the npm packages of this folder's lock
file (npm ci --ignore-scripts here). --check needs none of them.
"""

import argparse
import collections
import gzip
import hashlib
import json
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
DEBIAN_PACKAGES = ["fortunes-ru", "manpages-ru", "fortunes", "hunspell", "hunspell-ru", "hunspell-en-us"]
WORDS_WANTED = 12000
SHORTEST, LONGEST = 2, 14
# Prefixes a vulgar stem may carry in a derived word ("за-", "на-", "вы-"...).
RUSSIAN_PREFIXES = ["", "в", "вз", "вы", "до", "за", "из", "на", "наи", "не", "о", "об", "от", "пере", "по",
                    "под", "пре", "при", "про", "раз", "рас", "с", "съ", "у", "объ", "разъ", "подъ", "взъ"]
# Rude words the npm lists leave out, as stems (with the prefixes above) and as words.
RUSSIAN_EXTRA_STEMS = ["жоп", "говн", "дерьм", "сран", "срать", "ссать", "мудак", "мудил", "шлюх", "пидор", "пидар",
                       "гандон", "дроч", "херн", "сучк", "сучар", "блев"]
RUSSIAN_EXTRA_WORDS = ["сука", "суки", "суке", "суку", "сукой", "сучий", "хер", "хера", "херу", "хером"]
ENGLISH_EXTRA_WORDS = ["crap", "crappy", "damn", "damned", "damnit", "sexy", "piss", "pissed", "bullshit"]
# English words a review of the list took out: the formal words of technical
# documents that the computing fortunes bring in, which turn a drill into a
# manual. Kept as SHA-256 digests of the word, as word filters keep their lists,
# so that the files of the tree do not spell them.
ENGLISH_LEFT_OUT = {
    "d4f02eaafd1a9e9de7d10972ca8e47fa7a985825c3c9c1e249c72683cb3e4f19",
    "7846086ae9fcf5a5712bd796d77a79d09c49f69a3fe123868544c4db10af1dba",
    "83ae2f5a38db4ea1ec02e0210a84469fdc50dafe1b6a08a6d0904027baf6f32e",
    "ac05a7eb3b0e3ce2ba9c6e4a0e3efbcfe676aa1628bc3d9a80458d98eee56965",
}


class Language:
    def __init__(self, name, number, letters, dictionary, texts, vulgar):
        self.name, self.number, self.letters = name, number, letters
        self.dictionary, self.texts, self.vulgar = dictionary, texts, vulgar


def fortune_texts(folder):
    """The fortune cookie files of a folder (not their .dat indexes nor .u8 links)."""
    for path in sorted(pathlib.Path(folder).iterdir()):
        if path.is_file() and not path.is_symlink() and path.suffix not in (".dat", ".u8"):
            yield path.read_text(encoding="utf-8", errors="replace")


def manual_texts(folder):
    for path in sorted(pathlib.Path(folder).rglob("*.gz")):
        if path.is_file():
            yield gzip.decompress(path.read_bytes()).decode("utf-8", errors="replace")


def count_words(language):
    """Occurrences of every word written in small letters, yo counted as ye."""
    token = re.compile(f"[{language.letters}{language.letters.upper()}]+")
    counts = collections.Counter()
    for text in language.texts():
        for word in token.findall(text):
            if word == word.lower() and SHORTEST <= len(word) <= LONGEST:
                counts[word] += 1
    return counts


def known_words(words, dictionary):
    """The words hunspell's dictionary accepts as they are written."""
    result = subprocess.run(["hunspell", "-d", dictionary, "-i", "utf-8", "-G"], input="\n".join(words) + "\n",
                            capture_output=True, text=True, check=True)
    return set(result.stdout.split())


def npm_list(expression):
    """A word list exported by an npm package of this folder, through node."""
    script = f"console.log(JSON.stringify({expression}))"
    out = subprocess.run(["node", "-e", script], cwd=HERE, capture_output=True, text=True, check=True).stdout
    return [w.lower() for w in json.loads(out)]


def russian_vulgar():
    """Every form of the listed words, and every word made of a listed stem with a prefix."""
    entries = json.loads(subprocess.run(
        ["node", "-e", "console.log(JSON.stringify(require('russian-bad-words').words))"],
        cwd=HERE, capture_output=True, text=True, check=True).stdout)
    forms, stems = set(RUSSIAN_EXTRA_WORDS), set(RUSSIAN_EXTRA_STEMS)
    for entry in entries:
        values = [v.lower().replace("ё", "е") for k, v in entry.items() if k != "type"]
        forms.update(values)
        stem = values[0]
        for value in values[1:]:
            while not value.startswith(stem):
                stem = stem[:-1]
        if len(stem) >= 3:
            stems.add(stem)

    def vulgar(word):
        return word in forms or any(word.startswith(p + s) for s in stems for p in RUSSIAN_PREFIXES)
    return vulgar


def english_vulgar():
    """The vulgar words, and those the review left out."""
    forms = set(npm_list("require('badwords-list').array")) | set(ENGLISH_EXTRA_WORDS)
    return lambda word: word in forms or hashlib.sha256(word.encode()).hexdigest() in ENGLISH_LEFT_OUT


def choose(language):
    counts = count_words(language)
    known = known_words(sorted(counts), language.dictionary)
    vulgar = language.vulgar()
    merged = collections.Counter()
    for word, count in counts.items():
        if word in known:
            plain = word.replace("ё", "е")
            if not vulgar(plain):
                merged[plain] += count
    ranked = sorted(merged.items(), key=lambda item: (-item[1], item[0]))
    return ranked[:WORDS_WANTED]


def source_path(language):
    return REPO / "data" / "words" / f"words{language.number}.txt"


def target_path(language):
    return REPO / "data" / f"words{language.number}.ud"


def laid_out(source_text):
    """The program's file for one readable list: the words alone, in code page 866."""
    words = [line.split()[0] for line in source_text.splitlines() if line.strip()]
    return ("\n".join(words) + "\n").encode("cp866")


LANGUAGES = [
    Language("Russian", 1, "а-яё", "/usr/share/hunspell/ru_RU",
             lambda: [*fortune_texts("/usr/share/games/fortunes/ru"), *manual_texts("/usr/share/man/ru")],
             russian_vulgar),
    Language("English", 2, "a-z", "/usr/share/hunspell/en_US",
             lambda: fortune_texts("/usr/share/games/fortunes"), english_vulgar),
]


def check():
    differing = [str(target_path(l)) for l in LANGUAGES
                 if not target_path(l).exists()
                 or target_path(l).read_bytes() != laid_out(source_path(l).read_text(encoding="utf-8"))]
    for path in differing:
        print(f"{path}: differs from its source", file=sys.stderr)
    return 1 if differing else 0


def missing_tools():
    missing = []
    for package in DEBIAN_PACKAGES:
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
        if "install ok installed" not in status.stdout:
            missing.append(package)
    if missing:
        sys.exit(f"These Debian packages are missing: {' '.join(missing)}\n"
                 f"Install them with: sudo apt-get install {' '.join(missing)}")
    if not (HERE / "node_modules").is_dir():
        sys.exit(f"The npm packages are missing: run npm ci --ignore-scripts in {HERE}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    if parser.parse_args().check:
        return check()
    missing_tools()
    for language in LANGUAGES:
        ranked = choose(language)
        if len(ranked) < 10000:
            sys.exit(f"{language.name}: only {len(ranked)} words")
        source = "".join(f"{word}\t{count}\n" for word, count in ranked)
        source_path(language).parent.mkdir(exist_ok=True)
        source_path(language).write_text(source, encoding="utf-8")
        target_path(language).write_bytes(laid_out(source))
        print(f"{language.name}: {len(ranked)} words, the rarest seen {ranked[-1][1]} times")
    return 0


if __name__ == "__main__":
    sys.exit(main())
