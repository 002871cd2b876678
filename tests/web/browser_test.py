#!/usr/bin/python3
"""The browser build in a real Chromium (headless, through the WebDriver).

Serves build-web/ on 127.0.0.1, opens the page, waits for its ready marker and taps "Tap to
start", then plays the way a child does, with real clicks on the canvas: main screen -> player
selection (a name typed into the first slot) -> game selection -> flash cards. It checks:
  - the scene names and the word recordings in the page's console (the event lines of
    --events-out),
  - a picture of the flash cards against the desktop program's headless frame of the same moment
    (the browser's inputs, recorded by the game itself, replayed by build/bin/lumirrow),
  - that the typed name is still stored after the page is loaded again (IndexedDB),
  - that the canvas takes a finger's taps as well as the mouse's clicks.

Exit status 77 (skipped) when Chromium, chromedriver, Selenium or the browser build is missing.
Usage: browser_test.py --site build-web --program build/bin/lumirrow [--out DIR]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import ActionChains, SKIP, W, H, Failure, Keys, By, Page, Server, check, chromium_paths, skip  # noqa: E402

SEED = "7"
NAME = "Anna"

try:
    from PIL import Image, ImageChops, ImageStat
except ImportError:
    skip("python3-pil is not installed (./scripts/deps installs it)")


def compare(a_png, b_png, diff_png):
    a = Image.open(a_png).convert("RGB")
    b = Image.open(b_png).convert("RGB")
    if a.size != b.size:
        raise Failure("the pictures differ in size: %s and %s" % (a.size, b.size))
    diff = ImageChops.difference(a, b)
    diff.save(diff_png)
    mean = sum(ImageStat.Stat(diff).mean) / 3.0
    # Pixels off by more than a quarter of the range: a moved or missing thing, not filtering.
    grey = diff.convert("L")
    far = sum(grey.histogram()[64:]) / float(a.size[0] * a.size[1])
    return mean, far


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--program", required=True, help="the desktop program, for the headless frame")
    ap.add_argument("--out", default=None, help="folder for the pictures (default: a temporary one)")
    args = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

    browser, driver = chromium_paths()
    if not browser or not driver:
        skip("Chromium or chromedriver is not installed (./scripts/deps installs chromium and chromium-driver)")
    if not os.path.isfile(os.path.join(args.site, "lumirrow.wasm")):
        skip("no browser build in %s (./scripts/web-build makes it)" % args.site)
    if not os.access(args.program, os.X_OK):
        skip("no desktop program at %s" % args.program)

    out = args.out or tempfile.mkdtemp(prefix="lumirrow-web-")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lumirrow-web-work-")
    server = Server(root, args.site)
    page = Page(browser, driver, os.path.join(work, "profile"))
    try:
        url = server.url + "?seed=%s&record=1&lang=en" % SEED
        # 1. The page loads its data and offers the start button.
        t0 = time.time()
        page.open(url)
        page.wait("the ready marker", lambda: page.state() in ("ready", "failed"), 120)
        check(page.state() == "ready", "the page loaded and shows its start button (%.1f s)" % (time.time() - t0))
        page.d.find_element(By.ID, "start").click()
        page.wait("the game to run", lambda: page.state() == "running", 10)

        # 2. Main screen -> player selection.
        main_screen = page.wait_scene("Main_Screen")
        check(main_screen is not None, "the main screen entered (t = %.2f)" % main_screen["t"])
        page.wait_game_time(main_screen["t"] + 3.0)
        page.click(521, 148)  # the play button
        players = page.wait_scene("Player_Selection_View")
        check(True, "a click on the play button opened the player selection")

        # 3. A name typed into the first slot is stored (and kept in the browser's storage).
        page.wait_game_time(players["t"] + 6.0)  # the screen takes touches once its prompt plays
        saved_before = int(page.js("return document.documentElement.dataset.lumirrowSaved || 0"))
        page.click(291, 213)  # the first name box
        # The box's editing gives the page's typing field the focus (a tablet's keyboard opens).
        page.wait("the typing field focused", lambda: page.js("return document.activeElement.id") == "typing", 10)
        check(True, "the name box's editing focused the page's typing field")
        # A box takes 10 letters: the field shows what the box kept, and emptying the field (all
        # selected, then deleted) empties the box.
        page.d.execute_cdp_cmd("Input.insertText", {"text": "Maximiliana"})
        page.wait("the field cut to the box's 10 letters", lambda: page.js(
            "return document.getElementById('typing').value") == "Maximilian", 5)
        check(True, "the typing field shows what the box kept of a name too long for it")
        ActionChains(page.d).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys(Keys.BACKSPACE).perform()
        page.wait_game_time(page.game_time() + 0.2)
        # Typed through the field as a keyboard (key events) and as an on-screen keyboard does
        # (text without keys, CDP's Input.insertText), with a correction; each letter exactly once.
        typed = [("keys", NAME[:2]), ("insert", NAME[2] + "x"), ("keys", Keys.BACKSPACE), ("insert", NAME[3:])]
        for how, text in typed:
            if how == "keys":
                page.type_text(text)
            else:
                page.d.execute_cdp_cmd("Input.insertText", {"text": text})
            page.wait_game_time(page.game_time() + 0.2)
        field = page.js("return document.getElementById('typing').value")
        check(field == NAME, "the typing field holds the name (%r)" % field)
        # A finger's tap on the box while it edits keeps the field's focus (a tablet's keyboard
        # stays open) and the box's text.
        page.click(291, 213, pointer="touch")
        page.wait_game_time(page.game_time() + 0.5)
        check(page.js("return document.activeElement.id") == "typing" and
              page.js("return document.getElementById('typing').value") == NAME,
              "a finger's tap on the editing box kept the typing field's focus and text")
        page.type_text(Keys.ENTER)
        page.wait("the name in the store", lambda: any(
            e["kind"] == "store" and e.get("value") == NAME for e in page.events))
        stored = [e["value"] for e in page.events if e["kind"] == "store" and isinstance(e.get("value"), str)]
        check(True, "the typed name reached the store (%s)" % stored[-1])
        page.wait("the typing field let go", lambda: page.js("return document.activeElement.id") != "typing", 10)
        check(True, "the editing ended and the typing field gave the focus back")
        page.wait("the store kept in the browser", lambda: int(
            page.js("return document.documentElement.dataset.lumirrowSaved || 0")) > saved_before, 20)
        check(True, "the store's flush was copied into the browser's storage")

        # 4. The first player's picture -> game selection -> flash cards.
        page.wait_game_time(page.game_time() + 1.0)
        page.click(290, 400)
        level = page.wait_scene("Level_Screen")
        check(True, "the player's picture opened the game selection")
        page.wait_game_time(level["t"] + 9.0)  # the game icons have risen
        page.click(641, 190)  # the flash cards' icon (game 6)
        cards = page.wait_scene("FleshCard")
        check(True, "the flash cards' icon opened the flash cards")
        # A tap on the card's word speaks it (once the alien has brought the card; tapped again
        # until then).
        def spoken():
            return next((e for e in page.events if e["kind"] == "effect" and e["op"] == "play" and
                         e["t"] >= cards["t"] and re.match(r"^word\d+_\d+_13\.mp3$", e.get("file", ""))), None)
        page.wait_game_time(cards["t"] + 12.0)
        word = None
        for attempt in range(15):
            page.click(500, 360)
            try:
                word = page.wait("a word recording", spoken, 2.0)
                break
            except Failure:
                continue
        check(word is not None, "a tap on the card spoke its word")
        check(True, "the flash cards spoke %s" % word["file"])
        names = [e["name"] for e in page.events if e["kind"] == "scene"]
        check(names[-4:] == ["Main_Screen", "Player_Selection_View", "Level_Screen", "FleshCard"],
              "the scenes came in order: %s" % " -> ".join(names))

        # 5. The same moment on the desktop program, headless: the browser's own recording of its
        # inputs, replayed with the same seed.
        page.wait_game_time(page.game_time() + 1.0)
        page.hold(True)
        time.sleep(0.3)  # the held frame is the one on screen
        frames = int(round(page.game_time() * 60))
        web_png = os.path.join(out, "web_flashcards.png")
        page.d.save_screenshot(web_png)
        recording = page.js("return Module.FS.readFile('/tmp/lumirrow-recording.txt', {encoding: 'utf8'})")
        page.hold(False)
        rec = os.path.join(work, "browser.rec")
        open(rec, "w").write(recording)
        desk_png = os.path.join(out, "desktop_flashcards.png")
        t = frames / 60.0
        run = subprocess.run([args.program, "--headless", "--window", "%dx%d" % (W, H), "--lang", "en",
                              "--seed", SEED, "--replay", rec, "--seconds", "%.4f" % (t + 0.05),
                              "--screenshot-at", "%.4f:%s" % (t, desk_png), "--data-dir", os.path.join(work, "desk"),
                              "--log-level", "error"], capture_output=True, text=True, timeout=300)
        check(run.returncode == 0, "the desktop program replayed the browser's inputs (%s)" % run.stderr.strip())
        mean, far = compare(web_png, desk_png, os.path.join(out, "difference.png"))
        check(mean < 6.0 and far < 0.01,
              "the browser's frame %d matches the desktop's headless one (mean difference %.2f of 255, "
              "%.2f%% of pixels far off)" % (frames, mean, 100 * far))

        # 6. Touch works as the mouse does: a finger's tap on the next arrow pages to the next card,
        # which speaks its word.
        words_before = sum(1 for e in page.events if e["kind"] == "effect" and re.match(r"^word", e.get("file", "")))
        page.wait_game_time(page.game_time() + 1.0)
        page.click(915, 358, pointer="touch")
        page.wait("a word after the touch", lambda: sum(
            1 for e in page.events if e["kind"] == "effect" and re.match(r"^word", e.get("file", ""))) > words_before,
            10)
        check(True, "a finger's tap on the next arrow paged to the next word and spoke it")
        # The game saw a finger (touch 1 and up), and no mouse press made up from it.
        recording = page.js("return Module.FS.readFile('/tmp/lumirrow-recording.txt', {encoding: 'utf8'})")
        presses = [line.split() for line in recording.splitlines() if " down " in line]
        check(presses and presses[-1][2] != "0" and presses[-2][2] == "0",
              "the tap reached the game as a finger, not as a mouse: %s" % " ".join(presses[-1]))

        # 7. Without the server, the page loads again from the browser's copy (its worker and
        # IndexedDB), and the name survives the reload (the settings live in IndexedDB).
        page.wait("the page kept for use offline", lambda: page.js(
            "return document.documentElement.dataset.lumirrowOffline === 'kept' && "
            "!!navigator.serviceWorker.controller"), 30)
        check(True, "the page is kept for use offline")
        server.stop()
        page.open(url)
        page.wait("the ready marker after the reload", lambda: page.state() in ("ready", "failed"), 120)
        check(page.state() == "ready", "the page loaded again with the server gone")
        store = page.js("return new TextDecoder().decode(Module.FS.readFile('/data/UserDefaults.plist'))")
        check(("<string>%s</string>" % NAME) in store, "the stored name is there after the page was loaded again")
        page.d.find_element(By.ID, "start").click()
        page.wait_scene("Main_Screen")
        check(True, "the game runs offline up to its main screen")
    except Failure as e:
        print("FAILED: %s" % e)
        try:
            page.d.save_screenshot(os.path.join(out, "failure.png"))
            print("a picture of the page: %s" % os.path.join(out, "failure.png"))
        except Exception:
            pass
        return 1
    finally:
        page.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("pictures: %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
