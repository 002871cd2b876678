#!/usr/bin/env python3
"""Splits the game's resource pack into the browser's data files and packs each one.

  base       every picture, skeleton, particle file, font, sound effect, tune and the English
             recordings (the fallback of every language), the string tables: what the first
             screen needs
  lang-CODE  one language's own recordings: its words ("word%d_%d_<number>.mp3"), its praise and
             correction voices (the manifest's voice= files, "KEY_<number>.mp3") and the folder
             lang/CODE/ (prompts)
  cjk        the font files only the Han, kana and Hangul scripts use (large): fetched after the
             game starts, and before the languages whose own name is written in those scripts

Each data file is made with emscripten's file packager (a .data file and its loader .js, mounted
under /pack). packs.json tells the page which data files a language needs and how large each is.
A data file whose inputs (names, sizes, times) did not change is not packed again.

Usage: pack_web.py --resources DIR --content content/ --out DIR [--packager file_packager.py]
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ENGLISH = 13
CJK_SCRIPTS = {"Hang", "Hani", "Kana", "Hira", "Bopo"}
# Han, kana, Hangul and CJK punctuation: a language name in these needs the cjk data file.
CJK_RANGES = [(0x1100, 0x11FF), (0x2E80, 0x2FFF), (0x3000, 0x30FF), (0x3130, 0x318F), (0x3400, 0x4DBF),
              (0x4E00, 0x9FFF), (0xAC00, 0xD7AF), (0xF900, 0xFAFF), (0xFF00, 0xFFEF)]


def read_languages(path):
    languages = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 3 and cols[0].isdigit():
                languages.append((int(cols[0]), cols[1], cols[2]))
    return languages


def language_file_patterns(manifest):
    """Regular expressions of the top-level files spoken per language; group 1 is the number."""
    patterns = [re.compile(r"^word\d+_\d+_(\d+)\.mp3$")]
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 3 and "%d" in cols[0] and re.search(r"(^| )voice=", cols[2]):
                head, tail = cols[0].split("%d", 1)
                patterns.append(re.compile("^" + re.escape(head) + r"(\d+)" + re.escape(tail) + "$"))
    return patterns


def cjk_fonts(resources):
    """Font files named only by Han/kana/Hangul script lines of fonts/fontmap.txt."""
    path = os.path.join(resources, "fonts", "fontmap.txt")
    used_by_cjk, used_by_other = set(), set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if not line.strip() or line.startswith("#") or "\t" not in line:
                    continue
                key, font = line.rstrip("\n").split("\t", 1)
                font = font.strip()
                if key.startswith("script:") and key[len("script:"):] in CJK_SCRIPTS:
                    used_by_cjk.add(font)
                else:
                    used_by_other.add(font)
    return {"fonts/" + f for f in used_by_cjk - used_by_other}


def written_in_cjk(text):
    return any(lo <= ord(c) <= hi for c in text for lo, hi in CJK_RANGES)


def split(resources, languages, patterns):
    """{package name: [relative paths]} and {language number: [package names]}."""
    files = []
    for root, dirs, names in os.walk(resources):
        dirs.sort()
        for n in sorted(names):
            files.append(os.path.relpath(os.path.join(root, n), resources))
    codes = {number: code for number, code, _ in languages}
    top = {f for f in files if "/" not in f}
    cjk = cjk_fonts(resources) & set(files)
    packages = {"base": [], "cjk": sorted(cjk)}
    for f in files:
        if f in cjk:
            continue
        number = None
        if f in top:
            for p in patterns:
                m = p.match(f)
                if m:
                    number = int(m.group(1))
                    break
        if number is not None and number != ENGLISH and number in codes:
            packages.setdefault("lang-" + codes[number], []).append(f)
            continue
        parts = f.split("/")
        if len(parts) > 2 and parts[0] == "lang" and parts[1] in codes.values() and parts[1] != codes.get(ENGLISH):
            packages.setdefault("lang-" + parts[1], []).append(f)
            continue
        packages["base"].append(f)
    if not packages["cjk"]:
        del packages["cjk"]
    needs = {}
    for number, code, name in languages:
        wanted = []
        if "lang-" + code in packages:
            wanted.append("lang-" + code)
        if "cjk" in packages and written_in_cjk(name):
            wanted.insert(0, "cjk")
        needs[number] = wanted
    return packages, needs


def stamp(resources, paths, packager):
    h = hashlib.sha256()
    h.update(open(__file__, "rb").read())
    h.update(open(packager, "rb").read())
    for p in paths:
        st = os.stat(os.path.join(resources, p))
        h.update(("%s\0%d\0%d\n" % (p, st.st_size, st.st_mtime_ns)).encode())
    return h.hexdigest()


def gzip_size(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), compresslevel=6, mtime=0))


def pack(name, resources, paths, out, packager, work):
    """Packs `paths` as out/NAME.data + out/NAME.js (unless unchanged). Returns its sizes."""
    data, js = (os.path.join(out, name + ext) for ext in (".data", ".js"))
    stamp_file = os.path.join(work, name + ".stamp")
    key = stamp(resources, paths, packager)
    sizes_file = os.path.join(work, name + ".sizes.json")
    if all(os.path.exists(p) for p in (data, js, stamp_file, sizes_file)) and open(stamp_file).read() == key:
        return json.load(open(sizes_file)), False
    # A tree of links to the package's files, packed as one folder mounted at /pack.
    stage = os.path.join(work, name)
    shutil.rmtree(stage, ignore_errors=True)
    for p in paths:
        target = os.path.join(stage, p)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.symlink(os.path.abspath(os.path.join(resources, p)), target)
    # Run in the output folder with plain names: the loader names its data file as given here.
    cmd = [sys.executable, packager, name + ".data", "--preload", os.path.abspath(stage) + "@/pack",
           "--js-output=" + name + ".js", "--use-preload-cache", "--indexedDB-name=lumirrow-pack", "--no-node"]
    env = dict(os.environ)
    env.setdefault("NODE_PATH", "/usr/share/nodejs")
    done = subprocess.run(cmd, env=env, cwd=out, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("pack_web: the file packager failed on %s:\n%s" % (name, done.stderr))
    shutil.rmtree(stage, ignore_errors=True)
    sizes = {"files": len(paths), "data": os.path.getsize(data), "dataGzip": gzip_size(data),
             "js": os.path.getsize(js), "jsGzip": gzip_size(js)}
    json.dump(sizes, open(sizes_file, "w"))
    with open(stamp_file, "w") as f:
        f.write(key)
    return sizes, True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--resources", required=True)
    ap.add_argument("--content", required=True, help="the pack's sources (manifest.txt, text/languages.tsv)")
    ap.add_argument("--out", required=True)
    ap.add_argument("--packager", default="/usr/share/emscripten/tools/file_packager.py")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.resources, "MultiLanguage.plist")) and \
            not os.listdir(args.resources):
        sys.exit("pack_web: %s holds no resource pack" % args.resources)
    languages = read_languages(os.path.join(args.content, "text", "languages.tsv"))
    patterns = language_file_patterns(os.path.join(args.content, "manifest.txt"))
    packages, needs = split(args.resources, languages, patterns)
    work = os.path.join(args.out, ".pack-work")
    os.makedirs(work, exist_ok=True)
    manifest = {"english": ENGLISH, "packages": {}, "languages": {str(n): p for n, p in needs.items()},
                "codes": {code: number for number, code, _ in languages}}
    packed = 0
    for name in sorted(packages):
        sizes, made = pack(name, args.resources, packages[name], args.out, args.packager, work)
        packed += made
        manifest["packages"][name] = dict(sizes, js=name + ".js")
    # Data files of packages that no longer exist go.
    for f in os.listdir(args.out):
        base, ext = os.path.splitext(f)
        if ext == ".data" or (ext == ".js" and (base.startswith("lang-") or base in ("base", "cjk"))):
            if base not in packages:
                os.remove(os.path.join(args.out, f))
    with open(os.path.join(args.out, "packs.json"), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    total = sum(p["data"] for p in manifest["packages"].values())
    base = manifest["packages"]["base"]
    print("pack_web: %d data files (%d packed now), %.1f MB in all; base %.1f MB (%.1f MB gzip)" % (
        len(packages), packed, total / 1e6, base["data"] / 1e6, base["dataGzip"] / 1e6))


if __name__ == "__main__":
    main()
