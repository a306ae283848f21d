#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_mem_state.c, preloaded with the
# allocation gate GATE (tests/lib/fail_alloc_preload.c built as a shared
# library, on the optimised library: a sanitizer's allocator keeps its own),
# on a CRM database of its own: each call that changes a state refused at
# each of its allocations in turn changes nothing, and the state's next
# calls are served. Then the rows with plain SQL: every asset a state made
# written once, the pair related by committed ends linked, the pair
# unrelated by committed ends not, the pending relates linked.
#
#   cpi_c_mem_state_run.sh PROGRAM GATE
set -uo pipefail
program=${1:?the cpi_c_mem_state program}
gate=${2:?the allocation gate (fail_alloc_preload.c built as a shared library)}
[[ -f "$gate" ]] || { echo "no allocation gate at $gate" >&2; exit 1; }
source "$(dirname "$0")/cpi_c_db.sh"

LD_PRELOAD="$gate" run_host "$program"
echo "$out"
written=$(sed -n 's/^\([0-9]*\) assets of the states. own written$/\1/p' <<<"$out")
[[ -n "$written" ]] || { echo "the host did not say what it wrote" >&2; exit 1; }
rows=$(sql "select count(*), count(distinct label) from table_asset where label like 'ms-%-%'") || exit 1
[[ "$rows" == "$written"$'\t'"$written" ]] ||
  { echo "assets written, labels: '$rows', not $written each (an asset written twice or lost)" >&2; exit 1; }
# The relates of a state's new asset (call 5) were written; its unrelates
# (call 6) cancelled them.
links=$(sql "select
  (select count(*) from table_asset a join table_location l on l.objid = a.asset2location
   where a.label like 'ms-5-%' and l.name = 'ms-home'),
  (select count(*) from table_asset where label like 'ms-5-%'),
  (select count(*) from table_asset where label like 'ms-6-%' and asset2location is not null)") || exit 1
[[ "$links" =~ ^([0-9]+)$'\t'([0-9]+)$'\t'0$ && ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]] ||
  { echo "new assets related, written, unrelated but linked: '$links'" >&2; exit 1; }
expect_links "a.label in ('ms-stored', 'ms-linked')" $'ms-stored|ms-home\nms-linked|-'
echo "$written assets written once each; the relates and unrelates as the calls left them"
