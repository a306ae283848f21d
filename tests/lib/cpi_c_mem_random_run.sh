#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_mem_random.c, preloaded with the
# allocation gate GATE (tests/lib/fail_alloc_preload.c built as a shared
# library, on the optimised library: a sanitizer's allocator keeps its own),
# on a CRM database of its own, once for each seed (a number, or `random`
# for one the host prints): CALLS calls drawn from it over a few states,
# each refused at an allocation drawn. Then the rows with plain SQL: every
# new asset the seed's commits wrote is a row once.
#
#   cpi_c_mem_random_run.sh PROGRAM GATE CALLS SEED...
set -uo pipefail
program=${1:?the cpi_c_mem_random program}
gate=${2:?the allocation gate (fail_alloc_preload.c built as a shared library)}
calls=${3:?the calls of each seed}
(($# > 3)) || { echo "no seed given" >&2; exit 2; }
[[ -f "$gate" ]] || { echo "no allocation gate at $gate" >&2; exit 1; }
source "$(dirname "$0")/cpi_c_db.sh"

for seed in "${@:4}"; do
  LD_PRELOAD="$gate" run_host "$program" "$seed" "$calls"
  echo "$out"
  line=$(sed -n 's/^\([0-9]*\) assets of seed \([0-9]*\) written$/\1 \2/p' <<<"$out")
  [[ "$line" =~ ^([0-9]+)\ ([0-9]+)$ ]] || { echo "the host did not say what it wrote" >&2; exit 1; }
  written=${BASH_REMATCH[1]}
  rows=$(sql "select count(*), count(distinct label) from table_asset where label like 'qr${BASH_REMATCH[2]}-%'") ||
    exit 1
  [[ "$rows" == "$written"$'\t'"$written" ]] ||
    { echo "seed ${BASH_REMATCH[2]}: assets, labels: '$rows', not $written each (written twice or lost)" >&2; exit 1; }
  echo "seed ${BASH_REMATCH[2]}: $written assets written once each"
done
