#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_rel_rows.c on a CRM database of
# its own on the run's shared MariaDB server, then checks with plain SQL
# that no commit wrote a link to an object without a row: each asset is at
# the location its case says (an end saved later linked, an end no state
# saves refused and the asset left at home), what a refused commit made is
# written once by the commit after, a location deleted at once is gone and
# linked to nothing, and one deleted at a refused commit is still there.
#
#   cpi_c_rel_rows_run.sh PROGRAM [valgrind]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), which fails it on a record read after its free or
# freed twice, and on an object left to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_rel_rows program}
mode=${2:-plain}
source "$(dirname "$0")/cpi_c_db.sh"

run_host_in "$mode" "$program"

expected=$(printf '%s\n' "m 1 x|m 1" "m 0 x|m 0" "m 1 n|-" "m 0 n|-" \
  "n made|n made place" "n far|n far place" "n copy|n copy home" "n toid|n toid home" "n fromid|n fromid home" \
  "n ids|n ids home" "z x|-" "d a|-" "d b|-" "d own|-" "c a|c place" | LC_ALL=C sort)
expect_links "a.label regexp '^[mnzdc] '" "$expected"
# No link names a row that is not there (a link of 0 among them).
dangling=$(sql "select count(*) from table_asset a left join table_location l on l.objid = a.asset2location
                where a.asset2location is not null and l.objid is null") || exit 1
[[ "$dangling" == 0 ]] || { echo "links to no location: $dangling" >&2; exit 1; }
places=$(sql "select group_concat(name order by name separator '|') from table_location where name like 'd %'") ||
  exit 1
[[ "$places" == "d own place" ]] || { echo "the deletes' locations: '$places', not 'd own place'" >&2; exit 1; }
echo "no commit ($mode) linked an object without a row; the ends saved later were linked by the same commit"
