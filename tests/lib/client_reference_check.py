#!/usr/bin/env python3
"""Checks the reference of docs/client-interface.md (its "## Reference"
section) against the installed headers' sources:
- every exported call the page names (`cpi_x(` or `cpi_x` in backticks) has
  its declaration in one of the reference's C blocks, as its header has it;
- every declaration, record and #define those blocks show is in a header
  exactly so (a changed header fails until the page shows the change);
- every record the page names (`cpi_ty_x`, `cmn_ty_decimal`) is shown;
- the calls the page marks as the library's own are those the headers mark
  so: in the page, the calls of a C block whose text begins "The library's
  own", and a call of a bullet "- `cpi_x`: the library's own"; in a header,
  a declaration whose comment lines right above it hold one beginning
  "The library's own".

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
OWN = "The library's own"
C_BLOCK = re.compile(r"^```c\n(.*?)^```$", re.S | re.M)
OWN_BULLET = re.compile(r"^- `(cpi_\w+)`: the library's own", re.M)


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
    return C_BLOCK.findall(section)


def call_name(declaration):
    return re.search(r"(\w+)\(", declaration).group(1)


def page_own(section):
    """The calls the reference marks as the library's own."""
    parts = C_BLOCK.split(section)  # text, block, text, block, ..., text
    marked = set(OWN_BULLET.findall(section))
    for i in range(1, len(parts), 2):
        if parts[i + 1].lstrip().startswith(OWN):
            marked.update(call_name(d) for d in DECLARATION.findall(parts[i]))
    return marked


def header_own(texts):
    """The calls the headers mark as the library's own at their declarations."""
    marked = set()
    for text in texts.values():
        lines = text.splitlines()
        for i, line in enumerate(lines):
            if not line.startswith("ORB_API"):
                continue
            above = i - 1
            while above >= 0 and lines[above].startswith("//"):
                if lines[above][2:].strip().startswith(OWN):
                    marked.add(call_name(line))
                    break
                above -= 1
    return marked


def own_marks_differ(section, texts):
    """A line for each call the page and the headers do not both mark as
    the library's own, or do not both leave unmarked."""
    page, headers = page_own(section), header_own(texts)
    return [f"the reference marks {n} as the library's own, its header does not" for n in sorted(page - headers)] + \
        [f"the header marks {n} as the library's own, the reference does not" for n in sorted(headers - page)]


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
    failures += own_marks_differ(section, texts)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print(f"the reference declares the {len([n for n in named if n in calls])} calls the page names as their headers do, "
          f"and it and the headers mark the same {len(header_own(texts))} as the library's own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
