#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_sessions.c (two processes on one
# asset, then a lost connection) on a CRM database of its own on the run's
# shared MariaDB server, then checks with plain SQL that the asset holds the
# later commit's value and is the only one.
#
#   cpi_c_sessions_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_sessions program}
source "$(dirname "$0")/cpi_c_db.sh"
run_host "$program"

left=$(sql "select concat(label, '|', pieces) from table_asset") || exit 1
[[ "$left" == "shared|11" ]] || { echo "the assets: '$left', not 'shared|11'" >&2; exit 1; }
echo "two hosts on one asset: the later commit's value stands; a lost connection was found and mended"
