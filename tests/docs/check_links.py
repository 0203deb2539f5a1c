#!/usr/bin/env python3
"""Checks the relative links of README.md, docs/ and bench/README.md: each file they name exists
inside the repository, and each #anchor names a heading of its Markdown file by GitHub's anchor
rules."""

import re
import sys
import unicodedata
from pathlib import Path
from urllib.parse import unquote

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
LINK = re.compile(r"!?\[((?:[^\]\\]|\\.)*)\]\(\s*(<[^>]*>|[^)\s]*)(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
HTML_ANCHOR = re.compile(r"<a\s[^>]*\b(?:name|id)=\"([^\"]+)\"", re.IGNORECASE)
HTML_TAG = re.compile(r"<[^>]+>")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def text_lines(markdown):
    """The lines outside fenced code blocks, with their line numbers."""
    fence = None
    for number, line in enumerate(markdown.splitlines(), 1):
        opened = FENCE.match(line)
        if fence is None and opened:
            fence = opened.group(1)[0] * len(opened.group(1))
        elif fence is not None and line.strip().startswith(fence) and not line.strip().strip(fence[0]):
            fence = None
        elif fence is None:
            yield number, line


def heading_text(raw):
    """A heading as GitHub renders it to text: links as their text, code spans and emphasis as
    their content, HTML tags gone."""
    text = CODE_SPAN.sub(lambda m: m.group(2).strip(), raw)
    text = LINK.sub(lambda m: m.group(1), text)
    text = HTML_TAG.sub("", text)
    return re.sub(r"[*_]{1,3}(?=\S)(.+?)(?<=\S)[*_]{1,3}", r"\1", text)


def slug(text):
    """GitHub's anchor of a heading's text: lower case, punctuation dropped, spaces to '-'."""
    kept = []
    for char in text.lower():
        category = unicodedata.category(char)
        if char in " -" or category[0] in "LMN" or category == "Pc":
            kept.append("-" if char == " " else char)
    return "".join(kept)


def anchors(markdown):
    """Every anchor of a Markdown text: its headings' (the second of a name gets -1, the third
    -2, …) and those of its HTML anchors."""
    found = set()
    seen = {}
    for _, line in text_lines(markdown):
        heading = HEADING.match(line)
        if heading:
            base = slug(heading_text(heading.group(2)))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        found.update(HTML_ANCHOR.findall(line))
    return found


def links(markdown):
    """The link targets of a Markdown text with their line numbers, code left out."""
    for number, line in text_lines(markdown):
        prose = CODE_SPAN.sub("", line)
        targets = [m.group(2) for m in LINK.finditer(prose)]
        reference = REFERENCE.match(prose)
        if reference:
            targets.append(reference.group(1))
        for target in targets:
            yield number, target[1:-1] if target.startswith("<") else target


def check_file(path, root, anchor_cache):
    """The broken links of one Markdown file, as messages."""
    problems = []
    for number, target in links(path.read_text(encoding="utf-8")):
        if SCHEME.match(target) or target.startswith("//"):
            continue
        where = f"{path.relative_to(root)}:{number}: ({target})"
        name, _, anchor = target.partition("#")
        linked = (path.parent / unquote(name)).resolve() if name else path.resolve()
        if root not in linked.parents and linked != root:
            problems.append(f"{where} leaves the repository")
            continue
        if not linked.exists():
            problems.append(f"{where} names no file")
            continue
        if not anchor:
            continue
        if linked.suffix.lower() != ".md" or not linked.is_file():
            problems.append(f"{where} has an anchor, but is no Markdown file")
            continue
        if linked not in anchor_cache:
            anchor_cache[linked] = anchors(linked.read_text(encoding="utf-8"))
        if unquote(anchor) not in anchor_cache[linked]:
            problems.append(f"{where} names no heading #{anchor} of {linked.relative_to(root)}")
    return problems


def main(arguments):
    if len(arguments) != 1:
        print("usage: check_links.py REPOSITORY", file=sys.stderr)
        return 2
    root = Path(arguments[0]).resolve()
    readme = root / "README.md"
    if not readme.is_file():
        print(f"{readme} does not exist", file=sys.stderr)
        return 1
    files = [readme, root / "bench" / "README.md"] + sorted((root / "docs").rglob("*.md"))
    files = [path for path in files if path.is_file()]
    cache = {}
    problems = [problem for path in files for problem in check_file(path, root, cache)]
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
