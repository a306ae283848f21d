#!/usr/bin/env python3
"""Configures a build of chosen test files (ORBISAN_TEST_FILES) and checks
that each of its link lines names only libraries that exist.

A suite's helpers may link another suite's helpers (testhelp_core,
testhelp_kclassic, testhelp_schema); a build that chooses none of that
other suite's files must still make them, or its programs are linked with
`-ltesthelp_core`, which no linker finds. The files chosen here are one of
each suite whose helpers lean on another suite's, and none of the suites
they lean on.

    orbisan_part_links.py SOURCE_DIR CMAKE CXX

The build folder is made under TMPDIR and removed once the check passes.

Exits 0 when the configure passes and every `-lNAME` of build.ninja is a
library the compiler's linker finds; 1 naming what is not.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# One test file of each suite that links another suite's helpers.
CHOSEN = ["dbs_obj_test", "adp_bar_sql_test", "bo_choice_test", "cpi_qry_test"]


def configure(source, build, cmake):
    """Configures the part build; returns its output when it fails."""
    # Unity groups change no link line: without them the configure is
    # quicker (no grouping of each library's files).
    command = [cmake, "-S", source, "-B", build, "-G", "Ninja",
               "-DORBISAN_TEST_FILES=" + ";".join(CHOSEN),
               "-DORBISAN_PRODUCT_BATCH=1", "-DORBISAN_HELPER_BATCH=1", "-DORBISAN_TEST_UNITY=OFF"]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return None if done.returncode == 0 else done.stdout


def linked_names(build):
    """Every NAME of a `-lNAME` on the build's link lines."""
    names = set()
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as ninja:
        for line in ninja:
            if line.lstrip().startswith("LINK_LIBRARIES ="):
                names.update(re.findall(r"(?:^|\s)-l([\w.+-]+)", line.split("=", 1)[1]))
    return names


def found_by_linker(cxx, name):
    """Whether the compiler's linker finds libNAME (shared or static)."""
    for suffix in (".so", ".a"):
        wanted = "lib" + name + suffix
        found = subprocess.run([cxx, "-print-file-name=" + wanted], stdout=subprocess.PIPE,
                               text=True).stdout.strip()
        if found != wanted:
            return True
    return False


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    source, cmake, cxx = sys.argv[1:]
    build = tempfile.mkdtemp(prefix="part-links-")
    failed = configure(source, build, cmake)
    if failed is not None:
        print(failed)
        print("the build of " + ";".join(CHOSEN) + " alone does not configure")
        return 1
    missing = sorted(n for n in linked_names(build) if not found_by_linker(cxx, n))
    for name in missing:
        print("a link line of the build of " + ";".join(CHOSEN) + " alone names -l" + name +
              ", which is neither a target of that build nor a library the linker finds")
    if missing:
        return 1
    print("every link line of the build of " + ";".join(CHOSEN) + " alone names what exists")
    shutil.rmtree(build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
