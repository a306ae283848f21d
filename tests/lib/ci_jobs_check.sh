#!/usr/bin/env bash
# .ci/test and .ci/release take their count of jobs from CMake's own
# CMAKE_BUILD_PARALLEL_LEVEL (every core without it) and .ci/test runs its
# tests CTEST_PARALLEL_LEVEL at once (one more than the jobs without it):
# copies of the scripts in a folder of their own, run with a cmake, ctest,
# python3 and bash of tests/lib/readme_install_check.sh that record their
# arguments and do nothing else.
#
#   ci_jobs_check.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d "${TMPDIR:-/tmp}/ci_jobs.XXXXXX")
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/.ci" "$fake/bin" "$fake/tests/lib" "$fake/tests/agent" "$fake/tests/mbtext"
cp "$root/.ci/test" "$root/.ci/release" "$fake/.ci/"
for tool in cmake ctest python3; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$fake" >"$fake/bin/$tool"
  chmod +x "$fake/bin/$tool"
done
# The release script's own checks: each records its name and the jobs it saw.
for check in lib/readme_install_check lib/cpi_c_release_check lib/c_hosts_release \
             agent/wide_keys_check mbtext/gc_str_reads_check; do
  printf 'echo "%s ${CMAKE_BUILD_PARALLEL_LEVEL:-unset}" >>"%s/calls"\n' "$check" "$fake" >"$fake/tests/$check.sh"
done
failures=0
called() {  # the pattern of a call the scripts made, what the case was
  if ! grep -Eq -- "$1" "$fake/calls"; then
    echo "$2: nothing ran as '$1'; the calls were:" >&2
    cat "$fake/calls" >&2
    failures=$((failures + 1))
  fi
}
cores=$(nproc)
# (CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL, build jobs, test jobs)
cases=("2 - 2 3" "3 5 3 5" "- - $cores $((cores + 1))" "- 4 $cores 4")
for entry in "${cases[@]}"; do
  read -r build_level test_level jobs test_jobs <<<"$entry"
  rm -f "$fake/calls"
  env=(PATH="$fake/bin:$PATH")
  [[ $build_level == - ]] || env+=(CMAKE_BUILD_PARALLEL_LEVEL="$build_level")
  [[ $test_level == - ]] || env+=(CTEST_PARALLEL_LEVEL="$test_level")
  what="CMAKE_BUILD_PARALLEL_LEVEL=$build_level CTEST_PARALLEL_LEVEL=$test_level"
  env -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL "${env[@]}" bash "$fake/.ci/test" >/dev/null 2>&1 ||
    { echo "$what: .ci/test failed" >&2; failures=$((failures + 1)); }
  env -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL "${env[@]}" bash "$fake/.ci/release" >/dev/null 2>&1 ||
    { echo "$what: .ci/release failed" >&2; failures=$((failures + 1)); }
  called "^cmake --build build-test -j $jobs\$" "$what (.ci/test)"
  called "^python3 cmake/orbisan_files_alone.py .* --jobs $jobs\$" "$what (.ci/test)"
  called "^ctest --test-dir build-test .*-j $test_jobs\$" "$what (.ci/test)"
  called "^cmake --build build-clang -j $jobs\$" "$what (.ci/test)"
  called "^ctest --test-dir build-clang .*-j $test_jobs\$" "$what (.ci/test)"
  called "^cmake --build build-release -j $jobs\$" "$what (.ci/release)"
  if grep -Eq -- " -j [0-9]+" "$fake/calls" && grep -E -- " -j [0-9]+" "$fake/calls" | grep -Evq -- " -j ($jobs|$test_jobs)\$"; then
    echo "$what: a step ran with another count of jobs:" >&2
    grep -E -- " -j [0-9]+" "$fake/calls" >&2
    failures=$((failures + 1))
  fi
done
if ((failures > 0)); then
  exit 1
fi
echo "CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set the CI scripts' jobs (${#cases[@]} settings)"
