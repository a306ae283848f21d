#!/usr/bin/env python3
"""Every test file holds a test in every build.

A test file whose tests sit under preprocessor conditionals (an address
sanitizer build, a processor) holds no test in a build that takes none of
its branches: its shuffled run then has nothing to run and fails, or a
one-file program passes having checked nothing. A test with nothing to
check in a build says so instead (an #else branch whose test skips, naming
why). The suites' registration runs this check on their test files.

  orbisan_test_builds.py check FILE...
      exit 1 naming each file that holds no test in some build (all of
      its tests under #if/#ifdef/#ifndef/#elif branches without an #else,
      or a branch without a test), else 0;
  orbisan_test_builds.py self-test
      the check on a table of small files: each shape is refused or passed
      as its row says.
A test is a line starting with TEST, TEST_F, TEST_P, TYPED_TEST or
TYPED_TEST_P and "(" (GoogleTest's macros, as the suites write them),
outside comments and raw strings (read with the unity grouping's tokenizer).
"""
import re
import sys
import tempfile
from pathlib import Path

from orbisan_unity_names import TOKEN

DIRECTIVE = re.compile(r"^\s*#\s*(ifdef|ifndef|if|elif|else|endif)\b")
TEST = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(")


class Group:
    """One #if ... #endif: its branches (lists of items) and whether it has
    an #else."""

    def __init__(self):
        self.branches = [[]]
        self.has_else = False


def parse(lines):
    """The file's items (True for a test, a Group for a conditional), or a
    text naming what is unbalanced."""
    top = []
    open_groups = []
    for number, line in enumerate(lines, 1):
        items = open_groups[-1].branches[-1] if open_groups else top
        if TEST.match(line):
            items.append(True)
            continue
        directive = DIRECTIVE.match(line)
        if not directive:
            continue
        word = directive.group(1)
        if word.startswith("if"):
            group = Group()
            items.append(group)
            open_groups.append(group)
        elif not open_groups:
            return f"line {number}: #{word} without #if"
        elif word == "elif":
            open_groups[-1].branches.append([])
        elif word == "else":
            open_groups[-1].branches.append([])
            open_groups[-1].has_else = True
        else:
            open_groups.pop()
    if open_groups:
        return "an #if without #endif"
    return top


def code_lines(text):
    """The text's lines with its comments and raw strings blanked, their line breaks kept: a
    test or a directive inside one is none. Only a block comment or a raw string can hide the
    start of a line, so a text with neither is read as it is."""
    if "/*" not in text and 'R"' not in text:
        return text.splitlines()

    def blank(match):
        if match.lastgroup not in ("comment", "raw"):
            return match.group()
        return "\n" * match.group().count("\n") or " "
    return TOKEN.sub(blank, text).splitlines()


def always_tested(items):
    """Whether every build of these items holds a test."""
    for item in items:
        if item is True:
            return True
        if item.has_else and all(always_tested(b) for b in item.branches):
            return True
    return False


def fault(path):
    """Why the file holds no test in some build, or None."""
    items = parse(code_lines(Path(path).read_text(encoding="utf-8", errors="replace")))
    if isinstance(items, str):
        return items
    if not always_tested(items):
        return ("holds no test in some build: give each conditional branch of its tests a test, and an #else "
                "whose test skips naming why (GTEST_SKIP)")
    return None


def check(paths):
    faults = [(p, fault(p)) for p in paths]
    faults = [(p, why) for p, why in faults if why]
    for path, why in faults:
        print(f"{path}: {why}", file=sys.stderr)
    return 1 if faults else 0


# (what the file is, its text, whether the check refuses it)
CASES = [
    ("a test outside any conditional", "TEST(A, B) {}\n", False),
    ("no test at all", "int f() { return 1; }\n", True),
    ("its only test under #ifdef", "#ifdef X\nTEST(A, B) {}\n#endif\n", True),
    ("its only test under #ifndef", "#ifndef X\nTEST(A, B) {}\n#endif\n", True),
    ("tests under #if and an #else that skips", "#if X\nTEST(A, B) {}\n#else\nTEST(A, B) { GTEST_SKIP(); }\n#endif\n",
     False),
    ("an #else without a test", "#if X\nTEST(A, B) {}\n#else\nint f();\n#endif\n", True),
    ("tests under #if and #elif, no #else", "#if X\nTEST(A, B) {}\n#elif Y\nTEST(A, C) {}\n#endif\n", True),
    ("an #elif without a test", "#if X\nTEST(A, B) {}\n#elif Y\n#else\nTEST(A, C) {}\n#endif\n", True),
    ("tests in every branch", "#if X\nTEST(A, B) {}\n#elif Y\nTEST(A, C) {}\n#else\nTEST_F(A, D) {}\n#endif\n", False),
    ("a test beside tests under #ifdef", "#ifdef X\nTEST(A, B) {}\n#endif\nTEST_F(A, C) {}\n", False),
    ("nested, every branch tested",
     "#ifdef X\n#ifdef Y\nTEST(A, B) {}\n#else\nTEST(A, C) {}\n#endif\n#else\nTEST(A, D) {}\n#endif\n", False),
    ("nested, the inner #ifdef without #else",
     "#ifdef X\n#ifdef Y\nTEST(A, B) {}\n#endif\n#else\nTEST(A, D) {}\n#endif\n", True),
    ("a directive written with blanks", "#  if defined(X)\nTEST_P(A, B) {}\n  # endif\n", True),
    ("an #endif without #if", "TEST(A, B) {}\n#endif\n", True),
    ("an #if without #endif", "TEST(A, B) {}\n#if X\n", True),
    ("a test macro's name inside a word", "#ifdef X\nTEST(A, B) {}\n#endif\nMY_TEST(A, C)\n", True),
    ("its only test in a /* */ comment", "int f();\n/* Off for now:\nTEST(A, B) {}\n*/\n", True),
    ("its only test in a raw string", 'const char* k = R"(\nTEST(A, B) {}\n)";\n', True),
    ("an #ifdef in a comment before a test", "/*\n#ifdef X\n*/\nTEST(A, B) {}\n", False),
]


def self_test():
    wrong = 0
    with tempfile.TemporaryDirectory(prefix="orbisan_test_builds.") as folder:
        for what, text, refused in CASES:
            path = Path(folder, "case_test.cpp")
            path.write_text(text)
            found = fault(str(path))
            if (found is not None) != refused:
                print(f"{what}: {'passed' if found is None else 'refused: ' + found}, should be "
                      f"{'refused' if refused else 'passed'}", file=sys.stderr)
                wrong += 1
    if wrong:
        return 1
    print(f"{len(CASES)} shapes of test file each refused or passed as they should be")
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "check":
        return check(argv[2:])
    if len(argv) == 2 and argv[1] == "self-test":
        return self_test()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
