"""The translations in translations/ against the sources: every text the
programs show has a finished translation in each .ts, with the same
placeholders (%1, %2...) and keyboard accelerators (&X) as its Japanese
source, and the English one holds no Japanese. Run by ctest as
`translations`; scripts/update-translations.sh adds the entries a new text
needs."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SOURCE = os.environ["KOVA_SOURCE_DIR"]
LUPDATE = os.environ["KOVA_LUPDATE"]
JAPANESE = re.compile("[\u3000-\u30ff\u4e00-\u9fff\uff01-\uff9f]")


def text_of(element):
    """The text of a <source> or <translation>, with lupdate's <byte value="xd"/> as characters."""
    if element is None:
        return None
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            parts.append(chr(int(child.get("value").lstrip("x"), 16)))
        parts.append(child.tail or "")
    return "".join(parts)


def messages(path):
    """{(context, source): (translation, type)} of a .ts file."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, text_of(message.find("source")))] = (text_of(translation), translation.get("type"))
    return found


def placeholders(text):
    return sorted(re.findall(r"%\d", text))


def accelerators(text):
    return len(re.findall(r"&[^&]", text.replace("&&", "")))


class Translations(unittest.TestCase):
    def ts_files(self):
        folder = os.path.join(SOURCE, "translations")
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".ts"))
        self.assertIn(os.path.join(folder, "kova_en.ts"), files)
        return files

    def test_every_text_of_the_sources_is_translated_and_nothing_else(self):
        for ts in self.ts_files():
            with self.subTest(ts=os.path.basename(ts)), tempfile.TemporaryDirectory() as tmp:
                fresh = os.path.join(tmp, os.path.basename(ts))
                shutil.copy(ts, fresh)
                subprocess.run([LUPDATE, "-I", SOURCE, "-no-obsolete", "-locations", "none", "-source-language", "ja",
                                "kova", "common", "vestamo", "platform", "-ts", fresh],
                               cwd=SOURCE, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                kept, wanted = messages(ts), messages(fresh)
                self.assertEqual(sorted(set(wanted) - set(kept)), [], "texts with no entry: run scripts/update-translations.sh")
                self.assertEqual(sorted(set(kept) - set(wanted)), [], "entries of texts no longer in the sources")
                unfinished = [key for key, (text, kind) in kept.items() if kind is not None or not text]
                self.assertEqual(unfinished, [], "unfinished translations")

    def test_translations_keep_placeholders_and_accelerators(self):
        for ts in self.ts_files():
            for (context, source), (text, _) in messages(ts).items():
                if not text:
                    continue
                with self.subTest(context=context, source=source):
                    self.assertEqual(placeholders(text), placeholders(source))
                    self.assertEqual(accelerators(text), accelerators(source))

    def test_english_holds_no_japanese(self):
        path = os.path.join(SOURCE, "translations", "kova_en.ts")
        for (context, source), (text, _) in messages(path).items():
            self.assertFalse(text and JAPANESE.search(text), "%s: %s -> %s" % (context, source, text))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
