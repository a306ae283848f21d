#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_own_type.c on a CRM database of
# its own on the run's shared MariaDB server (with the types of
# docs/own_type.sql), then checks with plain SQL what it wrote: the asset
# with every field set and its location, the fields left unset (0, 0.0,
# 0.00, 1 January 1753 rather than NULL), the float field, the empty label and the one never
# set (NULL), the asset related to an id naming no location (no link: its
# commit was refused until the relation was cancelled) and each date as
# stored.
#
#   cpi_c_own_type_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_own_type program}
source "$(dirname "$0")/cpi_c_db.sh"
run_host "$program"

failures=0
row() {  # LABEL CONDITION EXPECTED: the asset's fields and relation column
  local got
  got=$(sql "select concat_ws('|', coalesce(label, 'NULL'), coalesce(pieces, 'NULL'), coalesce(weight, 'NULL'),
             coalesce(price, 'NULL'), coalesce(bought, 'NULL'), coalesce(asset2location, 'NULL'))
             from table_asset where $1") || exit 1
  [[ "$got" == "$2" ]] || { echo "the asset where $1 holds '$got', not '$2'" >&2; failures=$((failures + 1)); }
}
depot=$(sql "select objid from table_location where name = 'Depot'") || exit 1
[[ -n "$depot" ]] || { echo "no location Depot" >&2; exit 1; }
row "label = 'Drill'" "Drill|3|2.5|12.35|2024-05-06 00:00:00|$depot"
row "label = 'Spare'" "Spare|0|0|0.00|1753-01-01 00:00:00|NULL"
nulls=$(sql "select count(*) from table_asset where label is null and pieces = 0 and weight = 0 and price = 0
             and bought = '1753-01-01 00:00:00' and asset2location is null") || exit 1
[[ "$nulls" == 2 ]] || { echo "$nulls assets without a label, 2 written (one empty, one never set)" >&2; failures=1; }
row "label = 'Far'" "Far|0|0|0.00|1753-01-01 00:00:00|NULL"
# The float field: the C float 0.1f stored as the number 0.1 (its shortest
# text), not as the float's binary value widened; 0 where it was never set.
ratios=$(sql "select concat_ws('|', label, ratio, ratio = 0.1) from table_asset where label in ('Drill', 'Spare')
              order by label") || exit 1
[[ "$ratios" == $'Drill|0.1|1\nSpare|0|0' ]] || { echo "the float field holds '$ratios'" >&2; failures=$((failures + 1)); }
while IFS='|' read -r label stored; do
  row "label = '$label'" "$label|0|0|0.00|$stored|NULL"
done <<'CASES'
no time|2024-05-06 00:00:00
first day|1753-01-01 00:00:00
unset mark|1753-01-01 00:00:00
end mark|4712-12-31 00:00:00
last day|4712-12-31 00:00:00
last second|4712-12-31 23:59:59
short year|2024-05-06 10:11:12
year 29|2029-05-06 10:11:12
year 30|1930-05-06 10:11:12
year 199|2099-05-06 10:11:12
year 150|2050-05-06 10:11:12
evening|2024-05-06 22:11:12
CASES
count=$(sql "select count(*) from table_asset") || exit 1
[[ "$count" == 22 ]] || { echo "$count assets, 22 written" >&2; failures=$((failures + 1)); }
((failures == 0)) && echo "a C host's own types: written, related, queried and re-read; the values' rules held"
exit $failures
