#!/usr/bin/env bash
# The benchmark scripts refuse, with one line naming what is missing and
# exit 1, what bench/README.md says they need:
# - bench/cpi_scale_bench.sh on a build folder without the benchmark program
#   (a build not configured with -DORBISAN_BENCH=ON) names the option;
# - bench/gc_count.py without valgrind on the PATH names valgrind, and with
#   no gc_bench program names the program and the option; neither ends in a
#   Python traceback.
#
#   bench_scripts_check.sh PYTHON
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The interpreter itself (not a wrapper script that looks for it on the PATH).
python=$("${1:?python interpreter}" -c 'import sys; print(sys.executable)') ||
  { echo "no python interpreter $1" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench_scripts.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0

# expect NAME WANTED_TEXT COMMAND...: exit 1, a refusal holding the text, no traceback.
expect() {
  local name=$1 wanted=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [[ $rc -ne 1 ]] || ! grep -qF -- "$wanted" "$work/err" || grep -q Traceback "$work/err"; then
    echo "$name: exit $rc, expected 1 with a line holding '$wanted'; it wrote:" >&2
    cat "$work/out" "$work/err" >&2
    fail=1
  fi
}

mkdir -p "$work/build-without-bench"
expect "cpi_scale_bench.sh without the program" "-DORBISAN_BENCH=ON" \
  bash "$root/bench/cpi_scale_bench.sh" "$work/build-without-bench"
expect "cpi_scale_bench.sh without the build folder" "no build folder $work/none" \
  bash "$root/bench/cpi_scale_bench.sh" "$work/none"
# A PATH that holds no valgrind.
expect "gc_count.py without valgrind" "no valgrind on the PATH" \
  env PATH="$work" "$python" "$root/bench/gc_count.py" "$work/build-without-bench/bench/gc_bench"
if command -v valgrind >/dev/null; then
  expect "gc_count.py without gc_bench" "-DORBISAN_BENCH=ON" \
    "$python" "$root/bench/gc_count.py" "$work/build-without-bench/bench/gc_bench"
else
  echo "valgrind is not installed (.ci/packages lists it)" >&2
  fail=1
fi
[[ $fail -eq 0 ]] && echo "the benchmark scripts refuse what they cannot run, each with its line"
exit $fail
