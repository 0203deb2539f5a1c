#!/usr/bin/env python3
"""The link checker against small repositories of its own: GitHub's anchors, and each kind of
broken link found while links in code stay unread."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_links  # noqa: E402


class AnchorTest(unittest.TestCase):
    def test_headings_give_githubs_anchors(self):
        cases = [
            ("# The gallery window's rooms and threads", "the-gallery-windows-rooms-and-threads"),
            ("## `--json` and `-i FILE`", "--json-and--i-file"),
            ("### Size, fonts, keys and boxes", "size-fonts-keys-and-boxes"),
            ("## 主图 / 详情 (Chinese)", "主图--详情-chinese"),
            ("## A [linked](other.md) *word* ##", "a-linked-word"),
            ("## snake_case stays", "snake_case-stays"),
        ]
        for heading, anchor in cases:
            with self.subTest(heading=heading):
                self.assertIn(anchor, check_links.anchors(heading + "\n"))

    def test_a_repeated_heading_is_numbered_and_code_is_no_heading(self):
        found = check_links.anchors("# Examples\n## Examples\n```\n# Examples\n```\n### Examples\n")
        self.assertEqual(found, {"examples", "examples-1", "examples-2"})


class BrokenLinkTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)
        (self.root / "docs").mkdir()
        (self.root / "docs" / "guide.md").write_text("# Guide\n\n## The JSON keys\n", encoding="utf-8")
        (self.root / "picture.png").write_bytes(b"\x89PNG")

    def tearDown(self):
        self.folder.cleanup()

    def problems(self, readme):
        (self.root / "README.md").write_text(readme, encoding="utf-8")
        return check_links.check_file(self.root / "README.md", self.root.resolve(), {})

    def test_links_that_resolve_pass(self):
        self.assertEqual(self.problems(
            "# Top\n[a](docs/guide.md) [b](docs/guide.md#the-json-keys) ![c](picture.png)\n"
            "[d](#top) [e](https://127.0.0.1/x) [f](<docs/guide.md#guide> \"title\")\n"
            "`[g](missing.md)`\n```\n[h](missing.md)\n```\n[i]: docs/guide.md\n"), [])

    def test_each_broken_link_is_told(self):
        cases = [
            ("[a](docs/missing.md)", "names no file"),
            ("[a](docs/guide.md#the-json-key)", "names no heading #the-json-key"),
            ("[a](#nowhere)", "names no heading #nowhere"),
            ("![a](pictures/screenshot.png)", "names no file"),
            ("[a](picture.png#top)", "is no Markdown file"),
            ("[a](../outside.md)", "leaves the repository"),
            ("[a]: docs/gone.md", "names no file"),
        ]
        for line, told in cases:
            with self.subTest(line=line):
                problems = self.problems("# Top\n\n" + line + "\n")
                self.assertEqual(len(problems), 1, problems)
                self.assertIn("README.md:3:", problems[0])
                self.assertIn(told, problems[0])

    def test_the_whole_check_fails_on_a_broken_link_in_docs(self):
        (self.root / "README.md").write_text("[a](docs/guide.md)\n", encoding="utf-8")
        self.assertEqual(check_links.main([str(self.root)]), 0)
        guide = self.root / "docs" / "guide.md"
        guide.write_text("# Guide\n[back](../README.md#nothing)\n", encoding="utf-8")
        self.assertEqual(check_links.main([str(self.root)]), 1)


if __name__ == "__main__":
    unittest.main()
