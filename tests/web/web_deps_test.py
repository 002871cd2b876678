#!/usr/bin/python3
"""scripts/web-deps when several runs share one cache (two worktrees, a re-run): one builds, the
others wait and take its prefix; a prefix is visible only when whole; a stopped or failed run
leaves nothing that looks built; other keys' prefixes stay while someone may still use them.
A tiny made-up recipe stands in for the Debian libraries (LUMIRROW_WEB_DEPS_RECIPE)."""
import glob
import os
import signal
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WEB_DEPS = os.path.join(HERE, "..", "..", "scripts", "web-deps")

# Notes each build in $COUNT, installs a header and (unless $PLAIN is set) a pkg-config file naming
# its install folder, waits while $HOLD does not exist, fails when $FAIL is set.
RECIPE = """set -e
echo build >> "$COUNT"
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig"
[ -n "${PLAIN:-}" ] || echo "prefix=$PREFIX" > "$PREFIX/lib/pkgconfig/fake.pc"
while [ ! -e "$HOLD" ]; do sleep 0.02; done
[ -z "${FAIL:-}" ] || exit 1
echo '#define FAKE 1' > "$PREFIX/include/fake.h"
"""


class SharedCache(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.recipe = os.path.join(root, "recipe.sh")
        with open(self.recipe, "w") as f:
            f.write(RECIPE)
        self.count = os.path.join(root, "count")
        self.hold = os.path.join(root, "hold")
        self.cache = os.path.join(root, "cache")
        self.web_deps = os.path.join(self.cache, "web-deps")
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            if run.poll() is None:
                os.killpg(run.pid, signal.SIGKILL)
            run.communicate()
        self.tmp.cleanup()

    def start(self, **env):
        full = dict(os.environ, LUMIRROW_CACHE=self.cache, LUMIRROW_WEB_DEPS_RECIPE=self.recipe,
                    COUNT=self.count, HOLD=self.hold, **env)
        run = subprocess.Popen(["bash", WEB_DEPS], env=full, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
        self.runs.append(run)
        return run

    def finish(self, run):
        out, err = run.communicate(timeout=60)
        lines = out.strip().splitlines()
        return run.returncode, lines[-1] if lines else "", err

    def builds(self):
        if not os.path.exists(self.count):
            return 0
        with open(self.count) as f:
            return f.read().count("build")

    def wait_until(self, what, seconds=20):
        end = time.monotonic() + seconds
        while not what():
            self.assertLess(time.monotonic(), end, "timed out")
            time.sleep(0.02)

    def prefixes(self):
        return sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.web_deps, "prefix-*")))

    def leftovers(self):
        return glob.glob(os.path.join(self.web_deps, "build-*"))

    def test_a_second_run_waits_for_the_first_and_takes_its_prefix(self):
        first = self.start()
        self.wait_until(lambda: self.builds() == 1)
        # Half built: nothing under the prefix's name yet.
        self.assertEqual(self.prefixes(), [])
        second = self.start()
        self.wait_until(lambda: os.path.exists(self.web_deps + "/.lock"))
        time.sleep(0.3)
        self.assertIsNone(second.poll(), "the second run must wait, not build beside the first")
        open(self.hold, "w").close()
        rc1, path1, _ = self.finish(first)
        rc2, path2, err2 = self.finish(second)
        self.assertEqual((rc1, rc2), (0, 0))
        self.assertEqual(path1, path2)
        self.assertEqual(self.builds(), 1)
        self.assertIn("waiting for another run", err2)
        self.assertIn("prefix up to date", err2)
        self.assertTrue(os.path.isfile(os.path.join(path1, ".complete")))
        self.assertTrue(os.path.isfile(os.path.join(path1, "include", "fake.h")))
        # Files that name the install folder name the final one, not the private build folder.
        with open(os.path.join(path1, "lib", "pkgconfig", "fake.pc")) as f:
            self.assertEqual(f.read().strip(), "prefix=" + path1)
        self.assertEqual(self.leftovers(), [])

    def test_a_stopped_or_failed_run_leaves_nothing_that_looks_built(self):
        stopped = self.start()
        self.wait_until(lambda: self.builds() == 1)
        os.killpg(stopped.pid, signal.SIGKILL)
        stopped.communicate()
        self.assertEqual(self.prefixes(), [])
        failed = self.start(FAIL="1")
        open(self.hold, "w").close()
        rc, _, err = self.finish(failed)
        self.assertNotEqual(rc, 0)
        self.assertIn("failed", err)
        self.assertEqual(self.prefixes(), [])
        # (No file of this one names its install folder.)
        rc, path, _ = self.finish(self.start(PLAIN="1"))
        self.assertEqual(rc, 0)
        self.assertEqual(self.builds(), 3)
        self.assertTrue(os.path.isfile(os.path.join(path, "include", "fake.h")))
        self.assertEqual(self.leftovers(), [], "the stopped run's build folder is cleared")

    def test_a_run_that_waits_too_long_says_so(self):
        holder = self.start()
        self.wait_until(lambda: self.builds() == 1)
        rc, _, err = self.finish(self.start(LUMIRROW_WEB_DEPS_WAIT="1"))
        self.assertEqual(rc, 7)
        self.assertIn("still locked", err)
        open(self.hold, "w").close()
        self.assertEqual(self.finish(holder)[0], 0)

    def test_other_keys_prefixes_stay_while_recently_used(self):
        os.makedirs(self.web_deps)
        old = time.time() - 10 * 86400
        cases = {  # name: (files, their age in seconds ago or None for now)
            "prefix-used-now": ([".complete", ".used"], None),
            "prefix-used-long-ago": ([".complete", ".used"], old),
            "prefix-built-long-ago": ([".complete"], old),   # from before runs marked their use
            "prefix-built-lately": ([".complete"], None),
            "prefix-never-finished": ([], None),
        }
        for name, (files, when) in cases.items():
            os.makedirs(os.path.join(self.web_deps, name))
            for f in files:
                path = os.path.join(self.web_deps, name, f)
                open(path, "w").close()
                if when:
                    os.utime(path, (when, when))
        open(self.hold, "w").close()
        rc, path, _ = self.finish(self.start())
        self.assertEqual(rc, 0)
        self.assertEqual(self.prefixes(), sorted([os.path.basename(path), "prefix-built-lately",
                                                  "prefix-used-now"]))


if __name__ == "__main__":
    unittest.main()
