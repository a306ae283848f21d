#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_apart.c on a CRM database of its
# own on the run's shared MariaDB server: it stores COUNT assets and COUNT
# locations, then takes two states apart in a random order (relates by ids
# cancelled, objects removed; see the program). Checked with plain SQL on
# the tables of assets and locations read before the second run and after
# it: no row changed or gone, no link written, and the new rows exactly the
# kept objects the host lists, with their fields.
#
#   cpi_c_apart_run.sh PROGRAM COUNT [valgrind]
#
# ORBISAN_APART_SEED sets the seed of the order (a number, or `random`; 1
# unless set); the host prints it. valgrind: the second run under
# valgrind's memcheck (the library built without sanitizers), which fails
# it on a record read after its free or freed twice, and on an object left
# to no owner (lost at the exit).
set -uo pipefail
program=${1:?the cpi_c_apart program}
count=${2:?the count of objects}
mode=${3:-plain}
seed=${ORBISAN_APART_SEED:-1}
source "$(dirname "$0")/cpi_c_db.sh"

# Every row of a table, one a line in the C order: its id, its fields, its link.
assets() {
  sql "select concat_ws('|', objid, coalesce(label, '-'), coalesce(pieces, '-'), coalesce(asset2location, '-'))
       from table_asset" | LC_ALL=C sort
}
locations() { sql "select concat_ws('|', objid, coalesce(name, '-')) from table_location" | LC_ALL=C sort; }

run_host "$program" store "$count"
assets >"$work/assets.before" && locations >"$work/locations.before" || exit 1
run_host_in "$mode" "$program" apart "$count" "$seed"
printf '%s\n' "$out" >"$work/apart.out"
assets >"$work/assets.after" && locations >"$work/locations.after" || exit 1

failed=0
# table EXPECTED_NEW: no row of the table gone or changed, and its new rows
# (their id left out) exactly those expected.
table() {
  local name=$1 expected=$2 changed new
  changed=$(LC_ALL=C comm -23 "$work/$name.before" "$work/$name.after")
  new=$(LC_ALL=C comm -13 "$work/$name.before" "$work/$name.after" | cut -d'|' -f2- | LC_ALL=C sort)
  if [[ -n "$changed" ]]; then
    printf '%s rows changed or gone (%s), the first:\n%s\n' "$name" "$(wc -l <<<"$changed")" \
      "$(head -5 <<<"$changed")" >&2
    failed=1
  fi
  if [[ "$new" != "$expected" ]]; then
    echo "$name: the new rows differ from the kept objects (< written, > kept):" >&2
    diff <(printf '%s\n' "$new") <(printf '%s\n' "$expected") | head -10 >&2
    failed=1
  fi
}
table assets "$(awk '$1 == "kept" && $2 == "asset" {print $3 "|" $4 "|-"}' "$work/apart.out" | LC_ALL=C sort)"
table locations "$(awk '$1 == "kept" && $2 == "location" {print $3}' "$work/apart.out" | LC_ALL=C sort)"
links=$(sql "select count(*) from table_asset where label like 's-%' and asset2location is not null") || exit 1
[[ "$links" == 0 ]] || { echo "links written for relates cancelled: $links" >&2; failed=1; }
kept=$(grep -c '^kept ' "$work/apart.out")
((kept > 0)) || { echo "no object kept: nothing to compare" >&2; failed=1; }
((failed == 0)) || exit 1
grep -v '^kept ' "$work/apart.out"
echo "a state taken apart in a random order ($mode, $count pairs): no link of the relates cancelled, the $kept" \
  "objects kept written and no other row changed"
