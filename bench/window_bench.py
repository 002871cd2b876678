#!/usr/bin/env python3
"""Whole-program figures in a real window, this build side by side with others, in one run.

    bench/window_bench.py [--base NAME=BUILD_DIR ...] [--runs 5] [--tour build/tour/tour.txt]
                          [--laps-tour FILE] [--markdown]

Needs an X display (DISPLAY, e.g. an Xvfb with Mesa's software GL) and the tour recording that
scripts/window-tour writes (every screen and game, with '# rest T0 T1 SCENE' stretches at rest).
Pin it with taskset: the programs inherit the cores. For each build, --runs times each, builds
taking turns run by run:
  - the tour in the window: process CPU and peak memory of the whole run; with --frame-stats (builds
    that have it) the worst frame of every scene change (the worst over the entries into that
    scene), the process CPU at rest in every '# rest' stretch (its first second left out) and the
    time to the first frame;
  - the main screen at rest for builds without frame statistics as well: process CPU between 7 s
    and 13 s of wall time of a 14 s run (the splash is over by then);
  - one window frame, start to exit (cold start, whole process);
  - a headless --screenshot of a 12 s run at 2732x2048.
--headless-runs N: fewer runs of the headless screenshot (an old build can take minutes for it);
--old-tour-runs N: fewer tours for builds without frame statistics (an old build may play slower
than the clock).
--laps-tour FILE: once per build, a recording of many laps through the games ('# lap N T' marks,
LUMIRROW_TOUR_LAPS=10 scripts/window-tour): resident memory at the end of each lap.
Each run starts from a fresh data folder holding only what the build learnt in its tours before
about the pictures its screens use (ScenePictures.txt, which it warms early): the first tour is a
first start, the others are not. Prints min / median of every figure.
"""
import argparse, json, os, shutil, statistics, subprocess, sys, tempfile, time

CLK = os.sysconf("SC_CLK_TCK")


def start(cmd, env=None):
    return subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def finish(p, cmd):
    """Waits for a started program: (wall s since `p.t0`, cpu s of it, its peak RSS MB)."""
    _, status, ru = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - p.t0
    if p.returncode != 0:
        print("  (exit %d) %s" % (p.returncode, " ".join(cmd)), file=sys.stderr)
    return wall, ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024.0


def run(cmd, env=None):
    p = start(cmd, env)
    p.t0 = time.monotonic()
    return finish(p, cmd)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK


def has_frame_stats(binary):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return "--frame-stats" in out


def read_stats(path):
    frames, summaries = [], []
    with open(path) as f:
        for line in f:
            j = json.loads(line)
            (summaries if "summary" in j else frames).append(j)
    return frames, summaries


def marks(tour, kind):
    out = []
    with open(tour) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "#" and parts[1] == kind:
                out.append(parts[2:])
    return out


def tour_seconds(tour):
    seconds = 0
    with open(tour) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                seconds = max(seconds, float(line.split()[0]))
    return seconds + 3


def cpu_over(frames, t0, t1):
    sel = [f for f in frames if t0 <= f["t"] <= t1]
    interval = sum(f["interval"] for f in sel)
    return 100.0 * sum(f["pcpu"] for f in sel) / interval if interval > 0 else None


class Build:
    def __init__(self, name, path):
        self.name, self.path = name, path
        self.binary = os.path.join(path, "bin", "lumirrow")
        self.stats = has_frame_stats(self.binary)
        self.res = {}
        self.learnt = None
        self.last_data = None

    def add(self, key, value):
        if value is not None:
            self.res.setdefault(key, []).append(value)


LEARNT = "ScenePictures.txt"  # the pictures each screen used, which a build may warm before they are asked for


def fresh_data(b, tmp):
    """A new data folder for one run, with what the build learnt in its earlier runs about the
    pictures its screens use (as a child's machine has it from the second start on)."""
    d = tempfile.mkdtemp(dir=tmp)
    if b.learnt and os.path.exists(b.learnt):
        shutil.copy(b.learnt, os.path.join(d, LEARNT))
    b.last_data = d
    return ["--data-dir", d, "--log-level", "error"]


def keep_learnt(b, tmp):
    src = os.path.join(b.last_data or "", LEARNT)
    if b.last_data and os.path.exists(src):
        b.learnt = b.learnt or os.path.join(tmp, b.name + "-" + LEARNT)
        shutil.copy(src, b.learnt)


