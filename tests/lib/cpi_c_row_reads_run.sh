#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_row_reads.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that each committed decimal's row holds what the host read of the object
# after its commit (the lines "label|price" it prints), that every asset
# marked by cpi_obj_set_modified holds the pieces set before the mark, and
# that an asset the state held only as a relation's end kept its own.
#
#   cpi_c_row_reads_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_row_reads program}
source "$(dirname "$0")/cpi_c_db.sh"

run_host "$program"

read_back=$(printf '%s\n' "$out" | LC_ALL=C sort)
rows=$(sql "select concat(label, '|', price) from table_asset where label like 'd %'" | LC_ALL=C sort) || exit 1
[[ -n "$rows" && "$rows" == "$read_back" ]] ||
  { printf 'the rows:\n%s\nthe objects after their commit:\n%s\n' "$rows" "$read_back" >&2; exit 1; }
expected=$(printf '%s\n' "m added|25" "m created|21" "m made|22" "m other new|23" "m queried|26" "m result|24" \
  "u end|1")
left=$(sql "select concat(label, '|', coalesce(pieces, '-')) from table_asset where label like 'm %' or label like 'u %'" |
  LC_ALL=C sort) || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
echo "a committed decimal reads as its row holds it; a mark writes every object the state holds"
