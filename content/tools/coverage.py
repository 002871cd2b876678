#!/usr/bin/python3
"""Coverage of the 55 languages: what each one has of its own and what falls back to English.

For every language: the screen texts translated, the words of its own, their recordings in the
pack, the spoken prompts in its own voice, the praise and correction set, the voice that speaks
it, and whether the pack's fonts draw every character of its words (with the face that does).

    coverage.py [--pack DIR] [--markdown]     the table (plain text, or Markdown)
    coverage.py --readme FILE                 writes the Markdown table into FILE between the lines
                                              "<!-- coverage -->" and "<!-- /coverage -->"
    coverage.py --check [--pack DIR]          the rules every word list keeps; exit 1 on a breach

The rules of --check: each type holds its count with every line filled; one word a line of at
most 9 letters (3 Han characters), without spaces, hyphens, apostrophes, dots or digits; every
text unique across the six types (compared case-blind); no two words of a type that differ only by
accents; every prompt named as the manifest names it; only known praise keys; and every word of a
recorded language read by its voice with that language's own rules (an espeak-ng voice that
switches to another language to read a word would say "Chinese letter" or spell it)."""

import argparse
import os
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sources  # noqa: E402

REPO = os.path.dirname(sources.CONTENT_DIR)
DEFAULT_PACK = os.path.join(REPO, "build", "resources")
WORD_FONT = "Lumirrow Words"
FORBIDDEN = set(" \t-‐‑‒–—'’‘ʼ`´.,;:!?\"/\\()[]{}0123456789")
MAX_LETTERS = 9
MAX_HAN = 3

# What is known of a voice's quality that the numbers do not show (heard and checked by hand; no
# clearer voice for these languages is packaged in Debian).
VOICE_NOTES = {
    "he": "espeak-ng reads unvocalised Hebrew as bare consonants (כלב as \"Xlv\"), and vowel points as their names",
    "th": "espeak-ng misreads many Thai vowels and tone marks (บ้าน, พ่อ)",
    "ad": "no voice: English texts and recordings",
}


def is_han(ch):
    return unicodedata.name(ch, "").startswith("CJK UNIFIED IDEOGRAPH")


def letters(word):
    """Letters as a child sees them: combining marks (vowel signs, points, accents) do not count."""
    return [c for c in word if not unicodedata.category(c).startswith("M")]


def without_accents(word):
    """The word without the accents of Latin, Greek and Cyrillic letters (the combining marks
    U+0300..U+036F once decomposed); vowel signs of other scripts are letters and stay."""
    return "".join(c for c in unicodedata.normalize("NFD", word) if not 0x300 <= ord(c) <= 0x36F)


def word_problems(code, lists):
    """The rule breaches of one language's word lists, as lines of text."""
    out = []
    seen = {}
    for t, (words, count) in enumerate(zip(lists, sources.WORD_COUNTS)):
        name = f"{code} type {t + 1}"
        if len(words) != count:
            out.append(f"{name}: {len(words)} words, the type holds {count}")
        bare = {}
        for i, w in enumerate(words):
            where = f"{name} line {i + 1}"
            if not w:
                out.append(f"{where}: empty")
                continue
            if unicodedata.normalize("NFC", w) != w:
                out.append(f"{where}: {w!r} is not in composed (NFC) form")
            bad = sorted(set(c for c in w if c in FORBIDDEN or unicodedata.category(c).startswith("Z")))
            if bad:
                out.append(f"{where}: {w!r} holds {''.join(bad)!r}")
            han = [c for c in w if is_han(c)]
            if han and len(letters(w)) > MAX_HAN:
                out.append(f"{where}: {w!r} has {len(letters(w))} characters (at most {MAX_HAN})")
            elif len(letters(w)) > MAX_LETTERS:
                out.append(f"{where}: {w!r} has {len(letters(w))} letters (at most {MAX_LETTERS})")
            key = w.casefold()
            if key in seen:
                out.append(f"{where}: {w!r} is also {seen[key]}")
            else:
                seen[key] = f"type {t + 1} line {i + 1}"
            b = without_accents(key)
            if b in bare and bare[b] != key:
                out.append(f"{where}: {w!r} differs from {bare[b]!r} of the same type only by accents")
            bare.setdefault(b, key)
    return out


