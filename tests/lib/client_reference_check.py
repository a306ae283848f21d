#!/usr/bin/env python3
"""Checks the reference of docs/client-interface.md (its "## Reference"
section) against the installed headers' sources:
- every exported call the page names (`cpi_x(` or `cpi_x` in backticks) has
  its declaration in one of the reference's C blocks, as its header has it;
- every declaration, record and #define those blocks show is in a header
  exactly so (a changed header fails until the page shows the change);
- every record the page names (`cpi_ty_x`, `cmn_ty_decimal`) is shown.

  client_reference_check.py PAGE SRC_DIR
"""
import glob
import os
import re
import sys

DECLARATION = re.compile(r"ORB_API[^;]*;")
RECORD = re.compile(r"struct (\w+) \{.*?\n\};", re.S)
DEFINE = re.compile(r"^#define .*$", re.M)
SECTION = "\n## Reference\n"


def headers(src):
    paths = sorted(glob.glob(os.path.join(src, "client", "cpi_*.h")))
    paths.append(os.path.join(src, "core", "cmn", "cmn_dec_rec.h"))
    return {os.path.relpath(p, src): open(p, encoding="utf-8").read() for p in paths}


def exported(texts):
    calls = {}
    for text in texts.values():
        for d in DECLARATION.findall(text):
            calls[re.search(r"(\w+)\(", d).group(1)] = d
    return calls


def c_blocks(section):
    return re.findall(r"^```c\n(.*?)^```$", section, re.S | re.M)


def main():
    page_path, src = sys.argv[1], sys.argv[2]
    page = open(page_path, encoding="utf-8").read()
    if SECTION not in page:
        print(f"{page_path} has no reference section", file=sys.stderr)
        return 1
    section = page.split(SECTION, 1)[1]
    texts = headers(src)
    calls = exported(texts)
    shown = "\n".join(c_blocks(section))
    failures = []
    named = set(re.findall(r"\b(cpi_\w+)\(", page)) | set(re.findall(r"`(cpi_\w+)`", page))
    for name in sorted(n for n in named if n in calls):
        if calls[name] not in shown:
            failures.append(f"the reference does not declare {name} as its header does")
    everything = "\n".join(texts.values())
    for item in DECLARATION.findall(shown) + [m.group(0) for m in RECORD.finditer(shown)] + DEFINE.findall(shown):
        if item not in everything:
            failures.append(f"the reference shows what no header holds:\n{item}")
    records = {m.group(1) for m in RECORD.finditer(shown)}
    for name in sorted(set(re.findall(r"`((?:cpi|cmn)_ty_\w+)`", page))):
        if name in re.findall(r"struct (\w+) \{", everything) and name not in records:
            failures.append(f"the reference does not show the record {name}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print(f"the reference declares the {len([n for n in named if n in calls])} calls the page names as their headers do")
    return 0


if __name__ == "__main__":
    sys.exit(main())
