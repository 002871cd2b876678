"""The browser build in a headless Chromium, for the browser test and the browser benchmark: the
page server on 127.0.0.1, one Chromium driven through the WebDriver, the game's event lines read
from the page's console, clicks and taps in the game's design coordinates.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

SKIP = 77
W, H = 1024, 768  # the window of the desktop program's default, and the page's viewport here
def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    from selenium.webdriver.common.actions import interaction
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("python3-selenium is not installed (./scripts/deps installs it)")
class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok: " + what)


class Server:
    def __init__(self, root, site):
        self.proc = subprocess.Popen([sys.executable, os.path.join(root, "web", "serve.py"), site, "--port", "0"],
                                     stdout=subprocess.PIPE, text=True)
        self.url = self.proc.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.proc.kill()
            raise Failure("the page server did not start")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def chromium_paths():
    browser = os.environ.get("LUMIRROW_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("LUMIRROW_CHROMEDRIVER") or shutil.which("chromedriver")
    return browser, driver


class Page:
    """One Chromium with the game's page, and the event lines read from its console."""

    def __init__(self, browser, driver, profile):
        opts = webdriver.ChromeOptions()
        opts.binary_location = browser
        args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--window-size=%d,%d" % (W, H), "--user-data-dir=" + profile]
        # Chromium refuses to start as root with its sandbox on (CI runs as root); a user keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")
        for a in args:
            opts.add_argument(a)
        opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=Service(driver), options=opts)
        # The page's viewport is exactly the desktop window's size, so design points map alike.
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": W, "height": H, "deviceScaleFactor": 1, "mobile": False})
        self.events = []
        self.console = []

    def quit(self):
        self.d.quit()

    def open(self, url):
        self.events.clear()
        self.d.get(url)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def state(self):
        return self.js("return document.documentElement.dataset.lumirrow")

    def read_console(self):
        for entry in self.d.get_log("browser"):
            self.console.append(entry["message"])
            m = re.match(r'^\S+ \d+:\d+ ("(?:[^"\\]|\\.)*")$', entry["message"])
            if not m:
                continue
            text = json.loads(m.group(1))
            if text.startswith('{"t":'):
                self.events.append(json.loads(text))
        return self.events

    def wait(self, what, condition, timeout=60.0):
        end = time.time() + timeout
        while time.time() < end:
            self.read_console()
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        tail = "\n".join(self.console[-15:])
        raise Failure("timed out waiting for %s; last console lines:\n%s" % (what, tail))

    def scene_event(self, name):
        for e in self.events:
            if e["kind"] == "scene" and e["name"] == name:
                return e
        return None

    def wait_scene(self, name, timeout=30.0):
        return self.wait("the scene " + name, lambda: self.scene_event(name), timeout)

    def game_time(self):
        return self.js("return Module.ccall('lumirrow_web_frames', 'number', [], [])") / 60.0

    def wait_game_time(self, t, timeout=60.0):
        self.wait("game time %.2f s" % t, lambda: self.game_time() >= t, timeout)

    def hold(self, on):
        self.js("Module.ccall('lumirrow_web_hold', null, ['number'], [arguments[0]])", 1 if on else 0)

    def click(self, x, y, pointer="mouse"):
        """A click (or a finger's tap) at the design point (x, y): origin lower left, 1024 x 768."""
        px, py = int(round(x * W / 1024.0)), int(round((768 - y) * H / 768.0))
        kind = interaction.POINTER_TOUCH if pointer == "touch" else interaction.POINTER_MOUSE
        actions = ActionBuilder(self.d, mouse=PointerInput(kind, pointer))
        actions.pointer_action.move_to_location(px, py)
        actions.pointer_action.pointer_down()
        actions.pointer_action.pause(0.05)
        actions.pointer_action.pointer_up()
        actions.perform()

    def type_text(self, text):
        ActionChains(self.d).send_keys(text).perform()


