#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_cycles.c (login, an asset stored,
# queried and updated, logout, again and again) on a CRM database of its own
# on the MariaDB server of ORB_TEST_MARIADB_SOCKET, then checks with plain
# SQL that each cycle left its asset with its updated pieces.
#   heap      the host reads its heap after its first cycles and after the
#             rest, and fails where the logins kept memory (the C library's
#             cache of freed blocks off);
#   valgrind  the host runs under valgrind's memcheck, which fails it on any
#             read past a block or of bytes never written (the library
#             built without sanitizers: valgrind and AddressSanitizer do not
#             mix).
#
#   cpi_c_cycles_run.sh PROGRAM CYCLES heap|valgrind
set -uo pipefail
program=${1:?the cpi_c_cycles program}
cycles=${2:?how many cycles}
mode=${3:?heap or valgrind}
source "$(dirname "$0")/cpi_c_db.sh"

# memcheck's own exit status for the errors it found (the host's are 1, 2).
memcheck_failed=97
case $mode in
  # The C library's per-thread cache of freed blocks counts as in use and
  # fills up over many cycles: it is off, so the heap read is what the
  # process holds (the sanitizer's allocator has no such cache).
  heap) GLIBC_TUNABLES=glibc.malloc.tcache_count=0 run_host "$program" "$cycles" heap ;;
  valgrind)
    command -v valgrind >/dev/null || { echo "valgrind not found: install it (.ci/packages)" >&2; exit 1; }
    cat >"$work/under_valgrind" <<WRAP
#!/usr/bin/env bash
exec valgrind --quiet --error-exitcode=$memcheck_failed --leak-check=no --num-callers=30 "$program" "\$@"
WRAP
    chmod +x "$work/under_valgrind"
    run_host "$work/under_valgrind" "$cycles"
    ;;
  *) echo "mode '$mode' is neither heap nor valgrind" >&2; exit 2 ;;
esac

want=$(for ((n = 0; n < cycles; ++n)); do echo "cycle $n|$((n + 1))"; done | sort)
left=$(sql "select concat(label, '|', pieces) from table_asset where label like 'cycle %'" | sort) || exit 1
[[ "$left" == "$want" ]] || { printf 'the assets of the cycles:\n%s\nnot:\n%s\n' "$left" "$want" >&2; exit 1; }
echo "$out"
echo "$cycles logins and logouts ($mode) left their assets updated"
