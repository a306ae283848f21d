#!/usr/bin/env bash
# What a login asks of the database server, on a private MariaDB server of
# this runner's own (a server-wide setting is changed): the login's database
# argument is the CRM header's name, not the MariaDB database's; each login
# is refused once by the server before it is taken (the password is tried
# scrambled first), so an account policy that blocks after one refused
# attempt blocks the account, and one that allows two does not; every login
# writes server.log in the working folder.
#
#   cpi_c_login_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_login program}
source "$(dirname "$0")/private_db.sh" cpi_c_login
sock=$(private_db_start) || exit 1
db=logins
bash "$root/tools/mariadb/orb_crm_db.sh" "$sock" "$db" orbisan my-secret "$root/tests/data/crm_fixture.sql" \
  "$root/tools/demo/demo_crm.sql" >/dev/null || exit 1
root_sql() { mariadb --no-defaults --socket="$sock" -uroot --batch --skip-column-names -e "$1"; }
refused() { root_sql "show global status like 'Access_denied_errors'" | cut -f2; }
mkdir -p "$work/host"
login() {  # DATABASE_ARGUMENT
  (cd "$work/host" && env -u LD_LIBRARY_PATH db_driver=oracle ORB_MARIADB_DATABASE="$db" \
    "$program" "$sock" "$1" orbisan my-secret) >"$work/out" 2>&1
}

failures=0
fail() { echo "$1" >&2; cat "$work/out" >&2; failures=$((failures + 1)); }
# The database argument: the header's name; the MariaDB database's is refused.
before=$(refused)
login crm || fail "a login with the header's name 'crm' failed"
grep -q "Access denied for user .orbisan.@.localhost." "$work/host/server.log" ||
  fail "server.log in the working folder does not hold the refused first attempt"
after=$(refused)
((after == before + 1)) || fail "the server refused $((after - before)) attempts of one login, not 1"
login "$db" && fail "a login with the MariaDB database's name '$db' was taken"
grep -q "Database $db does not exist. (0x60000c)" "$work/out" || fail "the refused login does not name the database name given"
# An account blocked after one refused attempt cannot log in; after two it can.
root_sql "set global max_password_errors = 1; flush privileges" || exit 1
login crm && fail "a login went through under max_password_errors = 1"
grep -q "User is blocked because of too many credential errors" "$work/out" ||
  fail "the blocked login's alert does not say the account is blocked"
root_sql "set global max_password_errors = 2; flush privileges" || exit 1
login crm || fail "a login failed under max_password_errors = 2"
login crm || fail "a second login failed under max_password_errors = 2"
((failures == 0)) && echo "a login: the header's name, one refused attempt, blocked under max_password_errors = 1"
exit $failures
