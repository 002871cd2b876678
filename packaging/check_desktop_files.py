#!/usr/bin/env python3
"""Checks the generated .desktop entry, metainfo and icons (check_desktop_files.py BUILD_PACKAGING_DIR):
every language with screen texts has its own summary in both files, the content rating says no
ads, no purchases, no data shared and no network, and every icon size is drawn at its size."""
import os
import struct
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_files  # noqa: E402

APP = "org.lumirrow.Lumirrow"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def main(out):
    problems = []
    rows = desktop_files.texts()
    english = rows[0][2]

    with open(os.path.join(out, APP + ".desktop"), encoding="utf-8") as f:
        desktop = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    meta = ET.parse(os.path.join(out, APP + ".metainfo.xml")).getroot()
    summaries = {s.get(XML_LANG): s.text for s in meta.findall("summary")}
    for loc, name, summary in rows[1:]:
        if desktop.get(f"Comment[{loc}]") != summary:
            problems.append(f".desktop: Comment[{loc}] is not the language's AppSummary")
        if summaries.get(loc) != summary:
            problems.append(f"metainfo: no summary for {loc}")
        if summary == english and not loc.startswith("en"):
            problems.append(f"{loc}: AppSummary is the English text (content/text/ui/ has no translation)")
        if name != "Lumirrow" and desktop.get(f"Name[{loc}]") != name:
            problems.append(f".desktop: Name[{loc}] is not the language's Lumirrow")

    rating = {a.get("id"): a.text for a in meta.iter("content_attribute")}
    for attr in ("money-advertising", "money-purchasing", "social-info", "social-chat", "social-contacts"):
        if rating.get(attr) != "none":
            problems.append(f"metainfo: content rating {attr} is {rating.get(attr)!r}, not 'none'")
    if meta.find("releases/release") is None or meta.find("screenshots/screenshot") is None:
        problems.append("metainfo: no release or no screenshot")

    for size in (48, 64, 128, 256, 512):
        path = os.path.join(out, "icons", str(size), APP + ".png")
        with open(path, "rb") as f:
            head = f.read(24)
        if struct.unpack(">II", head[16:24]) != (size, size):
            problems.append(f"{path} is not {size} x {size}")
    if not os.path.getsize(os.path.join(out, "icons", APP + ".svg")):
        problems.append("the scalable icon is empty")

    for p in problems:
        print(p)
    print(f"check_desktop_files: {len(rows)} languages, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
