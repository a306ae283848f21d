#!/usr/bin/env python3
"""Checks the table of what each client call needs of the session
(src/client/cpi/cpi_gate_calls.h) against the export list, the calls'
definitions and the guide:

- the table has one row for each cpi_* function the library exports
  (tests/lib/orb_exports.txt), and no other;
- each call that needs a session or its connection passes the gate in its
  definition or its worker's (name_do): CPI_GATED(name, ...) or
  CPI_GATE(name), and no other call names the gate;
- the guide's table "What each call needs" lists each call under the need
  the table gives it ("every other call" stands for the handle rows).

  cpi_gate_table_check.py SOURCE_ROOT

Exit status 0 when all hold, 1 otherwise (each difference printed).
"""
import glob
import os
import re
import sys

NEED_ROW = {"nothing": "none", "a session": "session", "a session and its connection open": "connection"}


def table(root):
    text = open(os.path.join(root, "src/client/cpi/cpi_gate_calls.h")).read()
    return dict(re.findall(r"X\((cpi_\w+), (\w+)\)", text))


def exported(root):
    names = open(os.path.join(root, "tests/lib/orb_exports.txt")).read().split("\n")
    return {n.strip() for n in names if re.fullmatch(r"cpi_\w+", n.strip())}


def definitions(root):
    """Each cpi_* function's definition text, by name."""
    found = {}
    for path in glob.glob(os.path.join(root, "src/client/cpi/*.cpp")):
        text = open(path).read()
        for m in re.finditer(r"^[\w:*\s]*?\b(cpi_\w+)\([^;{]*\)\s*\{", text, re.M):
            depth, i = 1, m.end()
            while depth and i < len(text):
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            found.setdefault(m.group(1), text[m.start():i])
    return found


def guide_rows(root):
    text = open(os.path.join(root, "docs/client-interface.md")).read()
    section = text.split("## What each call needs", 1)[1].split("\n## ", 1)[0]
    rows = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 3 and cells[0] in NEED_ROW:
            rows[NEED_ROW[cells[0]]] = set(re.findall(r"`(cpi_\w+)`", cells[2]))
    return rows


def main():
    root = sys.argv[1]
    needs, errors = table(root), []
    exports = exported(root)
    errors += [f"{n}: exported, no row in the table" for n in sorted(exports - needs.keys())]
    errors += [f"{n}: a row in the table, not exported" for n in sorted(needs.keys() - exports)]
    bodies = definitions(root)
    for name, need in sorted(needs.items()):
        body = bodies.get(name, "") + bodies.get(name + "_do", "")
        gated = re.search(r"CPI_GATED?\(\s*" + name + r"\b", body) is not None
        if need in ("session", "connection") and not gated:
            errors.append(f"{name}: needs a {need}, and its definition does not pass the gate")
        if need not in ("session", "connection") and gated:
            errors.append(f"{name}: needs {need}, and its definition names the gate")
    rows = guide_rows(root)
    for need in ("none", "session", "connection"):
        listed = rows.get(need, set())
        want = {n for n, k in needs.items() if k == need}
        errors += [f"{n}: needs {need}, the guide's table does not list it so" for n in sorted(want - listed)]
        errors += [f"{n}: listed by the guide as needing {need}, not so in the table" for n in sorted(listed - want)]
    for line in errors:
        print(line, file=sys.stderr)
    if not errors:
        print(f"{len(needs)} calls: the table, the exports, the gate and the guide agree")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
