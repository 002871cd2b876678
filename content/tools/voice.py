"""Recorded voices of the pack: words, letters, prompts and praise, spoken by Debian's speech
synthesisers and written as mono mp3.

A voice is named "engine:name": "flite:rms" (flite's clearest US English voice by the recogniser
test, used for English words, letters and prompts) or "espeak:de" (an espeak-ng voice, its plain
variant). A bare name is an espeak-ng voice.

Everything runs through the libraries themselves (libflite, libespeak-ng, libmp3lame via ctypes),
in one child process of a pack worker per recipe: no program is started per recording, which keeps
a clean pack of some twelve thousand recordings within a couple of minutes on two cores. Each recording is trimmed of
the silence the synthesiser leaves around it, given a short lead-in and tail, and brought to one
loudness for the whole pack (the RMS of its voiced part, with a ceiling for the peaks). Output is
deterministic: no dither, no tags."""

import array
import ctypes
import math
import os

RATE = 16000  # output sample rate of every recording (speech needs no more; flite speaks at 16 kHz)
BITRATE = 40  # kbit/s, mono

# espeak-ng's pace in words a minute: words a young child can follow, phrases a little quicker.
ESPEAK_RATE = {"word": 130, "letter": 130, "capital": 130, "phrase": 140}
# flite's pace as a stretch of its own durations (1.0 its default speed).
FLITE_STRETCH = {"word": 1.1, "letter": 1.1, "capital": 1.05, "phrase": 1.0}

# Loudness target: RMS of the voiced part at -20 dBFS, peaks no higher than -1 dBFS.
TARGET_RMS = 32768 * 10 ** (-20 / 20)
PEAK_CEILING = 32768 * 10 ** (-1 / 20)
LEAD_IN = 0.05  # seconds of silence before the voice
TAIL = 0.15  # and after it

# Names of the letters as an English child says them (flite reads a lone "a" as the article).
LETTER_NAMES = {
    "a": "ay", "b": "bee", "c": "see", "d": "dee", "e": "ee", "f": "eff", "g": "jee", "h": "aitch",
    "i": "eye", "j": "jay", "k": "kay", "l": "ell", "m": "em", "n": "en", "o": "oh", "p": "pee",
    "q": "cue", "r": "are", "s": "ess", "t": "tee", "u": "you", "v": "vee", "w": "double you",
    "x": "ex", "y": "why", "z": "zee",
}


def parse_voice(voice):
    """'flite:rms' -> ('flite', 'rms'); 'espeak:de' or 'de' -> ('espeak', 'de')."""
    engine, sep, name = voice.partition(":")
    if not sep:
        return "espeak", voice
    if engine not in ("flite", "espeak"):
        raise ValueError(f"unknown speech engine in voice {voice!r}")
    return engine, name


# ---- libmp3lame

class _Lame:
    def __init__(self):
        lib = ctypes.CDLL("libmp3lame.so.0")
        lib.lame_init.restype = ctypes.c_void_p
        for f in ("lame_set_in_samplerate", "lame_set_out_samplerate", "lame_set_num_channels",
                  "lame_set_mode", "lame_set_brate", "lame_set_bWriteVbrTag", "lame_set_quality"):
            getattr(lib, f).argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.lame_init_params.argtypes = [ctypes.c_void_p]
        lib.lame_close.argtypes = [ctypes.c_void_p]
        lib.lame_encode_buffer.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                           ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        lib.lame_encode_flush.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        self.lib = lib

    def encode(self, pcm, rate):
        """16-bit mono samples at `rate` -> mp3 bytes at RATE, constant bit rate, no tag frame."""
        lib = self.lib
        g = lib.lame_init()
        if not g:
            raise RuntimeError("lame_init failed")
        try:
            lib.lame_set_in_samplerate(g, rate)
            lib.lame_set_out_samplerate(g, RATE)
            lib.lame_set_num_channels(g, 1)
            lib.lame_set_mode(g, 3)  # MONO
            lib.lame_set_brate(g, BITRATE)
            lib.lame_set_bWriteVbrTag(g, 0)
            lib.lame_set_quality(g, 5)
            if lib.lame_init_params(g) < 0:
                raise RuntimeError("lame_init_params failed")
            n = len(pcm)
            out = ctypes.create_string_buffer(int(1.25 * n * RATE / rate) + 7200 * 2)
            addr, _ = pcm.buffer_info()
            k = lib.lame_encode_buffer(g, addr, None, n, out, len(out))
            if k < 0:
                raise RuntimeError(f"lame_encode_buffer failed ({k})")
            k2 = lib.lame_encode_flush(g, ctypes.byref(out, k), len(out) - k)
            if k2 < 0:
                raise RuntimeError(f"lame_encode_flush failed ({k2})")
            return out.raw[:k + k2]
        finally:
            lib.lame_close(g)


