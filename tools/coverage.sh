#!/usr/bin/env bash
# Which functions of src/ do the tests run? Builds the suites with gcov
# instrumentation in a build folder of its own (default build-cov), runs
# ctest there (each test case once; the shuffled repeats add nothing), then
# reads the counts with gcov and prints, per subsystem folder of src/, the
# share of its functions that some test ran, followed by every function of
# src/ that no test ran (file:line and name).
#
# A tool for finding untested behaviour: it sets no threshold and fails only
# when it cannot build or read the counts (failing tests are reported and the
# counts of what ran are still read).
#
# Usage: tools/coverage.sh [-R ctest-regex] [-n] [build-dir]
#   -R regex   run only the ctest tests matching regex (default: all)
#   -n         do not build or run: read the counts the last run left
#   JOBS=n     build and test jobs (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
regex=""
run=1
while getopts "R:n" opt; do
  case "$opt" in
    R) regex="$OPTARG" ;;
    n) run=0 ;;
    *) echo "usage: $0 [-R ctest-regex] [-n] [build-dir]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build="${1:-build-cov}"
jobs="${JOBS:-3}"

command -v gcov >/dev/null || { echo "gcov not found (package gcc)"; exit 1; }
command -v python3 >/dev/null || { echo "python3 not found"; exit 1; }

if [ "$run" = 1 ]; then
  # No sanitizers and no debug information: only the arc counters matter.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS=--coverage -DCMAKE_CXX_FLAGS=--coverage \
        -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage \
        -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 >/dev/null
  cmake --build "$build" -j "$jobs"
  find "$build" -name '*.gcda' -delete
  ctest_args=(--test-dir "$build" -E '^Shuffled\.|^SharedLibrary\.Exports$' -j "$jobs" --output-on-failure)
  [ -n "$regex" ] && ctest_args+=(-R "$regex")
  if ! ctest "${ctest_args[@]}" >"$build/coverage-ctest.log" 2>&1; then
    echo "some tests failed (see $build/coverage-ctest.log); the counts of what ran follow"
    grep -E '^\s+[0-9]+ - ' "$build/coverage-ctest.log" || true
  fi
fi

# Every object of the build (its .gcno); gcov reads the .gcda beside it, or
# takes the object as never run when there is none. The test programs'
# objects are read too: an inline function of a src/ header that a test
# calls is linked once per program, and the copy kept is often the test
# object's, so only that object counts the runs (the library's copies are
# dropped). Only functions written in src/ are listed.
build="$(cd "$build" && pwd)"
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
find "$build/CMakeFiles" -name '*.gcno' | sort >"$list"
if [ ! -s "$list" ]; then
  echo "no coverage notes under $build/CMakeFiles (build it with this script first)"
  exit 1
fi

python3 - "$root/src/" "$list" <<'EOF'
import json, os, subprocess, sys
from collections import defaultdict

src, listing = sys.argv[1], sys.argv[2]
with open(listing) as f:
    notes = [line.strip() for line in f if line.strip()]

# (file, name) -> [start line, ran]; a function compiled into several objects
# (inline, template) counts as run when any of them ran it.
funcs = {}
work = os.path.dirname(listing)
for first in range(0, len(notes), 200):
    out = subprocess.run(["gcov", "-j", "-t", "-m"] + notes[first:first + 200], cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    for line in out.splitlines():
        if not line.startswith("{"):
            continue
        doc = json.loads(line)
        # Sources compiled by a relative name are relative to the compiler's
        # working directory.
        base = doc.get("current_working_directory", "")
        for entry in doc["files"]:
            path = os.path.normpath(os.path.join(base, entry["file"]))
            if not path.startswith(src):
                continue
            rel = path[len(src):]
            for fn in entry["functions"]:
                key = (rel, fn.get("demangled_name", fn["name"]))
                slot = funcs.setdefault(key, [fn["start_line"], False])
                slot[1] = slot[1] or fn["execution_count"] > 0

per = defaultdict(lambda: [0, 0])
for (rel, _), (_, ran) in funcs.items():
    folder = rel.split("/")[0] if "/" in rel else "."
    per[folder][0] += 1
    per[folder][1] += 1 if ran else 0

print("Functions of src/ run by the tests, per subsystem folder:")
total = [0, 0]
for folder in sorted(per):
    n, ran = per[folder]
    total[0] += n
    total[1] += ran
    print(f"  {folder:<12} {ran:6d} of {n:6d}  {100.0 * ran / n:5.1f}%")
print(f"  {'all':<12} {total[1]:6d} of {total[0]:6d}  {100.0 * total[1] / max(total[0], 1):5.1f}%")

missed = sorted((rel, line, name) for (rel, name), (line, ran) in funcs.items() if not ran)
print(f"\nFunctions of src/ that no test runs ({len(missed)}):")
for rel, line, name in missed:
    print(f"  src/{rel}:{line}  {name}")
EOF
