#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_handles.c on a CRM database of its
# own on the run's shared MariaDB server, then checks with plain SQL that
# the assets left are the ones its steps keep, with the pieces written
# ("read twice": the other state's 5, though the first state's object
# still reads 1; "result deleted" gone, its object kept by its result).
#
#   cpi_c_handles_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_handles program}
source "$(dirname "$0")/cpi_c_db.sh"
run_host "$program"

expected=$'created|2\nkept|0\nread twice|5\nremoved|1\nresult kept|2'
left=$(sql "select concat(label, '|', pieces) from table_asset order by label") || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets left:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
echo "a C host's deletes, removes, frees and rollbacks left the rows their rules keep"
