"""Runs the first fenced block of a language in a Markdown page, in the
current folder: the pages' examples run as they are written.

    python3 scripts/doc_block.py PAGE LANGUAGE
"""
import re
import sys


def block(page, language):
    with open(page, encoding="utf-8") as f:
        found = re.search(rf"^```{re.escape(language)}\n(.*?)^```$", f.read(), re.M | re.S)
    if not found:
        sys.exit(f"doc_block.py: {page} has no {language} block")
    return found.group(1)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    code = block(sys.argv[1], sys.argv[2])
    exec(compile(code, f"{sys.argv[1]} ({sys.argv[2]} block)", "exec"), {"__name__": "__main__"})