# ---- libespeak-ng

_ESPEAK_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                                    ctypes.c_void_p)


class _EspeakVoice(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("languages", ctypes.c_char_p),
                ("identifier", ctypes.c_char_p), ("gender", ctypes.c_ubyte),
                ("age", ctypes.c_ubyte), ("variant", ctypes.c_ubyte), ("xx1", ctypes.c_ubyte),
                ("score", ctypes.c_int), ("spare", ctypes.c_void_p)]


class _Espeak:
    AUDIO_OUTPUT_SYNCHRONOUS = 2
    CHARS_UTF8 = 1
    SSML = 0x10
    RATE = 1
    PITCH = 3

    def __init__(self):
        lib = ctypes.CDLL("libespeak-ng.so.1")
        lib.espeak_Initialize.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        lib.espeak_SetVoiceByName.argtypes = [ctypes.c_char_p]
        lib.espeak_SetVoiceByProperties.argtypes = [ctypes.POINTER(_EspeakVoice)]
        lib.espeak_SetParameter.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
        lib.espeak_Synth.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_void_p, ctypes.c_void_p]
        lib.espeak_TextToPhonemes.argtypes = [ctypes.POINTER(ctypes.c_void_p), ctypes.c_int,
                                              ctypes.c_int]
        lib.espeak_TextToPhonemes.restype = ctypes.c_char_p
        self.rate = lib.espeak_Initialize(self.AUDIO_OUTPUT_SYNCHRONOUS, 0, None, 0x8000)
        if self.rate <= 0:
            raise RuntimeError("espeak-ng could not start (no espeak-ng-data?)")
        self.samples = array.array("h")

        def collect(wav, n, _events):
            if n > 0 and wav:
                self.samples.frombytes(ctypes.string_at(wav, n * 2))
            return 0

        self._callback = _ESPEAK_CALLBACK(collect)  # kept alive as long as the engine
        lib.espeak_SetSynthCallback(self._callback)
        self.lib = lib
        self.voice = None

    def set_voice(self, name):
        """A voice by its file name ("de", "pt-br") or, failing that, by its language ("fr-fr"),
        as the espeak-ng program's -v does."""
        if name != self.voice:
            if self.lib.espeak_SetVoiceByName(name.encode()) != 0:
                props = _EspeakVoice(None, name.encode(), None, 0, 0, 0, 0, 0, None)
                if self.lib.espeak_SetVoiceByProperties(ctypes.byref(props)) != 0:
                    raise RuntimeError(f"espeak-ng has no voice {name!r}")
            self.voice = name

    def say(self, name, text, style):
        self.set_voice(name)
        self.lib.espeak_SetParameter(self.RATE, ESPEAK_RATE[style], 0)
        self.lib.espeak_SetParameter(self.PITCH, 50, 0)
        flags = self.CHARS_UTF8
        if style in ("letter", "capital"):
            shown = text if style == "letter" else text.lower()
            lead = "capital " if style == "capital" else ""
            text = f'<speak>{lead}<say-as interpret-as="characters">{shown}</say-as></speak>'
            flags |= self.SSML
        data = text.encode() + b"\0"
        self.samples = array.array("h")
        err = self.lib.espeak_Synth(data, len(data), 0, 0, 0, flags, None, None)
        if err != 0:
            raise RuntimeError(f"espeak-ng could not say {text!r} ({err})")
        return self.samples, self.rate

    def phonemes(self, name, text):
        """What the voice makes of a text, in espeak's phoneme mnemonics: a "(xx)" in it means
        the voice switched to another language to read part of it."""
        self.set_voice(name)
        data = ctypes.create_string_buffer(text.encode())
        ptr = ctypes.c_void_p(ctypes.addressof(data))
        parts = []
        while ptr.value:
            out = self.lib.espeak_TextToPhonemes(ctypes.byref(ptr), self.CHARS_UTF8, 0x01)
            if out is None:
                break
            parts.append(out.decode(errors="replace"))
        return " ".join(parts)


