#!/usr/bin/env python3
"""Checks that docs/client-interface.md gives every function the installed
headers declare its place in the reference (its "## Reference" section):
each is declared in one of the section's C blocks, and text follows that
block before the next block or heading, where the page says what it does.
The functions are those tests/lib/header_calls.py reads from the headers as
C and C++ compilers see them.

The headers are read from INCLUDE_DIR laid out as installed
(include/orbisan: "client/cpi_obj.h", ...), or, with HEADER arguments,
copied from INCLUDE_DIR (the source folder src/) into that layout first:

  guide_calls_check.py PAGE INCLUDE_DIR CC CXX [HEADER...]
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import header_calls  # noqa: E402

SECTION = "\n## Reference\n"
C_BLOCK = re.compile(r"^```c\n(.*?)^```$", re.S | re.M)


def described_blocks(section):
    """The C blocks of the section that text follows before the next block
    or heading."""
    parts = C_BLOCK.split(section)  # text, block, text, block, ..., text
    blocks = []
    for i in range(1, len(parts), 2):
        after = re.split(r"^#", parts[i + 1], maxsplit=1, flags=re.M)[0]
        if after.strip():
            blocks.append(parts[i])
    return blocks


def missing(page, names):
    """The lines saying which of names the reference does not declare, or
    declares in a block no text follows."""
    if SECTION not in page:
        return ["the page has no reference section"]
    section = page.split(SECTION, 1)[1]
    declared = "\n".join(C_BLOCK.findall(section))
    described = "\n".join(described_blocks(section))
    lines = []
    for name in names:
        if not re.search(rf"\b{name}\(", declared):
            lines.append(f"{name}: no declaration in the reference")
        elif not re.search(rf"\b{name}\(", described):
            lines.append(f"{name}: declared in the reference with no text after its block")
    return lines


def check(page_path, include, cc, cxx):
    page = open(page_path, encoding="utf-8").read()
    try:
        in_c, cxx_only = header_calls.functions(include, cc, cxx)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 1
    names = in_c + cxx_only
    if not names:
        print(f"no function declared by the headers under {include}", file=sys.stderr)
        return 1
    lines = missing(page, names)
    for line in lines:
        print(line, file=sys.stderr)
    if lines:
        print(f"{page_path}: {len(lines)} place(s) missing for the {len(names)} functions the installed headers "
              "declare", file=sys.stderr)
        return 1
    print(f"the reference declares each of the {len(names)} functions the installed headers declare, with its text")
    return 0


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    page, include, cc, cxx, headers = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3], sys.argv[4], \
        sys.argv[5:]
    if not headers:
        return check(page, include, cc, cxx)
    with tempfile.TemporaryDirectory() as installed:
        for header in headers:
            os.makedirs(os.path.join(installed, os.path.dirname(header)), exist_ok=True)
            shutil.copy(os.path.join(include, header), os.path.join(installed, header))
        return check(page, os.path.realpath(installed), cc, cxx)


if __name__ == "__main__":
    sys.exit(main())
