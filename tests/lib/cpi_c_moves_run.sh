#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_moves.c on a CRM database of its
# own on the run's shared MariaDB server, with assets at location 3 that it
# moves to location 4 (a relate and an unrelate in either order), then
# checks with plain SQL that every moved asset is at 4 and that no other
# row changed.
#
#   cpi_c_moves_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_moves program}
source "$(dirname "$0")/cpi_c_db.sh"

sql "insert into table_location(objid, name) values (3, 'Three'), (4, 'Four');
     insert into table_asset(objid, label, pieces, asset2location) values
       (191, 'move 1', 1, 3), (192, 'move 2', 2, 3), (193, 'move 3', 3, 3), (194, 'move 4', 4, 3),
       (195, 'move 5', 5, 3), (196, 'move 6', 6, 3), (197, 'stays', 7, 3), (198, 'at four', 8, 4),
       (199, 'nowhere', 9, null)" || exit 1
locations=$(sql "select concat(objid, '|', name) from table_location order by objid" | tr '\n' ' ') || exit 1
run_host "$program"

expected="191|move 1|1|4 192|move 2|2|4 193|move 3|3|4 194|move 4|4|4 195|move 5|5|4 196|move 6|6|4 "
expected+="197|stays|7|3 198|at four|8|4 199|nowhere|9|NULL "
left=$(sql "select concat_ws('|', objid, label, pieces, coalesce(asset2location, 'NULL')) from table_asset
            order by objid" | tr '\n' ' ') || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
after=$(sql "select concat(objid, '|', name) from table_location order by objid" | tr '\n' ' ') || exit 1
[[ "$after" == "$locations" ]] || { printf 'the locations:\n%s\nnot:\n%s\n' "$after" "$locations" >&2; exit 1; }
echo "assets moved from 3 to 4 in either order are at 4; no other row changed"