# ---- libflite

class _FliteWave(ctypes.Structure):
    _fields_ = [("type", ctypes.c_char_p), ("sample_rate", ctypes.c_int),
                ("num_samples", ctypes.c_int), ("num_channels", ctypes.c_int),
                ("samples", ctypes.POINTER(ctypes.c_short))]


class _FliteVoice(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("features", ctypes.c_void_p),
                ("ffunctions", ctypes.c_void_p), ("utt_init", ctypes.c_void_p)]


class _Flite:
    def __init__(self):
        lib = ctypes.CDLL("libflite.so.1", mode=ctypes.RTLD_GLOBAL)
        for dep in ("libflite_usenglish.so.1", "libflite_cmulex.so.1"):
            ctypes.CDLL(dep, mode=ctypes.RTLD_GLOBAL)
        lib.flite_init()
        lib.flite_text_to_wave.restype = ctypes.POINTER(_FliteWave)
        lib.flite_text_to_wave.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        lib.delete_wave.argtypes = [ctypes.POINTER(_FliteWave)]
        lib.feat_set_float.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_float]
        self.lib = lib
        # flite's voices draw noise from the C library's random numbers: each recording starts
        # the sequence afresh, so it sounds the same whatever was said before it.
        self.libc = ctypes.CDLL(None)
        self.libc.srand.argtypes = [ctypes.c_uint]
        self.voices = {}

    def voice(self, name):
        if name not in self.voices:
            if not name.isalnum():
                raise ValueError(f"bad flite voice name {name!r}")
            try:
                vlib = ctypes.CDLL(f"libflite_cmu_us_{name}.so.1")
            except OSError as err:
                raise RuntimeError(f"flite has no voice {name!r} ({err})") from None
            register = getattr(vlib, f"register_cmu_us_{name}")
            register.restype = ctypes.c_void_p
            register.argtypes = [ctypes.c_char_p]
            v = register(None)
            if not v:
                raise RuntimeError(f"flite voice {name!r} did not register")
            self.voices[name] = v
        return self.voices[name]

    def say(self, name, text, style):
        v = self.voice(name)
        if style == "letter":
            text = LETTER_NAMES.get(text.lower(), text)
        elif style == "capital":
            text = "capital " + LETTER_NAMES.get(text.lower(), text)
        features = ctypes.cast(v, ctypes.POINTER(_FliteVoice)).contents.features
        self.lib.feat_set_float(features, b"duration_stretch", FLITE_STRETCH[style])
        self.libc.srand(1)
        wp = self.lib.flite_text_to_wave(text.encode(), v)
        if not wp:
            raise RuntimeError(f"flite could not say {text!r}")
        try:
            w = wp.contents
            if w.num_channels != 1:
                raise RuntimeError("flite gave more than one channel")
            pcm = array.array("h", ctypes.string_at(w.samples, w.num_samples * 2))
            return pcm, w.sample_rate
        finally:
            self.lib.delete_wave(wp)


_engines = {}