def text_problems(langs):
    out = []
    prompt_names = set(sources.prompt_names()) | {
        e.name for e in sources.read_manifest() if e.attrs.get("prompt") == "english"}
    praise_keys = set(sources.voice_texts("en"))
    for lang in langs:
        for name in sources.prompt_texts(lang.code):
            if name not in prompt_names:
                out.append(f"prompts/{lang.code}.tsv: {name!r} is not a prompt of the manifest")
        for key in sources.voice_texts(lang.code):
            if key not in praise_keys:
                out.append(f"voice/{lang.code}.tsv: {key!r} is not a praise or correction key")
    return out


def voice_problems(langs):
    """Words an espeak-ng voice reads (partly) with another language's rules."""
    import voice
    out = []
    for lang in sources.recorded_languages(langs):
        if lang.number == sources.ENGLISH:
            continue
        words = [w for lst in sources.translated_words(lang.code) for w in lst if w]
        for w in voice.misread(lang.voice, words):
            out.append(f"{lang.code}: the voice {lang.voice} reads {w!r} with another language's rules")
    return out


# ---- fonts

def font_charsets():
    """{font file: set of code points} for the files the font table names, via fc-query."""
    import pack
    _text, names = pack.font_files()
    out = {}
    for n in names:
        path = pack.find_font(n)
        if not path:
            out[n] = set()
            continue
        res = subprocess.run(["fc-query", "--index", "0", "--format", "%{charset}", path],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cps = set()
        for part in res.stdout.split():
            lo, _, hi = part.partition("-")
            try:
                a, b = int(lo, 16), int(hi or lo, 16)
            except ValueError:
                continue
            cps.update(range(a, b + 1))
        out[n] = cps
    return out


def font_table():
    """(file of the word font, [fallback files])"""
    word, fallbacks, default = "", [], ""
    path = os.path.join(sources.CONTENT_DIR, "fonts", "fontmap.txt")
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            key, file_name = (x.strip() for x in line.split("\t", 1))
            if key == WORD_FONT:
                word = file_name
            elif key.startswith("script:"):
                fallbacks.append(file_name)
            elif key == "*":
                default = file_name
    # The rasteriser tries the script's fallbacks before the default face.
    return word, fallbacks + [default]


def font_coverage(words, charsets, word_font, fallbacks):
    """(share of the words' characters some font draws, face of most words)"""
    chars = {c for w in words for c in w if not unicodedata.category(c).startswith("Z")}
    if not chars:
        return 1.0, "-"
    fonts = [word_font] + fallbacks
    covered = [c for c in chars if any(ord(c) in charsets.get(f, ()) for f in fonts)]
    in_word_font = sum(1 for w in words if all(ord(c) in charsets.get(word_font, ()) for c in w))
    if in_word_font * 2 >= len(words):
        face = word_font.split("-")[0]
    else:
        faces = {}
        for w in words:
            for f in fallbacks:
                if all(ord(c) in charsets.get(f, ()) for c in w):
                    faces[f] = faces.get(f, 0) + 1
                    break
        face = max(faces, key=faces.get).split("-")[0] if faces else "?"
    return len(covered) / len(chars), face


# ---- the table

def rows(pack_dir):
    langs = sources.read_languages()
    english_ui = sources.ui_texts("en")
    english_words = sources.english_words()
    english_praise = sources.voice_texts("en")
    prompt_names = sources.prompt_names()
    charsets = font_charsets()
    word_font, fallbacks = font_table()
    out = []
    for lang in langs:
        english = lang.number == sources.ENGLISH
        ui = english_ui if english else sources.ui_texts(lang.code)
        ui_n = sum(1 for k in english_ui if ui.get(k))
        words = english_words if english else sources.translated_words(lang.code)
        own = [(t, i, w) for t, lst in enumerate(words or []) for i, w in enumerate(lst) if w]
        recorded = sum(1 for t, i, _ in own if os.path.exists(
            os.path.join(pack_dir, f"word{t + 1}_{i + 1}_{lang.number}.mp3")))
        if english:
            prompts_n = sum(1 for n in prompt_names if os.path.exists(os.path.join(pack_dir, n)))
        else:
            prompts_n = sum(1 for n in prompt_names
                            if os.path.exists(os.path.join(pack_dir, "lang", lang.code, n)))
        praise = english_praise if english else sources.voice_texts(lang.code)
        praise_n = sum(1 for k in english_praise if praise.get(k)) if lang.voice else 0
        shown = [w for _, _, w in own] or [w for lst in english_words for w in lst]
        share, face = font_coverage(shown, charsets, word_font, fallbacks)
        out.append({
            "number": lang.number, "code": lang.code, "name": lang.name,
            "voice": lang.voice or "none (English)",
            "ui": (ui_n, len(english_ui)), "words": (len(own), sum(sources.WORD_COUNTS)),
            "recordings": (recorded, len(own)), "prompts": (prompts_n, len(prompt_names)),
            "praise": (praise_n, len(english_praise)), "font": (share, face),
            "notes": VOICE_NOTES.get(lang.code, ""),
        })
    return out


def frac(pair):
    return f"{pair[0]}/{pair[1]}"


def render(table, markdown):
    head = ["#", "code", "language", "voice", "interface", "words", "recorded", "prompts",
            "praise", "font", "notes"]
    lines = []
    body = []
    for r in table:
        recorded = frac(r["recordings"]) if r["words"][0] else "English"
        body.append([str(r["number"]), r["code"], r["name"], r["voice"], frac(r["ui"]),
                     frac(r["words"]), recorded, frac(r["prompts"]), frac(r["praise"]),
                     f"{r['font'][0] * 100:.0f}% {r['font'][1]}", r["notes"]])
    spoken = [r for r in table if r["words"][0] == r["words"][1]
              and r["recordings"][0] == r["recordings"][1] and r["prompts"][0] == r["prompts"][1]
              and r["praise"][0] == r["praise"][1]]
    complete = sum(1 for r in spoken if r["ui"][0] == r["ui"][1])
    if markdown:
        lines.append("| " + " | ".join(head) + " |")
        lines.append("|" + "|".join("---" for _ in head) + "|")
        for b in body:
            lines.append("| " + " | ".join(b) + " |")
    else:
        widths = [max(len(x) for x in col) for col in zip(head, *body)]
        for b in [head] + body:
            lines.append("  ".join(x.ljust(w) for x, w in zip(b, widths)).rstrip())
    lines.append("")
    keys = table[0]["ui"][1] if table else 0
    lines.append(f"{len(spoken)} of {len(table)} languages have every word, word recording, prompt "
                 f"and praise of their own; {complete} of them also every one of the {keys} "
                 f"interface texts. Whatever a language lacks shows and speaks in English.")
    return "\n".join(lines)


def check():
    langs = sources.read_languages()
    problems = []
    for lang in langs:
        lists = sources.english_words() if lang.number == sources.ENGLISH else sources.read_words(lang.code)
        if lists is None:
            continue
        if len(lists) != len(sources.WORD_COUNTS):
            problems.append(f"{lang.code}: {len(lists)} word types, there are {len(sources.WORD_COUNTS)}")
            continue
        problems += word_problems(lang.code, lists)
        if not lang.voice and lang.number != sources.ENGLISH:
            problems.append(f"{lang.code}: translated words but no voice to record them")
    problems += text_problems(langs)
    problems += voice_problems(langs)
    for p in problems:
        print(p)
    print(f"coverage --check: {len(problems)} problems", file=sys.stderr)
    return 1 if problems else 0


def write_readme(path, table):
    begin, end = "<!-- coverage -->", "<!-- /coverage -->"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    a, b = text.find(begin), text.find(end)
    if a < 0 or b < a:
        print(f"{path} has no {begin} ... {end} section", file=sys.stderr)
        return 1
    text = text[:a + len(begin)] + "\n" + table + "\n" + text[b:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pack", default=DEFAULT_PACK, help="the generated pack")
    parser.add_argument("--markdown", action="store_true", help="a Markdown table")
    parser.add_argument("--check", action="store_true", help="check the word-list rules")
    parser.add_argument("--readme", help="write the Markdown table into this file's coverage section")
    args = parser.parse_args(argv)
    if args.check:
        return check()
    if args.readme:
        return write_readme(args.readme, render(rows(args.pack), True))
    print(render(rows(args.pack), args.markdown))
    return 0


if __name__ == "__main__":
    sys.exit(main())
