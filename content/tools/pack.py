#!/usr/bin/python3
"""Builds the resource pack from the sources in content/.

Every file of the pack has a recipe (what to draw, say, synthesise or write) whose hash, together
with the hash of the generator code that makes it, is the file's key. A file whose key is
unchanged since the last build is left alone, so a rebuild of an unchanged tree only reads the
sources. New keys are looked up in a shared cache (LUMIRROW_PACK_CACHE, default
~/.cache/lumirrow/pack; "none" switches it off) and only made when no worktree has made them
before. Making runs in parallel worker processes. Nothing here uses the network.

A file that fails to generate is reported on the console and in <pack>/generation-errors.txt and
left out; the build carries on, and the pack test names what is missing."""

import argparse
import concurrent.futures as cf
import hashlib
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sources  # noqa: E402

TOOLS_DIR = os.path.dirname(os.path.abspath(__file__))
FONT_DIRS = ["/usr/share/fonts"]

# Which generator files each recipe kind depends on; their contents are part of every key.
CODE_FILES = {
    "png": ["art.py", "drawing.py"],
    "say": ["voice.py"],
    "sfx": ["audio.py"],
    "music": ["audio.py"],
    "skel": ["skeleton.py", "drawing.py"],
    "particle": ["particles.py", "art.py", "drawing.py"],
    "table": ["tables.py"],
    "font": ["pack.py"],
}


def code_hash(kind, _cache={}):
    if kind not in _cache:
        h = hashlib.sha256()
        for name in CODE_FILES[kind]:
            with open(os.path.join(TOOLS_DIR, name), "rb") as f:
                h.update(name.encode() + b"\0" + f.read())
        _cache[kind] = h.hexdigest()
    return _cache[kind]


def find_font(file_name, _index={}):
    if not _index:
        for top in FONT_DIRS:
            for root, _dirs, files in os.walk(top):
                for f in files:
                    _index.setdefault(f, os.path.join(root, f))
        _index.setdefault("", "")
    return _index.get(file_name, "")


def font_files():
    """(fontmap text, [font file names]) from content/fonts/fontmap.txt."""
    path = os.path.join(sources.CONTENT_DIR, "fonts", "fontmap.txt")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    names = []
    for line in text.splitlines():
        if not line.strip() or line.startswith("#") or "\t" not in line:
            continue
        file_name = line.split("\t", 1)[1].strip()
        if file_name and file_name not in names:
            names.append(file_name)
    return text, names


class Job:
    """A recipe and the pack files it makes."""

    def __init__(self, recipe, outputs, label):
        self.recipe = recipe
        self.outputs = outputs
        self.label = label
        blob = json.dumps(recipe, sort_keys=True, ensure_ascii=False).encode()
        self.key = hashlib.sha256(blob + code_hash(recipe["kind"]).encode()).hexdigest()


def language_voice_text(langs, number, key):
    """The praise/correction text of a language and the voice that says it: the language's own
    when it has both a translation and a voice, otherwise English."""
    lang = langs[number]
    if lang.voice and number != sources.ENGLISH:
        text = sources.voice_texts(lang.code).get(key)
        if text:
            return lang.voice, text
    return sources.english_voice(langs), sources.voice_texts("en")[key]


def style_of(attrs):
    if "capital" in attrs:
        return "capital"
    if "letter" in attrs:
        return "letter"
    return "word" if "word" in attrs else "phrase"


class SayBatches:
    """Recordings gathered into one recipe per batch (a voice and a list of texts), in the order
    the entries come."""

    def __init__(self):
        self.order = []
        self.batches = {}

    def add(self, batch, voice, text, style, name):
        if batch not in self.batches:
            self.order.append(batch)
            self.batches[batch] = {"voice": voice, "items": [], "names": []}
        b = self.batches[batch]
        if b["voice"] != voice:
            raise ValueError(f"batch {batch!r} mixes the voices {b['voice']!r} and {voice!r}")
        b["items"].append([text, style])
        b["names"].append(name)

    def jobs(self):
        for batch in self.order:
            b = self.batches[batch]
            yield Job({"kind": "say", "voice": b["voice"], "items": b["items"]}, b["names"], batch)


