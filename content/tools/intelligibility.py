#!/usr/bin/python3
"""How clearly the pack's English words are spoken, measured with a speech recogniser.

Debian's pocketsphinx with its US English model listens to every English word recording of the
pack (word<type>_<index>_13.mp3, decoded as the game plays it), restricted to a grammar of the 312
English words. A word counts as heard when the recogniser names it or a word that sounds the same
(a homophone by the model's pronunciation dictionary: "two" for "to"). The recogniser is a fair
proxy for how clearly a word is spoken; the English voice is chosen by this figure.

    intelligibility.py [--pack DIR] [--min PERCENT] [--voice VOICE]

--voice measures a voice of voice.py ("flite:rms", "espeak:en-us") through the pack's own
post-processing instead of the pack's files. Exit 1 when fewer than --min percent are heard
(default 80); the misheard words are listed either way."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sources  # noqa: E402

MODEL = "/usr/share/pocketsphinx/model/en-us"
DEFAULT_PACK = os.path.join(os.path.dirname(sources.CONTENT_DIR), "build", "resources")


def read_dictionary(words):
    """{word: set of pronunciations} for the grammar's words, from the model's dictionary."""
    wanted = set(words)
    prons = {}
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            head = parts[0].split("(")[0]
            if head in wanted:
                prons.setdefault(head, set()).add(" ".join(parts[1:]))
    return prons


def decode_to_raw(mp3, raw):
    """The recording as 16 kHz mono 16-bit samples, the recogniser's input."""
    subprocess.run(["sox", "-q", mp3, "-t", "raw", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed",
                    raw], check=True)


def synthesise_to_mp3(voice_name, text, mp3):
    """A word as the pack would make it with another voice: synthesis, trimming, loudness, mp3."""
    import voice
    pcm, rate = voice.record(voice_name, text, "word")
    with open(mp3, "wb") as f:
        f.write(voice.engine("lame").encode(pcm, rate))


def measure(pack_dir, voice_name=None):
    english = sources.english_words()
    items = [(t + 1, i + 1, w) for t, lst in enumerate(english) for i, w in enumerate(lst)]
    vocabulary = sorted({w for _, _, w in items})
    prons = read_dictionary(vocabulary)
    missing = [w for w in vocabulary if w not in prons]
    if missing:
        raise RuntimeError(f"the model's dictionary lacks {missing}")
    with tempfile.TemporaryDirectory(prefix="lumirrow-asr-") as work:
        with open(os.path.join(work, "words.gram"), "w") as g:
            g.write("#JSGF V1.0;\ngrammar words;\npublic <word> = " + " | ".join(vocabulary) + ";\n")
        with open(os.path.join(work, "words.dict"), "w") as d:
            for w in vocabulary:
                for k, p in enumerate(sorted(prons[w])):
                    d.write(f"{w if k == 0 else f'{w}({k + 1})'} {p}\n")
        ids = []
        for t, i, w in items:
            fid = f"word{t}_{i}"
            raw = os.path.join(work, fid + ".raw")
            mp3 = os.path.join(pack_dir or "", f"word{t}_{i}_13.mp3")
            if voice_name:
                mp3 = os.path.join(work, fid + ".mp3")
                synthesise_to_mp3(voice_name, w, mp3)
            decode_to_raw(mp3, raw)
            ids.append(fid)
        with open(os.path.join(work, "ctl"), "w") as c:
            c.write("\n".join(ids) + "\n")
        hyp = os.path.join(work, "out.hyp")
        res = subprocess.run(
            ["pocketsphinx_batch", "-adcin", "yes", "-cepdir", work, "-cepext", ".raw", "-ctl",
             os.path.join(work, "ctl"), "-hmm", os.path.join(MODEL, "en-us"), "-jsgf",
             os.path.join(work, "words.gram"), "-dict", os.path.join(work, "words.dict"),
             "-samprate", "16000", "-hyp", hyp, "-logfn", os.devnull],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if res.returncode != 0:
            raise RuntimeError("pocketsphinx_batch failed: " + res.stderr.decode(errors="replace")[-500:])
        heard = {}
        with open(hyp) as f:
            for line in f:
                # "<words> (<file id> <score>)"
                text, _, rest = line.rpartition("(")
                fid = rest.split()[0] if rest.split() else ""
                heard[fid] = text.strip().split()
    results = []
    for (t, i, w), fid in zip(items, ids):
        said = heard.get(fid, [])
        ok = len(said) == 1 and (said[0] == w or prons.get(said[0], set()) & prons[w])
        results.append((w, " ".join(said) or "(nothing)", bool(ok)))
    return results


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pack", default=DEFAULT_PACK)
    parser.add_argument("--min", type=float, default=80.0)
    parser.add_argument("--voice", default=None)
    args = parser.parse_args(argv)
    results = measure(args.pack, args.voice)
    right = sum(1 for _, _, ok in results if ok)
    share = 100.0 * right / len(results)
    misheard = [f"{w} (heard {said})" for w, said, ok in results if not ok]
    print(f"intelligibility: {right} of {len(results)} English words heard ({share:.1f} %), "
          f"{args.voice or 'the pack'}; at least {args.min:.0f} % wanted")
    if misheard:
        print("misheard: " + ", ".join(misheard))
    return 0 if share >= args.min else 1


if __name__ == "__main__":
    sys.exit(main())
