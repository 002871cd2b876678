"""Sounds of the pack: effects and music loops synthesised with sox, encoded to mono mp3 with lame
(the voices are voice.py's). Every step is deterministic: no random dither, no tags with
dates; sox gets a fixed seed (-R) for its noise generators."""

import os
import subprocess
import tempfile

RATE = 22050


def run(cmd, **kw):
    res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if res.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed: {res.stderr.decode(errors='replace').strip()[:300]}")
    return res.stdout


def sox(*args):
    run(["sox", "-R", "-q", *map(str, args)])


def encode(wav, out, bitrate=64):
    """wav -> mp3 (mono, constant bit rate, no ID3 tag)."""
    run(["lame", "--quiet", "-m", "m", "--cbr", "-b", str(bitrate), "--resample", "22.05",
         "--noreplaygain", wav, out])


class Work:
    """A scratch folder with numbered wav files."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="lumi-audio-")
        self.n = 0

    def wav(self):
        self.n += 1
        return os.path.join(self.dir, f"{self.n}.wav")

    def close(self):
        for f in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, f))
        os.rmdir(self.dir)


# ---- synthesis helpers

def tone(w, dur, *synth_and_effects):
    out = w.wav()
    sox("-n", "-r", RATE, "-c", 1, "-b", 16, out, "synth", dur, *synth_and_effects)
    return out


def silence(w, dur):
    out = w.wav()
    sox("-n", "-r", RATE, "-c", 1, "-b", 16, out, "trim", 0, dur)
    return out


def concat(w, files, *effects):
    out = w.wav()
    sox(*files, out, *effects)
    return out


def mix(w, files, *effects):
    if len(files) == 1:
        return concat(w, files, *effects)
    out = w.wav()
    sox("-m", *files, out, *effects)
    return out


def post(w, f, *effects):
    out = w.wav()
    sox(f, out, *effects)
    return out


NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def hz(note):
    """'C5', 'F#4', 'Bb3' -> frequency in Hz."""
    name, rest = note[0], note[1:]
    semis = NOTE_INDEX[name]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + (octave - 4) * 12) / 12)


def line(w, notes, beat, voice="pluck", vol=0.6, extra=()):
    """A melody line: notes are (name or 'r', beats)."""
    parts = []
    for name, beats in notes:
        dur = beats * beat
        if name == "r":
            parts.append(silence(w, dur))
        else:
            f = hz(name)
            parts.append(tone(w, dur, voice, f"{f:.2f}", "fade", "q", 0.005, dur, min(0.08, dur / 2),
                              "vol", vol, *extra))
    return concat(w, parts)


def chords(w, prog, beat, beats_each, vol=0.25):
    parts = []
    for chord in prog:
        dur = beats_each * beat
        synth = []
        for n in chord:
            synth += ["sine", f"{hz(n):.2f}"]
        f = w.wav()
        sox("-r", RATE, "-c", len(chord), "-n", "-r", RATE, "-c", 1, "-b", 16, f, "synth", dur, *synth,
            "remix", "-", "fade", "q", 0.02, dur, 0.1, "vol", vol)
        parts.append(f)
    return concat(w, parts)


# ---- effects

def sfx(w, name, index):
    if name == "tap":
        return tone(w, 0.08, "sine", "1300-700", "fade", "q", 0.002, 0.08, 0.06, "vol", 0.7)
    if name == "pop":
        return tone(w, 0.14, "sine", "450-1500", "fade", "q", 0.003, 0.14, 0.1, "vol", 0.8)
    if name == "whoosh_up":
        a = tone(w, 0.3, "pinknoise", "sinc", "600-4000", "fade", "h", 0.15, 0.3, 0.15, "vol", 0.5)
        b = tone(w, 0.3, "sine", "400-1600", "fade", "h", 0.05, 0.3, 0.2, "vol", 0.3)
        return mix(w, [a, b])
    if name == "boing":
        return tone(w, 0.28, "sine", "220-560", "tremolo", 14, 60, "fade", "q", 0.005, 0.28, 0.2)
    if name in ("sparkle", "sparkle_small", "twinkle", "twinkle_high"):
        notes = {"sparkle": ["C6", "E6", "G6", "C7", "E7"], "sparkle_small": ["G6", "C7", "E7"],
                 "twinkle": ["E6", "B6"], "twinkle_high": ["A6", "E7", "A7"]}[name]
        tones = [tone(w, 0.09, "sine", f"{hz(n):.2f}", "fade", "q", 0.003, 0.09, 0.07, "vol", 0.5)
                 for n in notes]
        return concat(w, tones, "reverb", 40, "pad", 0, 0.3)
    if name == "fanfare":
        mel = line(w, [("C5", 1), ("E5", 1), ("G5", 1), ("C6", 3)], 0.11, voice="square", vol=0.25)
        return post(w, mel, "reverb", 30, "pad", 0, 0.3)
    if name == "swish":
        return tone(w, 0.3, "pinknoise", "highpass", 1500, "fade", "h", 0.12, 0.3, 0.16, "vol", 0.5)
    if name == "bark":
        woof = [tone(w, 0.14, "sawtooth", "480-170", "lowpass", 1400, "overdrive", 8,
                     "fade", "q", 0.01, 0.14, 0.06, "vol", 0.8),
                silence(w, 0.09),
                tone(w, 0.16, "sawtooth", "520-160", "lowpass", 1400, "overdrive", 8,
                     "fade", "q", 0.01, 0.16, 0.08, "vol", 0.8)]
        return concat(w, woof)
    if name == "ufo_in":
        return tone(w, 3.8, "sine", "300-1000", "tremolo", 7, 50, "fade", "q", 0.4, 3.8, 0.8,
                    "vol", 0.45)
    if name == "ufo_out":
        return tone(w, 2.9, "sine", "1000-250", "tremolo", 7, 50, "fade", "q", 0.2, 2.9, 0.9,
                    "vol", 0.45)
    if name == "beam":
        return tone(w, 1.2, "sine", "500-1700", "tremolo", 22, 60, "fade", "q", 0.05, 1.2, 0.4,
                    "reverb", 40, "vol", 0.5)
    if name == "monster":
        # A friendly gurgle whose pitch and wobble differ for every monster number.
        base = 80 + 13 * (index % 9)
        wob = 5 + (index * 3) % 11
        top = base * (1.6 + 0.1 * (index % 4))
        a = tone(w, 0.9, "sawtooth", f"{base}-{top:.0f}", "tremolo", wob, 70, "lowpass", 900,
                 "fade", "q", 0.03, 0.9, 0.3, "vol", 0.7)
        b = tone(w, 0.9, "sine", f"{base * 2}-{base}", "fade", "q", 0.03, 0.9, 0.4, "vol", 0.4)
        return mix(w, [a, b])
    if name == "slide_up":
        return tone(w, 0.28, "sine", "380-950", "fade", "q", 0.01, 0.28, 0.1, "vol", 0.6)
    if name == "slide_down":
        return tone(w, 0.28, "sine", "950-380", "fade", "q", 0.01, 0.28, 0.1, "vol", 0.6)
    if name in ("shutter_open", "shutter_close"):
        sweep = "700-1400" if name == "shutter_open" else "1400-600"
        a = tone(w, 0.35, "square", "25", "highpass", 1800, "fade", "q", 0.01, 0.35, 0.1, "vol", 0.25)
        b = tone(w, 0.35, "sine", sweep, "fade", "q", 0.01, 0.35, 0.15, "vol", 0.4)
        return mix(w, [a, b])
    if name in ("clapping", "cheer", "cheer_long"):
        dur = {"clapping": 2.0, "cheer": 2.5, "cheer_long": 3.5}[name]
        claps1 = tone(w, dur, "square", "7.3", "highpass", 2500, "fade", "q", 0.05, dur, 0.6,
                      "vol", 0.35)
        claps2 = tone(w, dur, "square", "9.1", "highpass", 3000, "fade", "q", 0.05, dur, 0.6,
                      "vol", 0.3)
        parts = [claps1, claps2]
        if name != "clapping":
            crowd = tone(w, dur, "pinknoise", "sinc", "400-2500", "tremolo", 3, 40,
                         "fade", "h", 0.3, dur, 1.0, "vol", 0.35)
            yay = line(w, [("G5", 2), ("C6", 4)], 0.12, voice="triangle", vol=0.25)
            parts += [crowd, post(w, yay, "pad", 0, max(0.0, dur - 0.72))]
        return mix(w, parts)
    if name == "clunk":
        a = tone(w, 0.14, "sine", "160-70", "fade", "q", 0.002, 0.14, 0.1, "vol", 0.9)
        b = tone(w, 0.05, "pinknoise", "lowpass", 2000, "fade", "q", 0.001, 0.05, 0.04, "vol", 0.4)
        return mix(w, [a, b])
    if name == "ratchet":
        return tone(w, 1.5, "square", "16", "highpass", 1500, "lowpass", 6000,
                    "fade", "q", 0.05, 1.5, 0.3, "vol", 0.35)
    if name == "buzz":
        a = tone(w, 0.16, "square", "150", "lowpass", 1100, "vol", 0.35)
        return concat(w, [a, silence(w, 0.06), a], "fade", "q", 0.005, 0.38, 0.05)
    if name == "hum":
        f = w.wav()
        sox("-r", RATE, "-c", 3, "-n", "-r", RATE, "-c", 1, "-b", 16, f, "synth", 3.0, "sine", 60,
            "sine", 120,
            "square", 30, "remix", "-", "lowpass", 600, "tremolo", 4, 30, "vol", 0.35)
        return f
    if name == "flick":
        return tone(w, 0.1, "pinknoise", "highpass", 2500, "fade", "q", 0.002, 0.1, 0.08, "vol", 0.5)
    raise ValueError(f"unknown effect {name!r}")


# ---- music loops (each a whole number of bars so it loops without a seam)

def music(w, name):
    if name == "main":
        beat = 0.25
        mel = [("C5", 1), ("E5", 1), ("G5", 2), ("E5", 1), ("G5", 1), ("A5", 2),
               ("G5", 1), ("E5", 1), ("C5", 2), ("D5", 2), ("r", 2),
               ("E5", 1), ("F5", 1), ("G5", 2), ("A5", 1), ("G5", 1), ("E5", 2),
               ("D5", 1), ("E5", 1), ("C5", 2), ("C5", 2), ("r", 2)]
        prog = [["C4", "E4", "G4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"], ["C4", "E4", "G4"]]
        tempo_chords = 8
    elif name == "level":
        beat = 0.22
        mel = [("G4", 1), ("A4", 1), ("B4", 1), ("D5", 1), ("B4", 2), ("G4", 2),
               ("A4", 1), ("B4", 1), ("C5", 1), ("E5", 1), ("D5", 4),
               ("B4", 1), ("D5", 1), ("G5", 2), ("E5", 1), ("D5", 1), ("B4", 2),
               ("A4", 1), ("C5", 1), ("B4", 1), ("A4", 1), ("G4", 4)]
        prog = [["G3", "B3", "D4"], ["C4", "E4", "G4"], ["E3", "G3", "B3"], ["D4", "F#4", "A4"]]
        tempo_chords = 8
    elif name == "train":
        beat = 0.2
        mel = [("C5", 1), ("C5", 1), ("E5", 1), ("G5", 1), ("A5", 2), ("G5", 2),
               ("F5", 1), ("F5", 1), ("E5", 1), ("E5", 1), ("D5", 2), ("C5", 2),
               ("G5", 1), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 2), ("G4", 2),
               ("C5", 1), ("E5", 1), ("D5", 1), ("B4", 1), ("C5", 4)]
        prog = [["C4", "E4", "G4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"], ["C4", "E4", "G4"]]
        tempo_chords = 8
    elif name == "aliens":
        beat = 0.24
        mel = [("A4", 1), ("C5", 1), ("E5", 1), ("C5", 1), ("D5", 2), ("B4", 2),
               ("A4", 1), ("B4", 1), ("C5", 1), ("E5", 1), ("A5", 4),
               ("G5", 1), ("E5", 1), ("C5", 1), ("E5", 1), ("D5", 2), ("B4", 2),
               ("C5", 1), ("B4", 1), ("G#4", 1), ("B4", 1), ("A4", 4)]
        prog = [["A3", "C4", "E4"], ["D4", "F4", "A4"], ["E3", "G#3", "B3"], ["A3", "C4", "E4"]]
        tempo_chords = 8
    else:
        raise ValueError(f"unknown music {name!r}")
    voice = {"aliens": "square", "train": "triangle"}.get(name, "pluck")
    vol = 0.18 if voice == "square" else 0.5
    melody = line(w, mel, beat, voice=voice, vol=vol)
    harmony = chords(w, prog, beat, tempo_chords)
    parts = [melody, harmony]
    if name == "train":
        total = sum(b for _, b in mel) * beat
        parts.append(tone(w, total, "pinknoise", "highpass", 3000, "tremolo", 1 / (beat * 2) * 2, 90,
                          "vol", 0.12))
    return mix(w, parts, "norm", -3)


def make(recipe, out):
    w = Work()
    try:
        kind = recipe["kind"]
        if kind == "sfx":
            wav = sfx(w, recipe["name"], recipe["index"])
            encode(post(w, wav, "pad", 0.01, 0.02), out)
        elif kind == "music":
            wav = music(w, recipe["name"])
            encode(wav, out, bitrate=80)
        else:
            raise ValueError(kind)
    finally:
        w.close()
