"""Reads the committed sources of the resource pack: the manifest, the language table, the word
lists, the screen texts, the voice texts and the spoken prompts. Shared by the pack builder, the
contact sheet and the coverage report."""

import os
import re
from dataclasses import dataclass, field

CONTENT_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXT_DIR = os.path.join(CONTENT_DIR, "text")

ENGLISH = 13
WORD_COUNTS = [40, 49, 44, 46, 41, 92]


@dataclass
class Language:
    number: int
    code: str
    name: str
    voice: str  # "flite:NAME", "espeak:NAME" or a bare espeak-ng NAME; "" when there is none


@dataclass
class Entry:
    """One expanded manifest entry: a file of the pack (or a group of files for skeletons)."""
    name: str
    kind: str
    attrs: dict
    text: str = ""
    index: int = 0  # the number a "%d" was expanded with
    extra: dict = field(default_factory=dict)


def _read_lines(path):
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            yield line


def read_languages():
    langs = []
    for line in _read_lines(os.path.join(TEXT_DIR, "languages.tsv")):
        num, code, name, voice = line.split("\t")
        langs.append(Language(int(num), code, name, "" if voice == "-" else voice))
    if [l.number for l in langs] != list(range(55)):
        raise ValueError("languages.tsv must list the numbers 0..54 in order")
    return langs


def read_tsv(path):
    """key<TAB>text lines; a missing file gives an empty table."""
    table = {}
    if not os.path.exists(path):
        return table
    for line in _read_lines(path):
        key, _, text = line.partition("\t")
        if text.strip():
            table[key] = text.strip()
    return table


def read_words(code):
    """The six word lists of a language as lists of strings ("" where no translation exists),
    or None when the language has no word file."""
    path = os.path.join(TEXT_DIR, "words", code + ".txt")
    if not os.path.exists(path):
        return None
    lists = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#"):
                continue
            if line.startswith("["):
                lists.append([])
                continue
            if lists:
                lists[-1].append(line)
    # Trailing empty lines belong to no word.
    for words in lists:
        while words and not words[-1]:
            words.pop()
    return lists


def english_words():
    lists = read_words("en")
    counts = [len(w) for w in lists]
    if counts != WORD_COUNTS:
        raise ValueError(f"English word counts {counts} differ from {WORD_COUNTS}")
    return lists


def translated_words(code):
    """The word lists of a language padded to the English counts; None without a word file."""
    lists = read_words(code)
    if lists is None:
        return None
    out = []
    for t, count in enumerate(WORD_COUNTS):
        words = lists[t] if t < len(lists) else []
        out.append([(words[i] if i < len(words) else "") for i in range(count)])
    return out


def ui_texts(code):
    return read_tsv(os.path.join(TEXT_DIR, "ui", code + ".tsv"))


def voice_texts(code):
    return read_tsv(os.path.join(TEXT_DIR, "voice", code + ".tsv"))


def prompt_texts(code):
    """Spoken prompts of a language: pack file name of the English recording -> text."""
    return read_tsv(os.path.join(TEXT_DIR, "prompts", code + ".tsv"))


def english_voice(langs):
    return langs[ENGLISH].voice


def recorded_languages(langs):
    """Languages whose words are recorded: English, and every language with a word file and an
    espeak-ng voice."""
    out = []
    for lang in langs:
        if lang.number == ENGLISH or (lang.voice and read_words(lang.code) is not None):
            out.append(lang)
    return out


def letters_of_words():
    """The letters a-z and every other character that occurs in an English word, sorted."""
    chars = set("abcdefghijklmnopqrstuvwxyz")
    for words in english_words():
        for w in words:
            chars.update(w)
    return sorted(chars)


_RANGE = re.compile(r"^(\d+)-(\d+)$")


def parse_attrs(text):
    attrs = {}
    for part in text.split():
        key, _, value = part.partition("=")
        attrs[key] = value
    return attrs


def read_manifest():
    """The manifest lines, with "%d" ranges expanded; special "@" entries are returned as they
    stand (see expand_specials)."""
    entries = []
    for line in _read_lines(os.path.join(CONTENT_DIR, "manifest.txt")):
        fields = line.split("\t")
        if len(fields) < 3:
            raise ValueError(f"manifest line needs name, range and attributes: {line!r}")
        name, rng, attr_text = fields[0], fields[1], fields[2]
        text = fields[3] if len(fields) > 3 else ""
        attrs = parse_attrs(attr_text)
        kind = attrs.pop("kind", "")
        if rng == "-":
            entries.append(Entry(name, kind, attrs, text))
            continue
        m = _RANGE.match(rng)
        if not m or "%d" not in name:
            raise ValueError(f"bad range {rng!r} for {name!r}")
        for i in range(int(m.group(1)), int(m.group(2)) + 1):
            entries.append(Entry(name.replace("%d", str(i), 1), kind, attrs, text, i))
    return entries


def expand_specials(entries, langs):
    """Expands the "@" entries and the prompts. Recordings carry a "batch" attribute: the pack
    makes the recordings of one batch (a language's word type, its prompts, the letters) in one
    job, so a change re-records that batch only."""
    out = []
    english_prompts = prompt_texts("en")
    other_prompts = []  # per-language prompt entries go after the English ones
    en_voice = english_voice(langs)
    for e in entries:
        if e.name == "@words":
            english = english_words()
            for lang in recorded_languages(langs):
                words = english if lang.number == ENGLISH else translated_words(lang.code)
                for t, lst in enumerate(words):
                    for i, word in enumerate(lst):
                        if not word:
                            continue
                        out.append(Entry(f"word{t + 1}_{i + 1}_{lang.number}.mp3", "mp3",
                                         {"word": "1", "say": lang.voice,
                                          "batch": f"words-{lang.code}-{t + 1}"}, word))
        elif e.name == "@letters":
            for c in letters_of_words():
                out.append(Entry(f"{c}.mp3", "mp3", {"letter": "1", "say": en_voice,
                                                     "batch": "letters"}, c))
        elif e.name == "@capitals":
            for c in letters_of_words():
                if c.isalpha():
                    out.append(Entry(f"{c.upper()}1.mp3", "mp3",
                                     {"letter": "1", "capital": "1", "say": en_voice,
                                      "batch": "capitals"}, c.upper()))
        elif e.kind == "mp3" and "prompt" in e.attrs:
            text = english_prompts.get(e.name)
            if not text:
                raise ValueError(f"text/prompts/en.tsv has no text for {e.name!r}")
            out.append(Entry(e.name, "mp3", {"say": en_voice, "batch": "prompts-en"}, text))
            if e.attrs["prompt"] == "1":
                for lang in langs:
                    if lang.number == ENGLISH or not lang.voice:
                        continue
                    own = prompt_texts(lang.code).get(e.name)
                    if own:
                        other_prompts.append(Entry(f"lang/{lang.code}/{e.name}", "mp3",
                                                   {"say": lang.voice,
                                                    "batch": f"prompts-{lang.code}"}, own))
        else:
            out.append(e)
    return out + other_prompts


def prompt_names(entries=None):
    """The file names of the prompts a language may speak in its own voice (manifest prompt=1)."""
    if entries is None:
        entries = read_manifest()
    return [e.name for e in entries if e.kind == "mp3" and e.attrs.get("prompt") == "1"]


def all_entries():
    langs = read_languages()
    return expand_specials(read_manifest(), langs), langs