def make_jobs():
    entries, langs = sources.all_entries()
    jobs = []
    ui = {lang.code: sources.ui_texts(lang.code) for lang in langs}
    english_ui = ui["en"]
    says = SayBatches()
    for e in entries:
        a = e.attrs
        if e.kind == "png":
            recipe = {"kind": "png", "name": e.name, "attrs": a, "index": e.index}
            if a.get("art") == "titlepicture":
                code = a["lang"]
                recipe["title"] = ui.get(code, {}).get("Lumirrow", english_ui["Lumirrow"])
            jobs.append(Job(recipe, [e.name], e.name))
        elif e.kind == "mp3":
            if "say" in a:
                batch = a.get("batch") or e.name
                says.add(batch, a["say"], e.text, style_of(a), e.name)
            elif "voice" in a:
                voice, text = language_voice_text(langs, e.index, a["voice"])
                says.add(f"praise-{e.index}-{voice}", voice, text, "phrase", e.name)
            elif "sfx" in a:
                jobs.append(Job({"kind": "sfx", "name": a["sfx"], "index": e.index}, [e.name], e.name))
            elif "music" in a:
                jobs.append(Job({"kind": "music", "name": a["music"]}, [e.name], e.name))
            else:
                raise ValueError(f"mp3 entry {e.name!r} says neither say, voice, sfx nor music")
        elif e.kind == "skel":
            recipe = {"kind": "skel", "skel": a["skel"], "shadow": a.get("shadow") == "1",
                      "index": e.index, "page": e.name + ".png"}
            jobs.append(Job(recipe, [e.name + ".json", e.name + ".atlas", e.name + ".png"], e.name))
        elif e.kind == "plist":
            jobs.append(Job({"kind": "particle", "name": a["particle"]}, [e.name], e.name))
        elif e.kind == "table":
            jobs.append(Job(table_recipe(e.name, langs), [e.name], e.name))
        elif e.kind == "font":
            text, names = font_files()
            stamps = []
            for n in names:
                path = find_font(n)
                st = os.stat(path) if path else None
                stamps.append([n, path, st.st_size if st else 0, int(st.st_mtime) if st else 0])
            jobs.append(Job({"kind": "font", "fontmap": text, "files": stamps},
                            ["fonts/fontmap.txt"] + ["fonts/" + n for n in names], "fonts"))
        else:
            raise ValueError(f"unknown kind {e.kind!r} for {e.name!r}")
    jobs.extend(says.jobs())
    return jobs


def table_recipe(name, langs):
    if name == "LanguageName.plist":
        return {"kind": "table", "table": "names",
                "names": [l.name for l in langs], "codes": [l.code for l in langs]}
    english = sources.english_words()
    words = {}
    ui = {}
    for lang in langs:
        ui[lang.code] = sources.ui_texts(lang.code)
        tw = sources.translated_words(lang.code)
        if tw is not None:
            words[lang.code] = tw
    return {"kind": "table", "table": "strings", "codes": [l.code for l in langs],
            "english_words": english, "words": words, "ui": ui}


def build_one(recipe, outputs, dest):
    """Runs in a worker process: makes the files of one recipe under dest."""
    kind = recipe["kind"]
    for rel in outputs:
        os.makedirs(os.path.dirname(os.path.join(dest, rel)) or dest, exist_ok=True)
    if kind == "png":
        import art
        art.render_file(recipe, os.path.join(dest, outputs[0]))
    elif kind == "say":
        import voice
        voice.make(recipe, [os.path.join(dest, o) for o in outputs])
    elif kind in ("sfx", "music"):
        import audio
        audio.make(recipe, os.path.join(dest, outputs[0]))
    elif kind == "skel":
        import skeleton
        skeleton.make(recipe, [os.path.join(dest, o) for o in outputs])
    elif kind == "particle":
        import particles
        particles.make(recipe, os.path.join(dest, outputs[0]))
    elif kind == "table":
        import tables
        tables.make(recipe, os.path.join(dest, outputs[0]))
    elif kind == "font":
        with open(os.path.join(dest, outputs[0]), "w", encoding="utf-8") as f:
            f.write(recipe["fontmap"])
        for (n, path, _size, _mtime), rel in zip(recipe["files"], outputs[1:]):
            if not path:
                raise FileNotFoundError(f"font {n} is not under {FONT_DIRS}")
            shutil.copyfile(path, os.path.join(dest, rel))
    else:
        raise ValueError(kind)
    for rel in outputs:
        if not os.path.exists(os.path.join(dest, rel)):
            raise RuntimeError(f"generator did not write {rel}")
    return True


