#!/usr/bin/env bash
# The ctest fixture "TestTmp": the folders the tests of one run write their
# temporary files to (their TMPDIR) and share on purpose, in the run's own
# folder ORB_TEST_RUN (set by testdb_run.sh, which runs this).
#
#   testdb_tmp.sh start   removes the folders of earlier runs of this build
#                         whose ctest has ended (interrupted runs), and makes
#                         the run's tmp/ and shared/ afresh
#   testdb_tmp.sh stop    names what the tests left in tmp/ (a test that
#                         does not clean up after itself), removes tmp/ and
#                         shared/, and fails when something was left
set -euo pipefail
cmd=${1:-}
run=${ORB_TEST_RUN:-}
if [[ -z "$cmd" || -z "$run" ]]; then
  echo "usage: ORB_TEST_RUN=FOLDER $0 start | stop" >&2
  exit 2
fi
dir=$run/tmp
case "$cmd" in
  start)
    for old in "${run%-*}"-*; do
      pid=${old##*-}
      [[ "$pid" =~ ^[0-9]+$ && ! -d /proc/$pid ]] && rm -rf -- "$old"
    done
    rm -rf -- "$dir" "$run/shared"
    mkdir -p -- "$dir" "$run/shared"
    ;;
  stop)
    rm -rf -- "$run/shared"
    if [[ -d "$dir" ]]; then
      left=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
      rm -rf -- "$dir"
    fi
    rmdir -- "$run" 2>/dev/null || true
    if [[ -n "${left:-}" ]]; then
      echo "tests left these in their temporary folder $dir:" >&2
      head -n 50 <<<"$left" >&2
      echo "($(echo "$left" | wc -l) in all)" >&2
      exit 1
    fi
    ;;
  *)
    echo "unknown command $cmd" >&2
    exit 2
    ;;
esac
