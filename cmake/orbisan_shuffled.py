#!/usr/bin/env python3
"""Writes, after a test program is linked, the GoogleTest flag file of each
of its test files: orbisan_shuffled.py <program> <folder> <suite> <test file>...

The program holds the tests of several files; GoogleTest's JSON listing says
which file defines each test. <folder>/<suite>_<file stem>.flags selects the
tests of that file (the "Shuffled.<suite>_<file stem>" test of a program of
several files runs it with --gtest_flagfile=<it>). A file without a test in
this build fails the build, naming it (its flag file, if one is left from an
earlier build, is removed): a test with nothing to check in a build skips,
saying why, rather than vanishing (cmake/orbisan_test_builds.py checks the
sources for it when the suites are registered).
"""
import json
import os
import subprocess
import sys
import tempfile


def tests_by_file(program, build_dir):
    """Each test file's tests, by the file's real path: the listing gives a
    file as it was compiled, which is relative to the build folder when the
    compiler was given a relative path."""
    with tempfile.TemporaryDirectory() as scratch:
        listing = os.path.join(scratch, "tests.json")
        subprocess.run([program, "--gtest_list_tests", "--gtest_output=json:" + listing],
                       check=True, stdout=subprocess.DEVNULL)
        with open(listing, encoding="utf-8") as f:
            suites = json.load(f)["testsuites"]
    found = {}
    for suite in suites:
        for test in suite["testsuite"]:
            source = os.path.realpath(os.path.join(build_dir, test.get("file", "")))
            found.setdefault(source, []).append(suite["name"] + "." + test["name"])
    return found


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".new", path)


def main():
    program, folder, suite, sources = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(folder, exist_ok=True)
    # The flag files' folder lies in the build folder, where the compiler runs.
    found = tests_by_file(program, os.path.dirname(os.path.abspath(folder)))
    missing = 0
    for source in sources:
        stem = os.path.basename(source).split(".")[0]
        path = os.path.join(folder, suite + "_" + stem + ".flags")
        names = found.get(os.path.realpath(source))
        if not names:
            print(f"{program} holds no test of {source}: a test with nothing to check in this build "
                  "skips (GTEST_SKIP), naming why", file=sys.stderr)
            if os.path.exists(path):
                os.remove(path)
            missing += 1
            continue
        write_if_changed(path, "--gtest_filter=" + ":".join(names) + "\n")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
