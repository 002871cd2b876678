#!/usr/bin/python3
"""Figures of the browser build (build-web/, ./scripts/web-build) in a headless Chromium.

    bench/web_bench.py [--site build-web] [--runs 3] [--seconds 10] [--mbit 20]

For each run (a fresh browser profile, so nothing comes from the browser's caches; the page served
from 127.0.0.1, so the network costs nothing): the time from the page's start to its ready marker
(the data files are in), from there (the start button tapped at once) to the main screen, and the
main screen's frames from the game's own --frame-stats over --seconds after its entrance: the
median and 95th percentile of the frame's work (`wall`, start to present) and of the time between
frames. Also the download sizes (raw and gzip). Prints min / median over the runs. --mbit limits
the browser's network to that many megabits a second (20 ms latency; Chromium's own throttling,
without compression: the figures of a server that does not gzip), as a school's connection might.
"""
import argparse
import gzip
import json
import os
import statistics
import sys
import tempfile
import shutil
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser_support import By, Page, Server, chromium_paths  # noqa: E402


def percentile(values, p):
    values = sorted(values)
    if not values:
        return float("nan")
    k = min(len(values) - 1, max(0, int(round(p / 100.0 * (len(values) - 1)))))
    return values[k]


def sizes(site):
    rows = []
    for name in ("lumirrow.wasm", "lumirrow.js"):
        data = open(os.path.join(site, name), "rb").read()
        rows.append((name, len(data), len(gzip.compress(data, 6, mtime=0))))
    packs = json.load(open(os.path.join(site, "packs.json")))["packages"]
    rows.append(("base.data", packs["base"]["data"], packs["base"]["dataGzip"]))
    langs = [p for n, p in packs.items() if n.startswith("lang-")]
    rows.append(("lang-*.data (largest)", max(p["data"] for p in langs), max(p["dataGzip"] for p in langs)))
    if "cjk" in packs:
        rows.append(("cjk.data", packs["cjk"]["data"], packs["cjk"]["dataGzip"]))
    rows.append(("all data files", sum(p["data"] for p in packs.values()), sum(p["dataGzip"] for p in packs.values())))
    return rows


def one_run(server, browser, driver, seconds, mbit):
    profile = tempfile.mkdtemp(prefix="lumirrow-web-bench-")
    page = Page(browser, driver, profile)
    try:
        if mbit:
            page.d.execute_cdp_cmd("Network.enable", {})
            page.d.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 20, "downloadThroughput": mbit * 1e6 / 8,
                "uploadThroughput": mbit * 1e6 / 8})
        page.open(server.url + "?lang=en&seed=3&stats=1")
        page.wait("the ready marker", lambda: page.state() in ("ready", "failed"), 120)
        page.d.find_element(By.ID, "start").click()
        main = page.wait_scene("Main_Screen", 60)
        page.wait_game_time(main["t"] + 2.0 + seconds, 120)
        page.hold(True)
        times = page.js("return window.lumirrowTimes")
        stats = page.js("return Module.FS.readFile('/tmp/lumirrow-frame-stats.jsonl', {encoding: 'utf8'})")
        page.hold(False)
    finally:
        page.quit()
        shutil.rmtree(profile, ignore_errors=True)
    frames = []
    for line in stats.splitlines():
        try:
            f = json.loads(line)
        except ValueError:
            continue
        # The main screen after its entrance (2 s: the letters and the play button have arrived).
        if f.get("scene") == "Main_Screen" and f.get("t", 0) >= main["t"] + 2.0:
            frames.append(f)
    work = [f["wall"] for f in frames if f.get("drawn")]
    gaps = [f["interval"] for f in frames if "interval" in f]
    return {
        "ready_ms": times["ready"],
        "tap_to_main_ms": times["scene:Main_Screen"] - times["running"],
        "load_to_main_ms": times["ready"] + times["scene:Main_Screen"] - times["running"],
        "frame_work_median_ms": statistics.median(work) if work else float("nan"),
        "frame_work_p95_ms": percentile(work, 95),
        "frame_interval_median_ms": statistics.median(gaps) if gaps else float("nan"),
        "frame_interval_p95_ms": percentile(gaps, 95),
        "frames_drawn": "%d of %d" % (len(work), len(frames)),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--mbit", type=float, default=0, help="network speed in Mbit/s (default: not limited)")
    args = ap.parse_args()
    browser, driver = chromium_paths()
    if not browser or not driver:
        sys.exit("web_bench: Chromium and chromedriver are needed (./scripts/deps)")
    if not os.path.isfile(os.path.join(args.site, "lumirrow.wasm")):
        sys.exit("web_bench: no browser build in %s (./scripts/web-build)" % args.site)

    print("download sizes:")
    for name, raw, gz in sizes(args.site):
        print("  %-24s %8.2f MB   gzip %6.2f MB" % (name, raw / 1e6, gz / 1e6))

    server = Server(ROOT, args.site)
    runs = []
    try:
        for i in range(args.runs):
            runs.append(one_run(server, browser, driver, args.seconds, args.mbit))
            print("run %d: %s" % (i + 1, json.dumps(runs[-1])), flush=True)
    finally:
        server.stop()
    print("min / median of %d runs (headless Chromium, SwiftShader, 127.0.0.1%s):" % (
        len(runs), ", %g Mbit/s" % args.mbit if args.mbit else ""))
    for key in runs[0]:
        values = [r[key] for r in runs]
        if isinstance(values[0], str):
            print("  %-26s %s" % (key, ", ".join(values)))
        else:
            print("  %-26s %8.1f / %8.1f" % (key, min(values), statistics.median(values)))


if __name__ == "__main__":
    main()
