#!/usr/bin/env bash
# Checks tools/mariadb/orb_crm_db.sh on the run's shared MariaDB server
# (ORB_TEST_MARIADB_SOCKET): refused arguments, a failing SQL file named,
# a password the connector would refuse, refused before any account is
# made and never shown, and a database that is ready for the connector: the set-up script's
# objects, the login's rights on that database alone, the files loaded in
# order (a four-byte character as written), and a second run that keeps
# the data and sets the new password.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
script=$root/tools/mariadb/orb_crm_db.sh
sock=${ORB_TEST_MARIADB_SOCKET:-}
[[ -n "$sock" && -S "$sock" ]] || { echo "no MariaDB test server (ORB_TEST_MARIADB_SOCKET='$sock')" >&2; exit 1; }
db=crm_db_check_$$
other=crm_db_other_$$
login=crm_check_$$
work=$(mktemp -d "${TMPDIR:-/tmp}/orb_crm_db.XXXXXX")
root_sql() { mariadb --no-defaults --socket="$sock" -uroot --batch --skip-column-names -e "$1"; }
as_login() { mariadb --no-defaults --socket="$sock" -u"$login" -p"$1" --batch --skip-column-names "$db" -e "$2" 2>&1; }
finish() {
  root_sql "DROP DATABASE IF EXISTS $db; DROP DATABASE IF EXISTS $other; DROP USER IF EXISTS '$login'@'localhost'" || true
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() { echo "FAILED: $1" >&2; failures=$((failures + 1)); }

printf 'create table t_one(n number);\ninsert into t_one values(1);\n' >"$work/one.sql"
printf 'insert into t_one values(2);\n' >"$work/two.sql"
# A four-byte character (U+1F680) in a file: loaded as written.
printf 'create table t_text(n number, s varchar2(40));\ninsert into t_text values(1, '"'"'rocket \xF0\x9F\x9A\x80'"'"');\n' >"$work/text.sql"
printf 'insert into t_missing values(1);\n' >"$work/bad.sql"

# Passwords the connector refuses at login: refused with its rule, the
# password not shown, no database or account made.
rule='1 to 30 characters, each a letter A-Z or a-z, a digit or one of # $ & * - @ ! ^ _, the first a letter'
long=P$(printf 'w%.0s' {1..30})
for password in Pw1.Secret9 'Pw1 Secret9' 'Pw1"Secret9' 'Pw1\Secret9' "Pw1'Secret9" 'Pw1;Secret9' 'Pw1=Secret9' \
                "$(printf 'Pw1\xc3\xa4Secret9')" 9Secret "$long"; do
  out=$(bash "$script" "$sock" "$db" "$login" "$password" 2>&1)
  status=$?
  [[ $status == 2 ]] || fail "password '$password': status $status, not 2 ($out)"
  [[ "$out" == *"$rule"* ]] || fail "password '$password': '$out' does not give the rule"
  [[ "$out" != *"$password"* ]] || fail "password '$password' is shown: '$out'"
done
[[ $(root_sql "select count(*) from mysql.user where user = '$login'") == 0 ]] ||
  fail "a refused password made the account"
[[ -z $(root_sql "show databases like '$db'") ]] || fail "a refused password made the database"

# Refused arguments: exit status and a text naming the cause.
while IFS='|' read -r want why args; do
  # shellcheck disable=SC2086
  out=$(bash "$script" $args 2>&1)
  status=$?
  [[ $status == "$want" ]] || fail "'$args': status $status, not $want ($out)"
  [[ "$out" == *"$why"* ]] || fail "'$args': '$out' does not say '$why'"
done <<CASES
2|usage:|
2|usage:|$sock $db $login
1|no server socket|$work/nothing.sock $db $login pw
2|letters, digits and _ only|$sock crm-db $login pw
2|letters, digits and _ only|$sock $db bad'login pw
2|cannot read|$sock $db $login pw $work/none.sql
1|bad.sql failed in $db|$sock $db $login pw $work/one.sql $work/bad.sql
CASES

# A database made whole: files in order, the set-up objects there, the
# login reaches its database and no other.
root_sql "CREATE DATABASE $other" || fail "cannot make $other"
root_sql "DROP DATABASE IF EXISTS $db"
bash "$script" "$sock" "$db" "$login" first-pw "$work/one.sql" "$work/two.sql" "$work/text.sql" ||
  fail "the first run failed"
[[ $(as_login first-pw "select n from t_one order by n") == $'1\n2' ]] || fail "the files were not loaded in order"
[[ $(as_login first-pw "select hex(s) from t_text") == 726F636B657420F09F9A80 ]] ||
  fail "a four-byte character was not loaded as written"
[[ $(as_login first-pw "select to_char(to_date('03/05/2004 14:07:09', 'MM/DD/YYYY HH24:MI:SS'), 'YYYY-MM-DD') from dual") == 2004-03-05 ]] ||
  fail "to_date of the set-up script is missing"
[[ $(as_login first-pw "select count(*) from user_tables where lower(table_name) = 't_one'") == 1 ]] ||
  fail "the catalogue view user_tables does not list t_one"
[[ $(as_login first-pw "create table $other.t_x(n int)") == *denied* ]] || fail "the login may write into another database"

# A second run keeps the data and sets the new password.
bash "$script" "$sock" "$db" "$login" second-pw "$work/two.sql" || fail "the second run failed"
[[ $(as_login second-pw "select count(*) from t_one") == 3 ]] || fail "the second run lost or did not add rows"
[[ $(as_login first-pw "select 1 from dual") == *denied* ]] || fail "the old password still logs in"

((failures == 0)) || exit 1
echo "orb_crm_db.sh: arguments refused, database made, loaded and reloaded"
