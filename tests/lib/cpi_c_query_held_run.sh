#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_query_held.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that both assets are at the one location they were related to, by the
# handle the state made and by the handle a query without a state read.
#
#   cpi_c_query_held_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_query_held program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

left=$(sql "select group_concat(concat(a.label, '|', coalesce(l.name, '-')) order by a.label separator ',')
            from table_asset a left join table_location l on l.objid = a.asset2location
            where a.label like 'h %'") || exit 1
[[ "$left" == "h x|h home,h y|h home" ]] || { echo "the assets: '$left', not both at 'h home'" >&2; exit 1; }
places=$(sql "select count(*) from table_location where name = 'h home'") || exit 1
[[ "$places" == 1 ]] || { echo "locations 'h home': $places, not 1" >&2; exit 1; }
echo "a query in a state holding two handles of one row ($mode): both held, neither freed, both assets linked"
