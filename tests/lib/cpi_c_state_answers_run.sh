#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_state_answers.c on a CRM database
# of its own on the run's shared MariaDB server, then checks with plain SQL
# that the commit refused after the disconnect wrote nothing.
#
#   cpi_c_state_answers_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_state_answers program}
source "$(dirname "$0")/cpi_c_db.sh"

run_host "$program"

left=$(sql "select count(*) from table_asset where label = 'x disconnected'") || exit 1
[[ "$left" == 0 ]] || { echo "the commit refused after the disconnect wrote $left asset(s)" >&2; exit 1; }
echo "related objects read from the state alone, blocks aligned, no alert for a name, the refused commit's reason"