def one_round(b, tour, seconds, tmp, headless=True, play_tour=True):
    win = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    data = lambda: fresh_data(b, tmp)
    fs = os.path.join(tmp, "fs.jsonl")
    cmd = [b.binary, "--replay", tour, "--seconds", str(seconds), "--window", "1024x768", "--lang", "en"] + data()
    if b.stats:
        cmd += ["--frame-stats", fs]
    if play_tour:
        wall, cpu, peak = run(cmd, win)
        keep_learnt(b, tmp)
        b.add("tour: process CPU, % of one core", 100.0 * cpu / wall)
        b.add("tour: wall time (s)", wall)
        b.add("tour: peak memory (MB)", peak)
    if play_tour and b.stats and os.path.exists(fs):
        frames, summaries = read_stats(fs)
        os.remove(fs)
        worst = {}
        for s in summaries:
            if s["summary"] == "change":
                worst[s["scene"]] = max(worst.get(s["scene"], 0), s["worst"])
            elif s["summary"] == "run":
                b.add("cold start: first frame in the tour (ms)", s["first_frame_ms"])
        for scene, ms in worst.items():
            b.add("worst frame entering %s (ms)" % scene, ms)
        for t0, t1, scene in marks(tour, "rest"):
            b.add("at rest in %s: process CPU %%" % scene, cpu_over(frames, float(t0) + 1.0, float(t1)))
    # The main screen at rest, measured from outside (any build).
    cmd = [b.binary, "--seconds", "14", "--window", "1024x768", "--lang", "en"] + data()
    p = start(cmd, win)
    p.t0 = time.monotonic()
    time.sleep(7)
    c0, w0 = cpu_seconds(p.pid), time.monotonic()
    time.sleep(6)
    c1, w1 = cpu_seconds(p.pid), time.monotonic()
    finish(p, cmd)
    b.add("main screen at rest (wall 7-13 s): process CPU %", 100.0 * (c1 - c0) / (w1 - w0))
    wall, _, _ = run([b.binary, "--seconds", str(1 / 60), "--window", "1024x768", "--lang", "en"] + data(), win)
    b.add("cold start: one window frame, start to exit (ms)", 1000 * wall)
    if headless:
        wall, _, _ = run([b.binary, "--headless", "--seconds", "12", "--window", "2732x2048", "--lang", "en",
                          "--screenshot", os.path.join(tmp, "shot.png")] + data())
        b.add("headless 12 s --screenshot at 2732x2048 (s)", wall)


def laps_round(b, tour, tmp):
    if not b.stats:
        return
    win = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    fs = os.path.join(tmp, "laps.jsonl")
    cmd = [b.binary, "--replay", tour, "--seconds", str(tour_seconds(tour)), "--window", "1024x768", "--lang", "en",
           "--frame-stats", fs] + fresh_data(b, tmp)
    _, _, peak = run(cmd, win)
    if not os.path.exists(fs):
        return
    frames, _ = read_stats(fs)
    rss = []
    for n, t in marks(tour, "lap"):
        before = [f for f in frames if f["t"] <= float(t) and "rss" in f]
        if before:
            rss.append(before[-1]["rss"])
    if rss:
        b.add("laps: resident memory after lap 1 (MB)", rss[0])
        b.add("laps: resident memory after the last lap (MB)", rss[-1])
        b.add("laps: growth after lap 1 (MB)", rss[-1] - rss[0])
        print("  %s: resident MB after each lap: %s" % (b.name, " ".join("%.0f" % r for r in rss)), file=sys.stderr)
    b.add("laps: peak memory (MB)", peak)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--base", action="append", default=[], help="NAME=BUILD_DIR (or a bare folder), repeatable")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--tour", default="build/tour/tour.txt")
    ap.add_argument("--laps-tour")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    ap.add_argument("--no-this", action="store_true", help="measure only the --base builds")
    ap.add_argument("--headless-runs", type=int, help="runs of the headless screenshot (default: --runs)")
    ap.add_argument("--old-tour-runs", type=int,
                    help="tours of builds without --frame-stats (default: --runs; they may take far longer)")
    a = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display (DISPLAY=:N of an Xvfb)")
    if not os.path.exists(a.tour):
        sys.exit("no tour recording: run scripts/window-tour first")
    builds = [] if a.no_this else [Build("this", a.build)]
    for i, spec in enumerate(a.base):
        name, _, path = spec.rpartition("=")
        builds.append(Build(name or "base%d" % (i + 1), path))
    tour = os.path.abspath(a.tour)
    seconds = tour_seconds(tour)
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(a.runs):
            for b in builds:
                print("run %d/%d: %s" % (i + 1, a.runs, b.name), file=sys.stderr)
                one_round(b, tour, seconds, tmp, headless=i < (a.runs if a.headless_runs is None else a.headless_runs),
                          play_tour=b.stats or a.old_tour_runs is None or i < a.old_tour_runs)
        if a.laps_tour:
            for b in builds:
                laps_round(b, os.path.abspath(a.laps_tour), tmp)
    keys = []
    for b in builds:
        keys += [k for k in b.res if k not in keys]
    cell = lambda v: ("%.1f / %.1f" % (min(v), statistics.median(v)) + ("" if len(v) == a.runs else " (%d)" % len(v))
                      if v else "-")
    title = "figure (min / median of %d runs; (n): n runs)" % a.runs
    if a.markdown:
        print("| %s | %s |" % (title, " | ".join(b.name for b in builds)))
        print("|---|%s|" % "|".join("---" for _ in builds))
        for k in keys:
            print("| %s | %s |" % (k, " | ".join(cell(b.res.get(k)) for b in builds)))
    else:
        print("%-58s %s" % (title, "   ".join("%-18s" % b.name for b in builds)))
        for k in keys:
            print("%-58s %s" % (k, "   ".join("%-18s" % cell(b.res.get(k)) for b in builds)))


if __name__ == "__main__":
    main()
