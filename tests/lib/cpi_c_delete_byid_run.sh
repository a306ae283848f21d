#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_delete_byid.c on a CRM database
# of its own on the run's shared MariaDB server, then checks with plain SQL
# that every asset deleted at once is gone and its location kept, linked to
# nothing.
#
#   cpi_c_delete_byid_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_delete_byid program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

assets=$(sql "select count(*) from table_asset where label like 'i %'") || exit 1
[[ "$assets" == 0 ]] || { echo "assets deleted at once still there: $assets" >&2; exit 1; }
places=$(sql "select group_concat(name order by name separator '|') from table_location where name like 'i %'") ||
  exit 1
[[ "$places" == "i copy|i other|i state" ]] || { echo "the locations: '$places'" >&2; exit 1; }
echo "a relation by id of a row deleted at once ($mode): kept, the commit refused until the pair was unrelated"
