#!/usr/bin/env bash
# The C host programs of tests/lib (cpi_c_*.c) built against an optimised
# liborbisan.so without sanitizers and run by their runners on a private
# MariaDB server: there freed memory comes back at once, as it does in a
# host's process, where a sanitizer build's quarantine would keep it away.
#
#   c_hosts_release.sh BUILD_DIR
#
# Exit status 0 when every host passed, else 1 (each failure named).
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
lib="$root/tests/lib"
work=$(mktemp -d "${TMPDIR:-/tmp}/c_hosts_release.XXXXXX")
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$work/db" >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() { echo "$1" >&2; failures=$((failures + 1)); }

# Each host in strict C99 as the test build makes it, linked to the build's
# library, which finds its data service and locale data beside itself.
for source in "$lib"/cpi_c_*.c; do
  name=$(basename "$source" .c)
  cc -std=c99 -pedantic -Wall -Wextra -Werror -Wstrict-prototypes -O2 -I "$root/src" "$source" -o "$work/$name" \
    -L "$build" -lorbisan -Wl,-rpath,"$build" || fail "$name does not build against $build/liborbisan.so"
done
# The allocation gate a host may preload to meet the end of memory at a
# chosen allocation (the optimised library only: a sanitizer's allocator
# keeps its own).
cc -std=c99 -pedantic -Wall -Wextra -Werror -O2 -shared -fPIC "$lib/fail_alloc_preload.c" -o "$work/fail_alloc.so" ||
  fail "the allocation gate does not build"
((failures == 0)) || exit 1

export ORB_MARIADB_TEMPLATE="$work/template" TMPDIR="$work"
sock=$(ORB_MARIADB_OWNER=$$ bash "$root/tools/mariadb/orb_mariadb.sh" start "$work/db") || exit 1
export ORB_TEST_MARIADB_SOCKET="$sock"