class Cache:
    def __init__(self, root):
        self.root = root

    def path(self, key):
        return os.path.join(self.root, key[:2], key) if self.root else ""

    def restore(self, job, out_dir):
        if not self.root:
            return False
        base = self.path(job.key)
        files = [os.path.join(base, str(i)) for i in range(len(job.outputs))]
        if not all(os.path.exists(f) for f in files):
            return False
        for src, rel in zip(files, job.outputs):
            install(src, os.path.join(out_dir, rel), copy=True)
        return True

    def store(self, job, out_dir):
        if not self.root:
            return
        base = self.path(job.key)
        if os.path.exists(base):
            return
        try:
            os.makedirs(os.path.dirname(base), exist_ok=True)
            tmp = tempfile.mkdtemp(prefix=".tmp-", dir=os.path.dirname(base))
            for i, rel in enumerate(job.outputs):
                shutil.copyfile(os.path.join(out_dir, rel), os.path.join(tmp, str(i)))
            try:
                os.rename(tmp, base)
            except OSError:
                shutil.rmtree(tmp, ignore_errors=True)  # another build stored it first
        except OSError as err:
            print(f"pack: cache not written ({err})", flush=True)


def install(src, dst, copy=False):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    tmp = dst + ".part"
    if copy:
        shutil.copyfile(src, tmp)
    else:
        shutil.move(src, tmp)
    os.replace(tmp, dst)


class Progress:
    """What the generator is doing as one progress line: rewritten in place on a terminal (a
    first build makes thousands of recipes), a line every few seconds in a log."""

    def __init__(self, doing, total):
        self.doing, self.total, self.count = doing, total, 0
        self.tty = sys.stdout.isatty()
        self.started = self.last = time.monotonic()
        self.width = shutil.get_terminal_size((100, 20)).columns - 1

    def step(self, label):
        self.count += 1
        now = time.monotonic()
        last = self.count == self.total
        if not last and now - self.last < (0.1 if self.tty else 5.0):
            return
        self.last = now
        text = (f"pack: {self.doing} {self.count}/{self.total} ({100 * self.count // self.total}%, "
                f"{now - self.started:.0f} s): {label}")
        if self.tty:
            print("\r" + text[:self.width].ljust(self.width), end="\n" if last else "", flush=True)
        else:
            print(text, flush=True)


