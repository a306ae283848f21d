#!/usr/bin/env bash
# The ctest fixture "MariaDB": one private server for the whole test run, in
# db/ of the run's own folder ORB_TEST_RUN (set by testdb_run.sh, which runs
# this); its socket is in a folder of its own in the run's folder, and
# db/socket-path names it.
#
#   testdb_fixture.sh start TEMPLATE   clears what an earlier run of the same
#                                      ctest process left there (a server,
#                                      lock files), then starts a server
#   testdb_fixture.sh stop             shuts it down and removes its folder
#
# The server is tied to the process that runs the fixture (ctest): when ctest
# ends without its clean-up step (interrupted), the server goes with it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="$here/../../tools/mariadb/orb_mariadb.sh"
cmd=${1:-}
run=${ORB_TEST_RUN:-}
if [[ -z "$cmd" || -z "$run" ]]; then
  echo "usage: ORB_TEST_RUN=FOLDER $0 start TEMPLATE | stop" >&2
  exit 2
fi
dir=$run/db
case "$cmd" in
  start)
    bash "$server" stop "$dir"
    TMPDIR=$run ORB_MARIADB_TEMPLATE="${2:?template folder}" ORB_MARIADB_OWNER="$PPID" bash "$server" start "$dir"
    ;;
  stop)
    # The data goes with the server: killed, it need not shut down in order.
    bash "$server" kill "$dir"
    bash "$server" stop "$dir"
    rmdir -- "$run" 2>/dev/null || true
    ;;
  *)
    echo "unknown command $cmd" >&2
    exit 2
    ;;
esac