def engine(kind):
    """The process's one instance of a library (made on first use)."""
    if kind not in _engines:
        _engines[kind] = {"flite": _Flite, "espeak": _Espeak, "lame": _Lame}[kind]()
    return _engines[kind]


# ---- trimming and loudness

def _frame_energies(pcm, frame):
    out = []
    for start in range(0, len(pcm), frame):
        chunk = pcm[start:start + frame]
        out.append(sum(x * x for x in chunk) / max(1, len(chunk)))
    return out


def finish(pcm, rate):
    """Trims the silence around the voice, adds the lead-in and tail and sets the loudness."""
    frame = max(1, rate // 100)  # 10 ms
    energies = _frame_energies(pcm, frame)
    if not energies or max(energies) <= 0:
        raise RuntimeError("the synthesiser gave silence")
    loudest = max(energies)
    # A frame counts as voice above -45 dB of the loudest frame (and above the floor of a
    # 16-bit noise), so soft consonants at the edges stay in.
    floor = max(loudest * 10 ** (-45 / 10), 30.0 ** 2)
    voiced = [i for i, e in enumerate(energies) if e > floor]
    first = max(0, voiced[0] - 2)
    last = min(len(energies), voiced[-1] + 4)
    body = pcm[first * frame:last * frame]
    loud = [e for e in energies[first:last] if e > loudest * 10 ** (-30 / 10)]
    rms = math.sqrt(sum(loud) / len(loud))
    peak = max(1, max(abs(x) for x in body))
    gain = min(TARGET_RMS / rms, PEAK_CEILING / peak)
    out = array.array("h", bytes(2 * int(LEAD_IN * rate)))
    out.extend(int(max(-32768, min(32767, round(x * gain)))) for x in body)
    out.extend(array.array("h", bytes(2 * int(TAIL * rate))))
    return out


def record(voice, text, style):
    """(samples, rate) of one finished recording."""
    kind, name = parse_voice(voice)
    pcm, rate = engine(kind).say(name, text, style)
    return finish(pcm, rate), rate


def make(recipe, outs):
    """Writes the recordings of a "say" recipe: items [[text, style], ...] in the order of outs.

    espeak-ng keeps state from one text to the next (the phase of its pitch flutter), so what a
    recording sounds like would depend on what the worker said before. Each recipe is therefore
    made in a child process of its own that starts the libraries afresh: the same recipe gives
    the same bytes whichever worker makes it, after whatever else."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        code = 0
        try:
            _engines.clear()
            _make(recipe, outs)
        except BaseException as err:  # noqa: BLE001 - reported to the parent
            os.write(write_end, f"{type(err).__name__}: {err}".encode()[:2000])
            code = 1
        finally:
            os._exit(code)
    os.close(write_end)
    message = b""
    while True:
        chunk = os.read(read_end, 4096)
        if not chunk:
            break
        message += chunk
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    if status != 0:
        raise RuntimeError(message.decode(errors="replace") or f"the voice process ended with {status}")


def _make(recipe, outs):
    voice = recipe["voice"]
    items = recipe["items"]
    if len(items) != len(outs):
        raise ValueError("a say recipe needs one output per item")
    lame = engine("lame")
    for (text, style), out in zip(items, outs):
        pcm, rate = record(voice, text, style)
        data = lame.encode(pcm, rate)
        tmp = out + ".part"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, out)


def misread(voice, texts):
    """For a check: the texts in a non-Latin script that an espeak-ng voice reads with another
    language's rules. That is how espeak-ng speaks characters it cannot read: kanji in its
    Japanese voice become the English words "Chinese letter", vowel points in its Hebrew voice
    their English names. (A Latin loanword read by English rules, German "Baby", is right.)"""
    import unicodedata
    kind, name = parse_voice(voice)
    if kind != "espeak":
        return []
    esp = engine("espeak")

    def latin(t):
        return any(unicodedata.name(c, "").startswith("LATIN") for c in t)

    return [t for t in texts if not latin(t) and "(" in esp.phonemes(name, t)]
