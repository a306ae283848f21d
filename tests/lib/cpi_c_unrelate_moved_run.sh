#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_unrelate_moved.c on a CRM database
# of its own on the run's shared MariaDB server, then checks with plain SQL
# that an unrelate committed after another state moved the asset cleared
# nothing of the new link (the asset at location 2, or 3 where the same
# state related it there), and that one whose pair was related again
# cleared it.
#
#   cpi_c_unrelate_moved_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_unrelate_moved program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

expected=$(printf '%s\n' "u back|-" "u far|u far 2" "u near|u near 2" "u third|u third 3")
expect_links "a.label like 'u %'" "$expected"
places=$(sql "select count(*) from table_location where name like 'u %'") || exit 1
[[ "$places" == 12 ]] || { echo "the locations: $places, not 12" >&2; exit 1; }
echo "an unrelate committed after another state's move ($mode): only the pair's own link cleared"
