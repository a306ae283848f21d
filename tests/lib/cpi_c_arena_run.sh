#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_arena.c on a CRM database of its
# own on the MariaDB server of ORB_TEST_MARIADB_SOCKET:
#   kept EVERY KEPT [EVERY KEPT ...]  objects made and freed, one in EVERY
#             kept: each kept object holds about its own page resident, the
#             mappings stay few;
#   limit ROUNDS MIB  rounds of state, object, field and rollback under an
#             address-space limit MIB MiB above the host's size, each call
#             served, no crash, mappings and resident memory flat;
#   dense EVERY KEPT  many objects kept: resident memory within three times
#             the records' bytes plus the guide's allowance;
#   freed COUNT EVERY ROUNDS [COUNT EVERY ROUNDS ...]  objects made and
#             kept, all freed but one in EVERY (0: none), more made and
#             freed one at a time: resident memory within the guide's
#             allowance and the kept objects' pages;
#   refill KEEP COUNT ROUNDS MOST  with ORBISAN_KEEP_FREED_MIB=KEEP, rounds
#             of COUNT objects made and all freed: once the rounds run on
#             kept pages, the library gives back at most MOST bytes to the
#             system per object made (the page faults are printed);
#   survivors EVERY KEPT ROUNDS MIB  objects kept one a page and more under
#             an address-space limit, then rounds: all served, their places
#             reused (little memory made writable) and few bytes given back
#             per round (the library's calls counted by the host);
#   figure EVERY KEPT ROUNDS MIB  survivors on most pages (under an
#             address-space limit unless MIB is 0), then an ended object's
#             handle refused through the guide's figure of records;
#   data-limit MIB  objects made and kept, a round of calls every eight,
#             under a data limit: whichever call meets it first answers the
#             memory alert, nothing aborts, calls are served again once the
#             objects are freed;
#   alloc-steps GATE  with GATE (tests/lib/fail_alloc_preload.c built as a
#             shared library) preloaded: each call of a round met by the end
#             of memory at each of its allocations in turn answers the memory
#             alert in words, and rounds are served once memory is back;
#   valgrind  under memcheck: a host's read of a freed query result is
#             reported as an invalid read, an object never freed is listed
#             by the leak check as made by cpi_obj_make, and objects made,
#             freed and made again give no error (the library built without
#             sanitizers).
#
#   cpi_c_arena_run.sh PROGRAM MODE [ARGUMENTS...]
set -uo pipefail
program=${1:?the cpi_c_arena program}
mode=${2:?kept, limit, dense, freed, refill, survivors, figure, data-limit, alloc-steps or valgrind}
source "$(dirname "$0")/cpi_c_db.sh"

# Under the sanitizers, freed heap blocks wait in a quarantine that would
# count as held: it is off.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
case $mode in
  kept)
    for ((i = 3; i < $#; i += 2)); do
      run_host "$program" kept "${!i}" "${@:i+1:1}"
      echo "$out"
    done
    ;;
  freed)
    for ((i = 3; i < $#; i += 3)); do
      run_host "$program" freed "${@:i:3}"
      echo "$out"
    done
    ;;
  refill)
    ORBISAN_KEEP_FREED_MIB=$3 run_host "$program" refill "${@:4}"
    echo "$out"
    ;;
  limit | dense | survivors | figure)
    run_host "$program" "$mode" "${@:3}"
    echo "$out"
    ;;
  data-limit)
    # On the optimised library: the address sanitizer's allocator ends the
    # process when its own bookkeeping cannot be mapped under the limit.
    run_host "$program" "$mode" "${@:3}"
    echo "$out"
    ;;
  alloc-steps)
    # The allocation gate the host arms, preloaded (built by the caller).
    gate=${3:?the allocation gate (fail_alloc_preload.c built as a shared library)}
    [[ -f "$gate" ]] || { echo "no allocation gate at $gate" >&2; exit 1; }
    LD_PRELOAD="$gate" run_host "$program" alloc-steps
    echo "$out"
    ;;
  valgrind)
    command -v valgrind >/dev/null || { echo "valgrind not found: install it (.ci/packages)" >&2; exit 1; }
    # memcheck's own exit status for the errors it found (the host's are 1, 2).
    memcheck_failed=97
    # under_valgrind LEAK_OPTIONS...: a wrapper that runs the host under
    # memcheck, memcheck's report on its standard output.
    under_valgrind() {
      cat >"$work/under_valgrind" <<WRAP
#!/usr/bin/env bash
exec valgrind --error-exitcode=$memcheck_failed $* --num-callers=30 "$program" "\$@" 2>&1
WRAP
      chmod +x "$work/under_valgrind"
    }
    under_valgrind --leak-check=no
    try_host "$work/under_valgrind" freed-result
    if [[ $status != "$memcheck_failed" || "$out" != *"Invalid read of size"*"free'd"*"cpi_qry_free_results"* ]]; then
      printf 'memcheck did not report the read of a freed result (status %s):\n%s\n' "$status" "$out" >&2
      exit 1
    fi
    echo "memcheck reported the read of a freed result"
    under_valgrind --leak-check=full --show-leak-kinds=all
    try_host "$work/under_valgrind" leak
    # The loss record whose stack holds cpi_obj_make: its first line.
    leak_record=$(awk '/ in loss record /{record=$0} /cpi_obj_make/ && record {print record; exit}' <<<"$out")
    if [[ ($status != 0 && $status != "$memcheck_failed") || -z "$leak_record" ]]; then
      printf 'memcheck did not list the object never freed (status %s):\n%s\n' "$status" "$out" >&2
      exit 1
    fi
    echo "memcheck listed the object never freed: ${leak_record#==*== }"
    # Objects made, freed (one in 40 kept) and made again: their records
    # and their pools in the library's arenas, memcheck finds no error.
    under_valgrind --leak-check=no
    try_host "$work/under_valgrind" freed 4000 40 4000
    if [[ $status != 0 || "$out" != *"ERROR SUMMARY: 0 errors"* ]]; then
      printf 'memcheck found errors in objects made and freed (status %s):\n%s\n' "$status" "$out" >&2
      exit 1
    fi
    echo "memcheck found no error in objects made, freed and made again"
    ;;
  *) echo "mode '$mode' is none of kept, limit, dense, freed, survivors, figure, data-limit, alloc-steps, valgrind" >&2; exit 2 ;;
esac
