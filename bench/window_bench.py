#!/usr/bin/env python3
"""Whole-program figures in a real window, this build side by side with another one.

    bench/window_bench.py [--base OTHER_BUILD_DIR] [--runs 5] [--tour build/tour/tour.txt]

Needs an X display (DISPLAY, e.g. an Xvfb) and the tour recording that scripts/window-tour writes.
For each build, --runs times each: the tour in the window (process CPU, peak memory; for a build
with --frame-stats the worst frame of every scene change and the CPU per scene), the main screen
at rest for 20 s, one window frame (cold start) and a headless --screenshot of a 12 s run at
2732x2048. Prints min / median of every figure.
"""
import argparse, json, os, resource, statistics, subprocess, sys, tempfile, time

def run(cmd, env=None):
    """Runs a command; returns (wall s, cpu s of it and its children, peak RSS MB)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    p = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if p.returncode != 0:
        print("  (exit %d) %s" % (p.returncode, " ".join(cmd)), file=sys.stderr)
    # ru_maxrss of the children is the largest any child reached so far: measured per call, the
    # first call of a build gives its own figure; later calls can only tell it when it is larger.
    return wall, cpu, after.ru_maxrss / 1024.0

def has_frame_stats(binary):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return "--frame-stats" in out

def summaries(path):
    out = []
    with open(path) as f:
        for line in f:
            j = json.loads(line)
            if "summary" in j:
                out.append(j)
    return out

def figures(build, tour, seconds, runs, tmp):
    binary = os.path.join(build, "bin", "lumirrow")
    stats = has_frame_stats(binary)
    win = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    data = lambda: ["--data-dir", tempfile.mkdtemp(dir=tmp), "--log-level", "error"]
    res = {}
    def add(key, value):
        res.setdefault(key, []).append(value)
    for i in range(runs):
        fs = os.path.join(tmp, "fs.jsonl")
        cmd = [binary, "--replay", tour, "--seconds", str(seconds), "--window", "1024x768", "--lang", "en"] + data()
        if stats:
            cmd += ["--frame-stats", fs]
        wall, cpu, _ = run(cmd, win)
        add("tour: process CPU, % of one core", 100.0 * cpu / wall)
        if stats:
            for s in summaries(fs):
                if s["summary"] == "change":
                    add("worst frame entering %s (ms)" % s["scene"], s["worst"])
                elif s["summary"] == "scene":
                    add("CPU in %s, %% of one core" % s["scene"], s["process_cpu_pct"])
                elif s["summary"] == "run":
                    add("tour: peak memory (MB)", s["peak_rss_mb"])
        wall, cpu, _ = run([binary, "--seconds", "20", "--window", "1024x768", "--lang", "en"] + data(), win)
        add("main screen 20 s: process CPU, % of one core", 100.0 * cpu / wall)
        wall, _, _ = run([binary, "--seconds", str(1 / 60), "--window", "1024x768", "--lang", "en"] + data(), win)
        add("one window frame, start to exit (ms)", 1000 * wall)
        wall, _, _ = run([binary, "--headless", "--seconds", "12", "--window", "2732x2048", "--lang", "en",
                          "--screenshot", os.path.join(tmp, "shot.png")] + data())
        add("headless 12 s --screenshot at 2732x2048 (s)", wall)
    return res

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--base")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--tour", default="build/tour/tour.txt")
    a = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display (DISPLAY=:N of an Xvfb)")
    if not os.path.exists(a.tour):
        sys.exit("no tour recording: run scripts/window-tour first")
    seconds = 0
    with open(a.tour) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                seconds = max(seconds, float(line.split()[0]))
    seconds += 3
    with tempfile.TemporaryDirectory() as tmp:
        builds = [("this", a.build)] + ([("base", a.base)] if a.base else [])
        results = {name: figures(path, os.path.abspath(a.tour), seconds, a.runs, tmp) for name, path in builds}
    keys = []
    for r in results.values():
        keys += [k for k in r if k not in keys]
    print("%-58s %s" % ("figure (min / median of %d runs)" % a.runs, "   ".join("%-18s" % n for n, _ in builds)))
    for k in keys:
        cells = []
        for n, _ in builds:
            v = results[n].get(k)
            cells.append("%-18s" % ("%.1f / %.1f" % (min(v), statistics.median(v)) if v else "-"))
        print("%-58s %s" % (k, "   ".join(cells)))

if __name__ == "__main__":
    main()
