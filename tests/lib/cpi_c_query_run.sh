#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_query.c on a CRM database of its
# own on the run's shared MariaDB server (ORB_TEST_MARIADB_SOCKET), made by
# tools/mariadb/orb_crm_db.sh, then checks with plain SQL what it printed
# and wrote. The program runs in a fresh working folder with no
# LD_LIBRARY_PATH: liborbisan.so finds its data service beside itself.
#
#   cpi_c_query_run.sh PROGRAM
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:?the cpi_c_query program}
sock=${ORB_TEST_MARIADB_SOCKET:-}
[[ -n "$sock" && -S "$sock" ]] || { echo "no MariaDB test server (ORB_TEST_MARIADB_SOCKET='$sock')" >&2; exit 1; }
db=c_host_$$
login=orbisan
password=orbisan-demo
work=$(mktemp -d "${TMPDIR:-/tmp}/cpi_c_query.XXXXXX")
sql() { mariadb --no-defaults --socket="$sock" -uroot --batch --skip-column-names "$db" -e "$1"; }
finish() {
  mariadb --no-defaults --socket="$sock" -uroot -e "DROP DATABASE IF EXISTS $db" || true
  rm -rf "$work"
}
trap finish EXIT

bash "$root/tools/mariadb/orb_crm_db.sh" "$sock" "$db" "$login" "$password" "$root/tests/data/crm_fixture.sql" \
  "$root/tools/demo/demo_crm.sql" "$root/tests/data/crm_objects.sql" "$root/tests/data/crm_client.sql" || exit 1

out=$(cd "$work" && env -u LD_LIBRARY_PATH db_driver=oracle ORB_MARIADB_DATABASE="$db" \
  "$program" "$sock" crm "$login" "$password") || { echo "cpi_c_query failed; it printed:" >&2; echo "$out" >&2; exit 1; }

failures=0
expected=$(sql "select concat(title, '|', coalesce(count, 0)) from table_ticket order by title") || exit 1
if [[ "$out" != "$expected" ]]; then
  echo "the program printed:" >&2; echo "$out" >&2
  echo "the table holds:" >&2; echo "$expected" >&2
  failures=1
fi
[[ $(wc -l <<<"$expected") == 4 ]] || { echo "4 tickets expected (3 loaded, 1 written)" >&2; failures=1; }
amount=$(sql "select amount from table_ticket where title = 'Written from C'")
[[ "$amount" == 42.75 ]] || { echo "the written ticket's amount is '$amount', not 42.75" >&2; failures=1; }
((failures == 0)) && echo "a C host logged in, wrote a decimal, walked its query's objects and read their fields"
exit $failures
