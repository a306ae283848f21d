#!/usr/bin/env bash
# Checks tools/mariadb/orb_crm_db.sh on the run's shared MariaDB server
# (ORB_TEST_MARIADB_SOCKET): refused arguments, a failing SQL file named,
# a password the connector would refuse, refused before any account is
# made and never shown, and a database that is ready for the connector: the set-up script's
# objects, the login's rights on that database alone, the files loaded in
# order (a four-byte character as written), and a second run that keeps
# the data and sets the new password; a load that fails half way and its
# mends, and the page's load again on the CRM it made; a column named with
# a word the Oracle mode reserves.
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

# A load that fails half way (tools/agent/own_database.md, "When a load
# fails"): the failed statement's line in its file named, what ran before it
# kept, nothing after it run; the same files again fail on what is there;
# the rest alone loads; the page's steps load the database anew.
printf 'create table t_half(n number);\ninsert into t_half values(1);\ninsert into t_nothere values(2);\ninsert into t_half values(3);\n' \
  >"$work/half.sql"
printf 'insert into t_half values(2);\ninsert into t_half values(3);\n' >"$work/rest.sql"
printf 'create table t_after(n number);\n' >"$work/after.sql"
root_sql "DROP DATABASE IF EXISTS $db"
for round in first again; do
  out=$(bash "$script" "$sock" "$db" "$login" pw "$work/one.sql" "$work/half.sql" "$work/after.sql" 2>&1)
  status=$?
  if [[ $round == first ]]; then
    [[ $status == 1 && "$out" == *"ERROR 1146 (42S02) at line 3: Table '$db.t_nothere' doesn't exist"* &&
      "$out" == *"half.sql failed in $db" ]] || fail "the failed statement's line and file are not named: '$out'"
  else
    [[ $status == 1 && "$out" == *"at line 1: Table 't_one' already exists"* && "$out" == *"one.sql failed in $db" ]] ||
      fail "the load again does not fail on what ran: '$out'"
  fi
  [[ $(as_login pw "select n from t_half order by n") == 1 ]] || fail "the $round load did not stop at line 3"
  [[ $(as_login pw "select count(*) from t_after") == *"doesn't exist"* ]] || fail "a file after the failed one ran"
done
bash "$script" "$sock" "$db" "$login" pw "$work/rest.sql" "$work/after.sql" || fail "the rest did not load"
[[ $(as_login pw "select n from t_half order by n") == $'1\n2\n3' ]] || fail "the rest was not added"
page=$root/tools/agent/own_database.md
reload=$(awk '/^<!-- steps: reload -->$/ {marked = 1; next}
              marked && /^```sh$/ {inside = 1; next}
              inside && /^```$/ {exit}
              inside {print}' "$page")
[[ -n "$reload" ]] || fail "no reload steps in $page"
# The page's names made the check's own on the shared server.
reload=${reload//mycrm/$db}
reload=${reload//orbisan/$login}
reload=${reload//my-secret/pw}
mkdir -p "$work/checkout/my-crm"
for part in tools tests platform; do ln -s "$root/$part" "$work/checkout/$part"; done
echo "insert into table_employee values(2, 'Pat', 'Planner', 'pat@example.com', null, null);" \
  >"$work/checkout/my-crm/employees.sql"
(cd "$work/checkout" && sock=$sock bash -e -o pipefail -c "$reload") >/dev/null || fail "the page's reload failed"
[[ $(as_login pw "select count(*) from table_employee") == 2 ]] || fail "the reload did not load the files"
[[ $(as_login pw "select count(*) from t_half") == *"doesn't exist"* ]] || fail "the reload kept the old tables"
# The page's load once more on the CRM it made: refused before anything
# runs, naming the database and the file that makes a CRM, not a failed
# statement of that file.
out=$(cd "$work/checkout" && bash "$script" "$sock" "$db" "$login" pw \
  tests/data/crm_fixture.sql tools/demo/demo_crm.sql my-crm/employees.sql 2>&1)
status=$?
[[ $status == 1 && "$out" == *"$db already holds a CRM (its table adp_db_header), and tests/data/crm_fixture.sql makes one"* &&
  "$out" != *ERROR* ]] || fail "a CRM loaded again: status $status, '$out'"
[[ $(as_login pw "select count(*) from table_employee") == 2 ]] || fail "a CRM loaded again changed the rows"

# A word MariaDB's Oracle mode reserves fails as a column's name there (the
# script stops, as the page shows for body), though the default mode takes
# it.
printf 'create table table_note(objid number not null, body varchar(40) null);\n' >"$work/note.sql"
out=$(bash "$script" "$sock" "$db" "$login" pw "$work/note.sql" 2>&1)
[[ $? == 1 && "$out" == *"ERROR 1064 (42000) at line 1: You have an error in your SQL syntax"*"near 'body varchar(40) null)'"* ]] ||
  fail "a column named body: '$out'"
for word in body elsif goto minus others package raise rownum rowtype sysdate; do
  create="CREATE TABLE $db.t_$word($word varchar(40))"
  out=$(root_sql "SET SESSION sql_mode = 'ORACLE'; $create" 2>&1)
  [[ "$out" == *"ERROR 1064"*"near '$word varchar(40))'"* ]] || fail "the Oracle mode takes a column named $word: '$out'"
  root_sql "SET SESSION sql_mode = ''; $create; DROP TABLE $db.t_$word" || fail "the default mode refuses $word"
done

((failures == 0)) || exit 1
echo "orb_crm_db.sh: arguments refused, database made, loaded, reloaded, and loaded again after a failure"
