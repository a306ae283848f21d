#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_rel_ends.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that each case's asset is linked to its own location, that the asset
# each case loaded meanwhile has no link, and that each location is there
# once; that a location deleted at once while states related it by handle
# is gone and its assets unlinked.
#
#   cpi_c_rel_ends_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_rel_ends program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

# Cases "h FORM WAY": the asset "h FORM WAY x" at the location of that
# name, the asset "h FORM WAY y" at none.
expected=""
for form in objs toid fromid; do
  for way in copy res rb; do
    expected+="h $form $way x|h $form $way"$'\n'"h $form $way y|-"$'\n'
  done
done
expected=$(printf '%s' "$expected" | LC_ALL=C sort)
expect_links "a.label like 'h %'" "$expected"
places=$(sql "select count(*), count(distinct name) from table_location where name like 'h %'") || exit 1
[[ "$places" == $'9\t9' ]] || { echo "the locations: $places, not 9 of 9 names" >&2; exit 1; }
# Cases "d ...": the location deleted at once is gone, the asset related
# to it in the states has no link (the relations naming it left them), and
# state a's asset made before the delete is stored when a committed.
expected=$(printf '%s\n' "d end 0 x|-" "d end 0 n|-" "d end 1 x|-" "d entry 0 x|-" "d entry 1 x|-" "d entry 1 n|-" \
  "d both 0 x|-" "d both 0 n|-" "d both 1 x|-" "d mixed 0 x|-" "d mixed 1 x|-" "d mixed 1 n|-" \
  "d own 0 x|-" "d own 1 x|-" "d open 0 x|-" "d open 0 n|-" "d open 1 x|-" "d open 1 n|-" | LC_ALL=C sort)
left=$(sql "select concat(label, '|', coalesce(asset2location, '-')) from table_asset where label like 'd %'" |
  LC_ALL=C sort) || exit 1
[[ "$left" == "$expected" ]] || { printf 'the deletes'"'"' assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
places=$(sql "select count(*) from table_location where name like 'd %'") || exit 1
[[ "$places" == 0 ]] || { echo "locations deleted at once still there: $places" >&2; exit 1; }
echo "relations by handle whose objects' other owners let go before the commit ($mode) linked the assets related; deleted at once, left every state"
