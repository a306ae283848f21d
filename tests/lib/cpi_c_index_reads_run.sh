#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_index_reads.c (a state's objects
# read by index, of every type and of each, before and after commits, a
# failed commit, a removal and another state's commit) on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that the updates its states committed were written.
#
#   cpi_c_index_reads_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_index_reads program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"
run_host_in "$mode" "$program"
printf '%s\n' "$out"

left=$(sql "select concat(label, '|', pieces) from table_asset where label like 'ix update %' order by label" |
  tr '\n' ' ') || exit 1
[[ "$left" == "ix update 0|7 ix update 1|7 " ]] || { echo "the updated assets: '$left'" >&2; exit 1; }
echo "every read by index in its place ($mode), the updates written"