def default_cache():
    value = os.environ.get("LUMIRROW_PACK_CACHE")
    if value is not None:
        return "" if value.lower() in ("", "none", "off", "0") else value
    return os.path.join(os.path.expanduser("~"), ".cache", "lumirrow", "pack")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="pack folder")
    parser.add_argument("--cache", default=None, help="shared cache folder, 'none' for no cache")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("LUMIRROW_PACK_JOBS", "0")))
    parser.add_argument("--only", action="append", default=[],
                        help="make only the recipe that writes this file (may be repeated)")
    args = parser.parse_args(argv)

    out_dir = os.path.abspath(args.out)
    os.makedirs(out_dir, exist_ok=True)
    cache_root = default_cache() if args.cache is None else (
        "" if args.cache.lower() == "none" else args.cache)
    cache = Cache(cache_root)
    jobs_n = args.jobs or os.cpu_count() or 2

    started = time.monotonic()
    jobs = make_jobs()
    if args.only:
        jobs = [j for j in jobs if any(o in args.only for o in j.outputs)]

    stamp_path = os.path.join(out_dir, ".pack-stamps.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}

    todo = [j for j in jobs
            if any(stamps.get(o) != j.key or not os.path.exists(os.path.join(out_dir, o))
                   for o in j.outputs)]

    # Files this tool made before that the manifest no longer names.
    if not args.only:
        current = {o for j in jobs for o in j.outputs}
        for rel in list(stamps):
            if rel not in current:
                try:
                    os.remove(os.path.join(out_dir, rel))
                except OSError:
                    pass
                del stamps[rel]

    errors = []
    if not todo:
        print(f"pack: {len(jobs)} recipes up to date in {out_dir}", flush=True)
    else:
        print(f"pack: {len(todo)} of {len(jobs)} recipes to make, {jobs_n} jobs, cache "
              f"{cache_root or 'off'}", flush=True)

    # Recipes shared by several files (an English fallback voice under many language numbers)
    # are made once.
    by_key = {}
    for j in todo:
        by_key.setdefault(j.key, []).append(j)

    restored = 0
    to_make = []
    looking = Progress("looking in the cache", len(by_key)) if cache_root and by_key else None
    for key, group in by_key.items():
        if looking:
            looking.step(group[0].label)
        if cache.restore(group[0], out_dir):
            restored += 1
            for j in group:
                finish(j, group[0], out_dir, stamps)
        else:
            to_make.append(group)

    staging = os.path.join(out_dir, ".staging")
    made = 0
    if to_make:
        progress = Progress("making", len(to_make))
        shutil.rmtree(staging, ignore_errors=True)
        os.makedirs(staging)
        with cf.ProcessPoolExecutor(max_workers=jobs_n) as pool:
            futures = {}
            for group in to_make:
                j = group[0]
                dest = os.path.join(staging, j.key)
                futures[pool.submit(build_one, j.recipe, j.outputs, dest)] = group
            for fut in cf.as_completed(futures):
                group = futures[fut]
                j = group[0]
                dest = os.path.join(staging, j.key)
                try:
                    fut.result()
                except Exception as err:  # one bad recipe must not stop the others
                    errors.append(f"{j.label}: {err}")
                    print(f"pack: FAILED {j.label}: {err}", flush=True)
                    progress.step(j.label)
                    continue
                for rel in j.outputs:
                    install(os.path.join(dest, rel), os.path.join(out_dir, rel))
                cache.store(j, out_dir)
                for other in group:
                    finish(other, j, out_dir, stamps)
                made += 1
                progress.step(j.label)
        shutil.rmtree(staging, ignore_errors=True)

    tmp = stamp_path + ".part"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(stamps, f, sort_keys=True, indent=0, ensure_ascii=False)
    os.replace(tmp, stamp_path)

    err_path = os.path.join(out_dir, "generation-errors.txt")
    if errors:
        with open(err_path, "w", encoding="utf-8") as f:
            f.write("\n".join(errors) + "\n")
        print(f"pack: {len(errors)} recipes FAILED, see {err_path}", flush=True)
    elif os.path.exists(err_path) and not args.only:
        os.remove(err_path)
    if todo:
        print(f"pack: done in {time.monotonic() - started:.1f} s ({made} made, {restored} from cache)",
              flush=True)
    return 0


def finish(job, made_job, out_dir, stamps):
    """Marks the files of job as current; copies them from made_job when the two differ only by
    name."""
    for rel, src_rel in zip(job.outputs, made_job.outputs):
        if rel != src_rel:
            install(os.path.join(out_dir, src_rel), os.path.join(out_dir, rel), copy=True)
        stamps[rel] = job.key


def guarded_main(argv=None):
    """main(), but a generator that cannot run at all (a malformed source, a missing module)
    reports why in <pack>/generation-errors.txt instead of stopping everybody's build; the pack
    test then fails with that reason."""
    try:
        return main(argv)
    except Exception as err:  # noqa: BLE001 - any fault must end up in the report
        import traceback
        traceback.print_exc()
        out = None
        args = sys.argv[1:] if argv is None else argv
        for i, a in enumerate(args):
            if a == "--out" and i + 1 < len(args):
                out = args[i + 1]
            elif a.startswith("--out="):
                out = a.split("=", 1)[1]
        if out:
            os.makedirs(out, exist_ok=True)
            with open(os.path.join(out, "generation-errors.txt"), "w", encoding="utf-8") as f:
                f.write(f"the pack generator could not run: {err!r}\n")
        print(f"pack: FAILED, the generator could not run: {err!r}", flush=True)
        return 0


if __name__ == "__main__":
    sys.exit(guarded_main())
