#!/usr/bin/env python3
"""Every test name of a ctest registration once.

ctest keys its fixtures by test name: with two tests of one name, the
clean-up of a fixture (the run's MariaDB server) starts once the first of
them has ended, under the second. The test programs' cases are listed when
ctest starts (gtest_discover_tests), so the names are checked there, by a
test of the run itself, rather than when the build is configured.

  orbisan_test_names.py check BUILD_DIR
      exit 1 when a name is registered more than once (each named with its
      count and commands), else 0;
  orbisan_test_names.py self-test
      the check on a registration of its own with a name given twice:
      exit 0 when it fails naming that test, and passes once the name is
      given once.
ORBISAN_CTEST names the ctest to list with (else the one on the PATH).
"""
import json
import os
import subprocess
import sys
import tempfile
from collections import defaultdict
from pathlib import Path


def registered(build_dir):
    """The tests ctest lists in build_dir: (name, command) pairs."""
    ctest = os.environ.get("ORBISAN_CTEST", "ctest")
    listing = subprocess.run([ctest, "--test-dir", str(build_dir), "--show-only=json-v1"],
                             capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        raise RuntimeError(f"ctest could not list the tests of {build_dir}:\n{listing.stderr}")
    tests = json.loads(listing.stdout[listing.stdout.index("{"):])["tests"]
    return [(t["name"], " ".join(t.get("command", []))) for t in tests]


def duplicates(tests):
    """Each name given more than once, with the commands of its tests."""
    commands = defaultdict(list)
    for name, command in tests:
        commands[name].append(command)
    return {name: cmds for name, cmds in commands.items() if len(cmds) > 1}


def check(build_dir):
    tests = registered(build_dir)
    twice = duplicates(tests)
    for name, cmds in sorted(twice.items()):
        print(f"{name} is registered {len(cmds)} times:", file=sys.stderr)
        for command in cmds:
            print(f"  {command}", file=sys.stderr)
    if twice:
        print(f"{len(twice)} test name(s) registered more than once: give each test a name of its own",
              file=sys.stderr)
        return 1
    print(f"{len(tests)} tests, each name once")
    return 0


def check_of(tests_file_text):
    """The check's exit status and its report on a registration of tests."""
    with tempfile.TemporaryDirectory(prefix="orbisan_test_names.") as folder:
        Path(folder, "CTestTestfile.cmake").write_text(tests_file_text)
        run = subprocess.run([sys.executable, __file__, "check", folder], capture_output=True, text=True,
                             check=False)
        return run.returncode, run.stdout + run.stderr


def self_test():
    once = 'add_test(Suite.First "true")\nadd_test(Suite.Second "true")\n'
    twice = once + 'add_test(Suite.First "false")\n'
    status, report = check_of(twice)
    if status != 1 or "Suite.First is registered 2 times" not in report or "Suite.Second" in report:
        print(f"a name registered twice was not refused (status {status}):\n{report}", file=sys.stderr)
        return 1
    status, report = check_of(once)
    if status != 0:
        print(f"names registered once were refused (status {status}):\n{report}", file=sys.stderr)
        return 1
    print("a name registered twice is refused, names registered once pass")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "check":
        return check(argv[2])
    if len(argv) == 2 and argv[1] == "self-test":
        return self_test()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
