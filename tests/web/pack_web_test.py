#!/usr/bin/python3
"""How web/pack_web.py splits a pack into the browser's data files (a small made-up pack)."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("pack_web", os.path.join(HERE, "..", "..", "web", "pack_web.py"))
pack_web = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pack_web)

MANIFEST = """# name<TAB>range<TAB>attributes
AMAZING_%d.mp3\t0-54\tkind=mp3 voice=AMAZING
GOOD_1_%d.mp3\t0-54\tkind=mp3 voice=GOOD
monster_%d.mp3\t1-16\tkind=mp3 sfx=monster
Level_%d.png\t1-7\tkind=png size=10x10
"""
LANGUAGES = "# number code name voice\n3\tbe\tБеларуская\tbe\n10\tde\tDeutsch\tde\n13\ten\tEnglish\tflite:rms\n" \
            "54\tzh\t中文\tcmn\n"
FONTMAP = "*\tLiberationSans-Regular.ttf\nscript:Latn\tNotoSans-Bold.ttf\nscript:Hani\tNotoSansCJK-Bold.ttc\n" \
          "script:Hang\tNotoSansCJK-Bold.ttc\n"
FILES = ["AMAZING_10.mp3", "AMAZING_13.mp3", "AMAZING_3.mp3", "GOOD_1_10.mp3", "GOOD_1_13.mp3",
         "monster_3.mp3", "monster_10.mp3", "monster_13.mp3", "Level_3.png",
         "word1_1_10.mp3", "word1_1_13.mp3", "word3_12_54.mp3", "tap button.mp3", "MultiLanguage.plist",
         "lang/de/BINGO.mp3", "lang/zh/BINGO.mp3", "fonts/fontmap.txt", "fonts/NotoSans-Bold.ttf",
         "fonts/LiberationSans-Regular.ttf", "fonts/NotoSansCJK-Bold.ttc"]


class Split(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.dir.name
        self.res = os.path.join(root, "resources")
        for f in FILES:
            os.makedirs(os.path.dirname(os.path.join(self.res, f)), exist_ok=True)
            with open(os.path.join(self.res, f), "w", encoding="utf-8") as out:
                out.write(FONTMAP if f == "fonts/fontmap.txt" else f)
        with open(os.path.join(root, "manifest.txt"), "w", encoding="utf-8") as out:
            out.write(MANIFEST)
        with open(os.path.join(root, "languages.tsv"), "w", encoding="utf-8") as out:
            out.write(LANGUAGES)
        languages = pack_web.read_languages(os.path.join(root, "languages.tsv"))
        patterns = pack_web.language_file_patterns(os.path.join(root, "manifest.txt"))
        self.packages, self.needs = pack_web.split(self.res, languages, patterns)

    def tearDown(self):
        self.dir.cleanup()

    def test_each_language_gets_its_own_recordings(self):
        self.assertEqual(sorted(self.packages["lang-de"]),
                         ["AMAZING_10.mp3", "GOOD_1_10.mp3", "lang/de/BINGO.mp3", "word1_1_10.mp3"])
        self.assertEqual(sorted(self.packages["lang-be"]), ["AMAZING_3.mp3"])
        self.assertEqual(sorted(self.packages["lang-zh"]), ["lang/zh/BINGO.mp3", "word3_12_54.mp3"])

    def test_numbered_files_that_are_not_voices_stay_in_the_base(self):
        # monster_3.mp3 is the third monster's noise, not a Belarusian recording.
        base = set(self.packages["base"])
        for f in ["monster_3.mp3", "monster_10.mp3", "Level_3.png", "tap button.mp3", "MultiLanguage.plist"]:
            self.assertIn(f, base)

    def test_english_is_the_fallback_and_stays_in_the_base(self):
        base = set(self.packages["base"])
        for f in ["AMAZING_13.mp3", "GOOD_1_13.mp3", "word1_1_13.mp3"]:
            self.assertIn(f, base)
        self.assertNotIn("lang-en", self.packages)
        self.assertEqual(self.needs[13], [])

    def test_the_cjk_font_is_apart_and_fetched_for_languages_written_in_it(self):
        self.assertEqual(self.packages["cjk"], ["fonts/NotoSansCJK-Bold.ttc"])
        self.assertIn("fonts/NotoSans-Bold.ttf", self.packages["base"])
        self.assertEqual(self.needs[54], ["cjk", "lang-zh"])
        self.assertEqual(self.needs[10], ["lang-de"])

    def test_every_file_is_in_exactly_one_data_file(self):
        everything = [f for files in self.packages.values() for f in files]
        self.assertEqual(sorted(everything), sorted(FILES))


if __name__ == "__main__":
    unittest.main()
