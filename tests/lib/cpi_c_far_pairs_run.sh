#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_far_pairs.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that a pair related from both ends and unrelated once was never linked,
# that a stored link whose unrelate the far end's relate cancelled is
# still there, and that the asset deleted at once is gone.
#
#   cpi_c_far_pairs_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_far_pairs program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

expected=$(printf '%s\n' "f far|-" "f kept|f kept" "f near|-")
expect_links "a.label like 'f %'" "$expected"
places=$(sql "select count(*) from table_location where name like 'f %'") || exit 1
[[ "$places" == 4 ]] || { echo "the locations: $places, not 4" >&2; exit 1; }
echo "a pair named from its far end ($mode): one entry with the near end's, each link as the calls leave it"
