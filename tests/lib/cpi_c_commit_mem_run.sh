#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_commit_mem.c on a CRM database of
# its own on the run's shared MariaDB server: a state creates PAIRS assets
# and PAIRS locations related by handle, commits and is rolled back, ROUNDS
# times; the resident memory added since the login stays within the
# guide's allowance after each commit. Then every row and link is checked
# with plain SQL.
#
#   cpi_c_commit_mem_run.sh PROGRAM plain|keep|valgrind|unbounded PAIRS ROUNDS
#
# keep: with ORBISAN_KEEP_FREED_MIB=16, the pages of ended records and of
# ended fields the host asked to keep (the host's bound grows by twice
# that, to 68 MiB; measured on the optimised library 42 to 51 MiB, a margin
# of 17 MiB). valgrind: under memcheck (the library built without sanitizers),
# which fails the host on a block read after its free or freed twice and on
# a block left to no owner; the resident memory then counts memcheck's own,
# and is printed, not checked. unbounded: plain, the memory printed, not
# checked (the sanitizer build, whose allocator is not the C library's).
set -uo pipefail
program=${1:?the cpi_c_commit_mem program}
mode=${2:?plain, keep, valgrind or unbounded}
pairs=${3:?the pairs a commit writes}
rounds=${4:?the commits}
source "$(dirname "$0")/cpi_c_db.sh"

# Under the sanitizers, freed heap blocks wait in a quarantine that would
# count as held: it is off.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
case $mode in
  plain) run_host_in plain "$program" "$pairs" "$rounds" ;;
  keep) ORBISAN_KEEP_FREED_MIB=16 run_host_in plain "$program" "$pairs" "$rounds" ;;
  valgrind | unbounded)
    [[ $mode == valgrind ]] || mode=plain
    run_host_in "$mode" "$program" "$pairs" "$rounds" unbounded
    ;;
  *) echo "mode '$mode' is none of plain, keep, valgrind, unbounded" >&2; exit 2 ;;
esac
echo "$out"

# Each round wrote every asset and location once, each asset linked to the
# location of its own number.
expected=$((pairs * rounds))
counts=$(sql "select (select count(*) from table_asset where label like 'm%'),
                     (select count(*) from table_location where name like 'm%'),
                     (select count(*) from table_asset a join table_location l on l.objid = a.asset2location
                      where a.label like 'm%' and l.name = a.label)") || exit 1
[[ "$counts" == "$expected"$'\t'"$expected"$'\t'"$expected" ]] ||
  { echo "assets, locations, linked: '$counts', not $expected each" >&2; exit 1; }
echo "$expected assets and locations written ($mode), each asset linked to its own location"
