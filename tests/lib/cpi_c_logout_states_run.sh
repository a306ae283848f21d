#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_logout_states.c (a logout with
# states alive that hold ends, other states' new objects and pending
# relations) on a CRM database of its own on the run's shared MariaDB
# server, then checks with plain SQL that nothing of the first session was
# written (no new asset, the marked one unchanged, the doomed one there, no
# link) and the second session's asset was.
#
#   cpi_c_logout_states_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_logout_states program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"
run_host_in "$mode" "$program"

left=$(sql "select concat(label, '|', coalesce(pieces, '-'), '|', coalesce(asset2location, '-'))
            from table_asset where label like 'lo %' order by label" | tr '\n' ' ') || exit 1
expected="lo after|5|- lo doomed|3|- lo kept|1|- lo marked|2|- "
[[ "$left" == "$expected" ]] || { echo "the assets: '$left', not '$expected'" >&2; exit 1; }
echo "a logout with states alive ($mode): their objects freed, nothing of theirs written; the new session works"