"$work/cpi_c_host" >"$work/out" 2>&1 || { fail "cpi_c_host failed:"; cat "$work/out" >&2; }
# host NAME RUNNER [ARGUMENTS...]: the runner of tests/lib on the host
# program NAME (up to a '.', for a host run more than once), in the
# background (each on a database of its own), as many at once as there are
# cores (or CMAKE_BUILD_PARALLEL_LEVEL when set); its output and status in $work/NAME.*.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
hosts=()
host() {
  local name=$1 runner=$2
  shift 2
  hosts+=("$name")
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  (
    start=$SECONDS
    bash "$lib/$runner" "$work/${name%%.*}" "$@" >"$work/$name.out" 2>&1
    echo $? >"$work/$name.status"
    echo "$name ($runner): $((SECONDS - start)) s"
  ) &
}
host cpi_c_query cpi_c_query_run.sh
host cpi_c_ranges cpi_c_ranges_run.sh
host cpi_c_own_type cpi_c_own_type_run.sh
host cpi_c_handles cpi_c_handles_run.sh
host cpi_c_owners cpi_c_owners_run.sh
host cpi_c_owners.valgrind cpi_c_owners_run.sh valgrind
host cpi_c_deletes cpi_c_deletes_run.sh
host cpi_c_deletes.valgrind cpi_c_deletes_run.sh valgrind
host cpi_c_sessions cpi_c_sessions_run.sh
host cpi_c_rel_rows cpi_c_rel_rows_run.sh
host cpi_c_rel_rows.valgrind cpi_c_rel_rows_run.sh valgrind
host cpi_c_logout cpi_c_logout_run.sh
host cpi_c_stale cpi_c_stale_run.sh
host cpi_c_moves cpi_c_moves_run.sh
host cpi_c_rel_ends cpi_c_rel_ends_run.sh
host cpi_c_rel_ends.valgrind cpi_c_rel_ends_run.sh valgrind
host cpi_c_rel_twice cpi_c_rel_twice_run.sh
host cpi_c_rel_twice.valgrind cpi_c_rel_twice_run.sh valgrind
host cpi_c_far_pairs cpi_c_far_pairs_run.sh
host cpi_c_far_pairs.valgrind cpi_c_far_pairs_run.sh valgrind
# A state taken apart in a random order (ORBISAN_APART_SEED): 1,000 pairs,
# and 300 under memcheck, which runs the host some thirty times slower.
host cpi_c_apart cpi_c_apart_run.sh 1000
host cpi_c_apart.valgrind cpi_c_apart_run.sh 300 valgrind
host cpi_c_unrelate_moved cpi_c_unrelate_moved_run.sh
host cpi_c_unrelate_moved.valgrind cpi_c_unrelate_moved_run.sh valgrind
host cpi_c_added_new cpi_c_added_new_run.sh
host cpi_c_added_new.valgrind cpi_c_added_new_run.sh valgrind
host cpi_c_row_reads cpi_c_row_reads_run.sh
host cpi_c_state_answers cpi_c_state_answers_run.sh
# Every call in each state; under memcheck the states whose calls meet an
# ended session or a closed connection (each call's process checked).
host cpi_c_every_call cpi_c_every_call_run.sh
host cpi_c_every_call.valgrind cpi_c_every_call_run.sh valgrind logged-out cut
host cpi_c_delete_byid cpi_c_delete_byid_run.sh
host cpi_c_delete_byid.valgrind cpi_c_delete_byid_run.sh valgrind
host cpi_c_query_held cpi_c_query_held_run.sh
host cpi_c_index_reads cpi_c_index_reads_run.sh
host cpi_c_index_reads.valgrind cpi_c_index_reads_run.sh valgrind
host cpi_c_logout_states cpi_c_logout_states_run.sh
host cpi_c_logout_states.valgrind cpi_c_logout_states_run.sh valgrind
host cpi_c_query_held.valgrind cpi_c_query_held_run.sh valgrind
host cpi_c_first cpi_c_first_run.sh "$build/liborbisan.so" "$build/dataservice/libOraDataSvc.so" "$build/locale"
host cpi_c_login cpi_c_login_run.sh
# 50,000 related pairs committed three times, every object freed: the
# resident memory within the guide's allowance, plain and with pages kept;
# memcheck on 5,000, nothing lost.
host cpi_c_commit_mem cpi_c_commit_mem_run.sh plain 50000 3
host cpi_c_commit_mem.keep cpi_c_commit_mem_run.sh keep 50000 3
host cpi_c_commit_mem.valgrind cpi_c_commit_mem_run.sh valgrind 5000 3
# A long-running host: kept objects' pages, millions of rounds under an
# address-space limit, many objects kept and the memory they hold, 300,000
# and 600,000 objects made and freed (none kept, one in 40 kept) and the
# memory that stays, 50,000 made and freed over and over on the pages kept
# by ORBISAN_KEEP_FREED_MIB, survivors one a page, an ended handle through the
# guide's figure, a data limit, memcheck's view of the records.
host cpi_c_arena.kept cpi_c_arena_run.sh kept 100 10000 20000 200
host cpi_c_arena.limit cpi_c_arena_run.sh limit 2000000 384
host cpi_c_arena.dense cpi_c_arena_run.sh dense 40 250000
host cpi_c_arena.freed cpi_c_arena_run.sh freed 300000 0 200000 600000 0 200000
host cpi_c_arena.freed-kept cpi_c_arena_run.sh freed 300000 40 200000 600000 40 200000
# refill: with 40 MiB kept, the library gives back about 130 bytes per
# object made (the pages of ended records past the keep once their
# quarantine has passed, the quarantine's ring), without a keep about 540
# (every page of records and fields: 96 and at least 384 bytes an object);
# the bound of 256 keeps twice the figure with the keep and is half the one
# without. What the library gives back is its own choice and the same on
# every machine; the page faults it costs are printed only (large pages
# and fault-around change them).
host cpi_c_arena.refill cpi_c_arena_run.sh refill 40 50000 24 256
host cpi_c_arena.survivors cpi_c_arena_run.sh survivors 36 32768 400000 384
host cpi_c_arena.figure cpi_c_arena_run.sh figure 36 15000 55000 200
host cpi_c_arena.data-limit cpi_c_arena_run.sh data-limit 64
# Which call meets a data limit first depends on the process's layout: here
# 64 MiB above the start is met by an object's make, 80 by the cpi_obj_create
# of a round between the makes; each must answer the memory alert.
host cpi_c_arena.data-limit-80 cpi_c_arena_run.sh data-limit 80
# Each call of a round (state, object, a text and a number set, a commit
# that writes the object's row, a query that reads it back, rollback) met by
# the end of memory at each of its allocations in turn.
host cpi_c_arena.alloc-steps cpi_c_arena_run.sh alloc-steps "$work/fail_alloc.so"
host cpi_c_arena.valgrind cpi_c_arena_run.sh valgrind
# Each call that changes a state (an object created, updated, added or
# queried into it, a relation made or cancelled, a rollback) met by the end
# of memory at each of its allocations in turn, once and from there on: it
# changes nothing, and the state's next calls are served.
host cpi_c_mem_state cpi_c_mem_state_run.sh "$work/fail_alloc.so"
# A commit of new, changed, deleted and related objects (a decimal finer
# than its 19-digit column among them) refused each of its allocations in
# turn, alone and with those after it: nothing changed, the state as it was,
# and the next commit writes each object once. Then commits of states drawn
# from four seeds, each refused at an allocation drawn.
host cpi_c_mem_commit cpi_c_mem_commit_run.sh "$work/fail_alloc.so" steps
host cpi_c_mem_commit.random cpi_c_mem_commit_run.sh "$work/fail_alloc.so" random 40 1 2 3 4
# A client's session modelled: calls drawn from four seeds over a few
# states (objects created, updated, added, queried in; relations made and
# cancelled; commits, rollbacks), each refused at an allocation drawn, alone
# or from there on; a refused call changes nothing, a served one has its
# effect, and every new asset is written once.
host cpi_c_mem_random cpi_c_mem_random_run.sh "$work/fail_alloc.so" 200 1 2 3 4
wait
for name in "${hosts[@]}"; do
  [[ "$(cat "$work/$name.status" 2>/dev/null)" == 0 ]] || { fail "$name failed:"; cat "$work/$name.out" >&2; }
done
((failures == 0)) || { echo "$failures C host(s) failed on the optimised library" >&2; exit 1; }
echo "the C hosts passed on the optimised library"
