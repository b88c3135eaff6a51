#!/usr/bin/env python3
"""Checks the links of the documentation: every relative link or image target of README.md,
docs/*.md and bench/results/README.md names a file or folder of the tree, and every #anchor
names a heading of the Markdown page it points into (GitHub's heading ids). Links to other sites
are not followed. Prints each broken link as FILE:LINE: TARGET and exits 1 if there is one.

Usage: check-links.py SOURCE_DIR
"""
import os
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines outside fenced and indented code blocks, with inline code blanked out, as
    (line number, text) pairs."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    ") or line.startswith("\t"):
            continue
        yield number, re.sub(r"`[^`]*`", "``", line)


def heading_ids(path):
    """The ids GitHub gives the headings of a Markdown file: lower case, punctuation dropped,
    spaces turned into hyphens, repeats numbered -1, -2, ..."""
    ids, seen = set(), {}
    with open(path, encoding="utf-8") as f:
        text = f.read()
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        match = None if fenced else HEADING.match(line)
        if not match:
            continue
        title = re.sub(r"`([^`]*)`", r"\1", match.group(2))
        title = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", title)
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        ids.add(slug if count == 0 else f"{slug}-{count}")
    return ids


def main():
    root = os.path.abspath(sys.argv[1])
    pages = ["README.md", os.path.join("bench", "results", "README.md")]
    pages += sorted(os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs"))
                    if name.endswith(".md"))
    broken = []
    checked = 0
    for page in pages:
        page_path = os.path.join(root, page)
        with open(page_path, encoding="utf-8") as f:
            text = f.read()
        for number, line in prose_lines(text):
            for target in LINK.findall(line):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # another site or a mail address
                checked += 1
                path, _, anchor = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page_path), path)) \
                    if path else page_path
                if not resolved.startswith(root + os.sep) and resolved != root:
                    broken.append(f"{page}:{number}: {target} (outside the tree)")
                elif not os.path.exists(resolved):
                    broken.append(f"{page}:{number}: {target} (no such file)")
                elif anchor and resolved.endswith(".md") and anchor not in heading_ids(resolved):
                    broken.append(f"{page}:{number}: {target} (no such heading)")
    for line in broken:
        print(line, file=sys.stderr)
    print(f"{checked} links checked in {len(pages)} pages, {len(broken)} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
