#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_added_new.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that each asset another state took before its first commit was inserted
# once and holds the pieces that state wrote, and that the asset whose row
# was deleted to fail a commit is gone.
#
#   cpi_c_added_new_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_added_new program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

expected=$(printf '%s\n' "n added|11" "n retried|13" "n updated|12")
left=$(sql "select concat(label, '|', coalesce(pieces, '-')) from table_asset where label like 'n %'" |
  LC_ALL=C sort) || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
echo "an object another state took before its first commit ($mode): found by its new id, its change written"
