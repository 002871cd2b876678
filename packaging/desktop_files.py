#!/usr/bin/env python3
"""Writes the .desktop entry and the AppStream metainfo from their templates, with the program's
name and one-line summary in every language that has screen texts (content/text/ui/<code>.tsv,
keys "Lumirrow" and "AppSummary").

    desktop_files.py --version V --website URL DESKTOP_IN DESKTOP_OUT METAINFO_IN METAINFO_OUT
"""
import argparse
import os
import sys
from xml.sax.saxutils import escape

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "tools"))
import sources  # noqa: E402

# The game's own language codes that are not the locale's: English (UK), Brazilian Portuguese,
# Norwegian Bokmål, simplified Chinese.
LOCALE = {"em": "en_GB", "px": "pt_BR", "no": "nb", "zh": "zh_CN"}


def texts():
    """[(locale, name, summary)] for every language with screen texts, English first."""
    ui_dir = os.path.join(sources.TEXT_DIR, "ui")
    english = sources.ui_texts("en")
    out = [("en", english["Lumirrow"], english["AppSummary"])]
    for file in sorted(os.listdir(ui_dir)):
        code, ext = os.path.splitext(file)
        if ext != ".tsv" or code == "en":
            continue
        t = sources.ui_texts(code)
        out.append((LOCALE.get(code, code), t.get("Lumirrow", english["Lumirrow"]),
                    t.get("AppSummary", english["AppSummary"])))
    return out


def desktop_value(s):
    return s.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def fill(template, values):
    with open(template, encoding="utf-8") as f:
        lines = f.read().splitlines(True)
    out = []
    for line in lines:
        key = line.strip()
        # A line that is only a placeholder for nothing goes.
        if key.startswith("@") and key.endswith("@") and values.get(key[1:-1]) == "":
            continue
        for k, v in values.items():
            line = line.replace("@" + k + "@", v)
        out.append(line)
    return "".join(out)


def write(path, text):
    tmp = path + ".part"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--version", required=True)
    p.add_argument("--website", required=True)
    p.add_argument("desktop_in")
    p.add_argument("desktop_out")
    p.add_argument("metainfo_in")
    p.add_argument("metainfo_out")
    a = p.parse_args(argv)

    rows = texts()
    english_name, english_summary = rows[0][1], rows[0][2]
    others = rows[1:]
    write(a.desktop_out, fill(a.desktop_in, {
        "SUMMARY": desktop_value(english_summary),
        "NAME_TRANSLATIONS": "\n".join(f"Name[{loc}]={desktop_value(n)}" for loc, n, _ in others
                                       if n != english_name),
        "COMMENT_TRANSLATIONS": "\n".join(f"Comment[{loc}]={desktop_value(s)}" for loc, _, s in others),
    }))
    write(a.metainfo_out, fill(a.metainfo_in, {
        "SUMMARY": escape(english_summary),
        "NAME_TRANSLATIONS": "\n".join(f'  <name xml:lang="{loc}">{escape(n)}</name>' for loc, n, _ in others
                                       if n != english_name),
        "SUMMARY_TRANSLATIONS": "\n".join(f'  <summary xml:lang="{loc}">{escape(s)}</summary>'
                                          for loc, _, s in others),
        "LANGUAGES": "  <languages>\n" + "\n".join(f"    <lang>{loc}</lang>" for loc, _, _ in rows)
                     + "\n  </languages>",
        "VERSION": escape(a.version),
        "WEBSITE": escape(a.website.rstrip("/")),
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
