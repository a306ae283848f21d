#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_stale.c (handles kept past their
# free, their rollback or their session's logout, refused whatever is made
# after them) on a CRM database of its own on the run's shared MariaDB
# server, then checks with plain SQL that every state made after an ended
# one wrote its asset, with the pieces it was given, and that no ended state
# and no ended object wrote anything.
#
#   cpi_c_stale_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_stale program}
source "$(dirname "$0")/cpi_c_db.sh"
run_host "$program"

expected=""
for kind in held state; do
  for ending in both free out; do expected+="fresh-$kind-$ending|1 "; done
done
expected+="kept|3 "
left=$(sql "select concat(label, '|', pieces) from table_asset order by label" | tr '\n' ' ') || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
echo "ended handles refused and wrote nothing; the handles made after them work"
