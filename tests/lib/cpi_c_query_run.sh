#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_query.c on a CRM database of its
# own on the run's shared MariaDB server (ORB_TEST_MARIADB_SOCKET), made by
# tools/mariadb/orb_crm_db.sh, then checks with plain SQL what it printed
# and wrote: the tickets it listed, and the decimals each record set. The program runs in a fresh working folder with no
# LD_LIBRARY_PATH: liborbisan.so finds its data service beside itself.
#
#   cpi_c_query_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_query program}
source "$(dirname "$0")/cpi_c_db.sh"
run_host "$program"

failures=0
expected=$(sql "select concat(title, '|', coalesce(count, 0)) from table_ticket order by title") || exit 1
if [[ "$out" != "$expected" ]]; then
  echo "the program printed:" >&2; echo "$out" >&2
  echo "the table holds:" >&2; echo "$expected" >&2
  failures=1
fi
[[ $(wc -l <<<"$expected") == 14 ]] ||
  { echo "14 tickets expected (3 loaded, 1 written, 7 with decimals, 3 with notes)" >&2; failures=1; }
amount=$(sql "select amount from table_ticket where title = 'Written from C'")
[[ "$amount" == 42.75 ]] || { echo "the written ticket's amount is '$amount', not 42.75" >&2; failures=1; }
# The decimal records' values as stored (1.50 where the value was refused).
amounts=$(sql "select group_concat(amount order by title separator ' ') from table_ticket where title like 'decimal %'")
[[ "$amounts" == "123.45 1.50 1.50 123.40 123.45 12.35 7.00" ]] ||
  { echo "the decimals stored: '$amounts'" >&2; failures=1; }
((failures == 0)) && echo "a C host logged in, wrote a decimal, walked its query's objects and read their fields"
exit $failures
