#!/usr/bin/env python3
"""Each ctest command the READMEs show that picks tests by name or label
(-R, -L) fails when it picks none (--no-tests=error): on a build of a part,
or after a test is renamed, such a command would otherwise pass having run
nothing.

    readme_ctest_check.py SOURCE_DIR
"""
import os
import re
import sys

PAGES = ["README.md", "cmake/README.md", "tools/agent/README.md", "bench/README.md"]
PICKS = re.compile(r"\bctest\b[^#`]*?\s-[RL]\s")


def commands(text):
    """The code of each line that runs ctest with a pick (a comment cut off)."""
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split(" # ", 1)[0]
        if code.lstrip().startswith("#"):
            continue
        if PICKS.search(code + " "):
            yield number, code.strip()


def main():
    root = sys.argv[1]
    faults = 0
    checked = 0
    for page in PAGES:
        path = os.path.join(root, page)
        if not os.path.exists(path):
            continue
        for number, code in commands(open(path, encoding="utf-8").read()):
            checked += 1
            if "--no-tests=error" not in code:
                print(f"{page}:{number}: '{code}' picks tests without --no-tests=error")
                faults += 1
    if faults:
        return 1
    if checked == 0:
        print("no ctest command that picks tests was found in " + ", ".join(PAGES))
        return 1
    print(f"{checked} ctest commands that pick tests fail when they pick none")
    return 0


if __name__ == "__main__":
    sys.exit(main())
