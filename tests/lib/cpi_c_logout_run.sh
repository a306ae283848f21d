#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_logout.c (handles kept past a
# logout refused, freed where they still hold memory) on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL that
# the changes made in the closed session were never written and the new
# session's asset was.
#
#   cpi_c_logout_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_logout program}
source "$(dirname "$0")/cpi_c_db.sh"
run_host "$program"

left=$(sql "select concat(label, '|', pieces) from table_asset order by label" | tr '\n' ' ') || exit 1
[[ "$left" == "after|5 kept|1 shared|2 " ]] || { echo "the assets: '$left', not 'after|5 kept|1 shared|2 '" >&2; exit 1; }
echo "handles of a closed session refused and freed; the new session works"
