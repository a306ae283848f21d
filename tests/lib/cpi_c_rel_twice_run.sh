#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_rel_twice.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that each case's asset is at the location the case's two calls leave it
# at (the pair related: the location of its name; unrelated: none).
#
#   cpi_c_rel_twice_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_rel_twice program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

# Cases "p FIRST SECOND [how]": r a relate, u an unrelate; the asset starts
# at the location of its name for uu, ur and ur asset, at none otherwise.
expected=$(printf '%s\n' "p uu|-" "p rr|p rr" "p rr both|p rr both" "p ru|-" "p ru far|-" "p ur|p ur" \
  "p ur asset|p ur asset" | LC_ALL=C sort)
expect_links "a.label like 'p %'" "$expected"
places=$(sql "select count(*), count(distinct name) from table_location where name like 'p %'") || exit 1
[[ "$places" == $'7\t7' ]] || { echo "the locations: $places, not 7 of 7 names" >&2; exit 1; }
echo "a pair named twice by other handles ($mode): every handle given held by the state, each asset's link as the calls leave it"
