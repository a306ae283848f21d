#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_owners.c on a CRM database of its
# own on the run's shared MariaDB server, then checks with plain SQL that
# each case's row is as its state left it (a commit writes the update and
# the delete, an added object unmarked is not written, a rollback writes
# nothing), that the object two states held was written by the second, and
# that no other asset is there.
#
#   cpi_c_owners_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a block freed twice or read after
# its free, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_owners program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_as "$mode" "$program"

expected=""
# Labels "owner WAY END ORDER": add, del(ete) or upd(ate); cm (commit) or rb
# (rollback); the result freed af(ter) or bf (before) the state's end.
for way in add del upd; do
  for end in cm rb; do
    for order in af bf; do
      case $way/$end in
        upd/cm) row="owner $way $end $order|7" ;;
        del/cm) continue ;;
        *) row="owner $way $end $order|1" ;;
      esac
      expected+="$row"$'\n'
    done
  done
done
# The object two states held: written by the second state's commit.
expected+="owner two states|8"$'\n'
expected=$(printf '%s' "$expected" | LC_ALL=C sort)
left=$(sql "select concat(label, '|', pieces) from table_asset" | LC_ALL=C sort) || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets left:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
echo "a C host's result objects taken by states ($mode) were freed once and left the rows their states wrote"
