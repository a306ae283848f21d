#!/usr/bin/env bash
# A CRM database ready for the Oracle-dialect data service on a running
# MariaDB server (tools/mariadb/orb_mariadb.sh start DIR prints its socket):
#
#   orb_crm_db.sh SOCKET DATABASE LOGIN PASSWORD [SQL_FILE...]
#
# Makes the database DATABASE (utf8mb4, utf8mb4_nopad_bin) when it is not
# there, applies the compatibility objects the server lacks
# (platform/dataservice/ora/ora_setup.sql: to_date, raise_application_error,
# the catalogue views, ...), makes the account LOGIN@localhost with PASSWORD
# and every right on DATABASE (the password is set anew when the account
# exists; a password the connector would refuse at login, refused first:
# 1 to 30 letters A-Z a-z, digits and # $ & * - @ ! ^ _, the first a letter),
# then runs each SQL_FILE in DATABASE in the order given, in the
# server's Oracle mode with strict tables, read as utf8mb4 (any character,
# four-byte ones included). A database that holds a CRM already is
# refused a file that makes one (naming both). Runs as the server's root over
# its socket. Exit status 0 when all went through; otherwise the client's
# message and the file that failed are on standard error.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
usage() {
  echo "usage: $0 SOCKET DATABASE LOGIN PASSWORD [SQL_FILE...]" >&2
  exit 2
}
[[ "${1:-}" == --help || "${1:-}" == -h ]] && { echo "usage: $0 SOCKET DATABASE LOGIN PASSWORD [SQL_FILE...]"; exit 0; }
(($# >= 4)) || usage
sock=$1 db=$2 login=$3 password=$4
shift 4
[[ -S "$sock" ]] || { echo "$0: no server socket $sock (start one with orb_mariadb.sh start DIR)" >&2; exit 1; }
# Names go into SQL as identifiers and texts: plain names only.
[[ "$db" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "$0: database name '$db': letters, digits and _ only" >&2; exit 2; }
[[ "$login" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "$0: login '$login': letters, digits and _ only" >&2; exit 2; }
# A password the connector refuses at login is refused here, before the
# account is made (and never shown): the rule of the connector's check.
password_rule='1 to 30 characters, each a letter A-Z or a-z, a digit or one of # $ & * - @ ! ^ _, the first a letter'
password_taken() {
  local LC_ALL=C
  [[ "$1" =~ ^[A-Za-z][A-Za-z0-9#\$\&*@!^_-]{0,29}$ ]]
}
password_taken "$password" ||
  { echo "$0: the password (not shown) is not one the connector takes: $password_rule" >&2; exit 2; }
for f in "$@"; do
  [[ -r "$f" ]] || { echo "$0: cannot read $f" >&2; exit 2; }
done

# The files are read as utf8mb4, the database's character set: a client
# left at its default (utf8mb3) refuses four-byte characters.
client() {
  mariadb --no-defaults --socket="$sock" -uroot --batch --skip-column-names --default-character-set=utf8mb4 "$@"
}

# A file that makes the CRM's header table (tests/data/crm_fixture.sql),
# given for a database that holds a CRM already (the same command again
# after a load that failed), would stop at its first statement as if it
# were at fault: refused before anything runs, saying what to do.
for f in "$@"; do
  grep -qiE '^[[:space:]]*create[[:space:]]+table[[:space:]]+adp_db_header[[:space:](]' "$f" || continue
  held=$(client -e "select count(*) from information_schema.tables
    where lower(table_schema) = lower('$db') and lower(table_name) = 'adp_db_header'")
  [[ "$held" == 0 ]] && break
  echo "$0: $db already holds a CRM (its table adp_db_header), and $f makes one: load it anew," \
    "dropped first (DROP DATABASE $db), or give only the files that did not run" \
    "(tools/agent/own_database.md, \"When a load fails\")" >&2
  exit 1
done

# The password as an SQL text: quotes and backslashes doubled.
quoted=${password//\\/\\\\}
quoted=${quoted//\'/\'\'}

client -e "CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin;
  CREATE USER IF NOT EXISTS '$login'@'localhost' IDENTIFIED BY '$quoted';
  ALTER USER '$login'@'localhost' IDENTIFIED BY '$quoted';
  GRANT ALL ON \`$db\`.* TO '$login'@'localhost';"

# Every "/" line of the set-up script ends a statement.
{
  echo "SET SESSION sql_mode = 'ORACLE,STRICT_ALL_TABLES';"
  echo "DELIMITER //"
  sed 's#^/$#//#' "$root/platform/dataservice/ora/ora_setup.sql"
  echo "DELIMITER ;"
} | client "$db" || { echo "$0: the set-up script failed in $db" >&2; exit 1; }

# The mode is set as the client connects, not by a line before the file's:
# the client's message then names the failed statement's line in the file.
for f in "$@"; do
  client --init-command="SET SESSION sql_mode = 'ORACLE,STRICT_ALL_TABLES'" "$db" <"$f" ||
    { echo "$0: $f failed in $db" >&2; exit 1; }
done
