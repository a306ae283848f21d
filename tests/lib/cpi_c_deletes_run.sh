#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_deletes.c on a CRM database of its
# own on the run's shared MariaDB server, on assets and locations put in
# first, then checks with plain SQL what each case left: rows of refused
# commits as they were, the fields each of two states set, rows deleted
# where the host deleted them, and the links of the assets of deleted
# locations (cleared by a delete at once and by an unrelate, kept by a
# delete at the commit).
#
#   cpi_c_deletes_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a block freed twice or read after
# its free, and on an object left to no owner.
set -uo pipefail
program=${1:?the cpi_c_deletes program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

sql "insert into table_location(objid, name) values
       (341, 'loc 0'), (342, 'loc 1'), (343, 'loc 3'), (344, 'loc 2'), (345, 'loc 2 unrelated'), (350, 'Depot');
     insert into table_asset(objid, label, pieces, weight, asset2location) values
       (301, 'gone plain', 1, 0, null), (302, 'gone set', 1, 0, null), (303, 'gone bystander', 1, 0, null),
       (311, 'two unchanged', 1, 0, null), (312, 'two other field', 1, 0, null), (313, 'two same field', 1, 0, null),
       (321, 'commit gone set', 1, 0, null), (322, 'commit gone plain', 1, 0, null),
       (331, 'other 0', 1, 0, null), (332, 'other 1', 1, 0, null), (333, 'other 0 both', 1, 0, null),
       (334, 'other 1 both', 1, 0, null), (335, 'other related', 1, 0, null),
       (361, 'at loc 0', 1, 0, 341), (362, 'at loc 1', 1, 0, 342), (363, 'at loc 3', 1, 0, 343),
       (364, 'at loc 2', 1, 0, 344), (365, 'at loc 2 unrelated', 1, 0, 345)" || exit 1

run_host_in "$mode" "$program"

# objid|label|pieces|weight|asset2location of every asset left.
expected="303|gone bystander|1|0|NULL 311|two unchanged|5|0|NULL 312|two other field|5|2.5|NULL "
expected+="313|two same field|6|0|NULL 361|at loc 0|1|0|NULL 362|at loc 1|1|0|NULL 363|at loc 3|1|0|NULL "
expected+="364|at loc 2|1|0|344 365|at loc 2 unrelated|1|0|NULL "
left=$(sql "select concat_ws('|', objid, label, pieces, weight, coalesce(asset2location, 'NULL')) from table_asset
            order by objid" | tr '\n' ' ') || exit 1
[[ "$left" == "$expected" ]] || { printf 'the assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
locations=$(sql "select concat(objid, '|', name) from table_location order by objid" | tr '\n' ' ') || exit 1
[[ "$locations" == "350|Depot " ]] || { printf 'the locations:\n%s\nnot: 350|Depot\n' "$locations" >&2; exit 1; }
echo "deletes, updates and commits ($mode) left the rows the guide says"
