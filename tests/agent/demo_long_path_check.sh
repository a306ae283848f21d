#!/usr/bin/env bash
# The demo database of the tests when the build folder's path is long (here
# over 100 bytes, as under a user's project folder): the tests' template is
# copied under such a path, the demo database's template is made from it
# there (its loading server in a folder beside it) and the demo database
# started from it in a work folder there too; the agent's init reaches it.
# Each server's socket is in a short folder of its own, removed when the
# server stops; a TMPDIR too long for a socket is refused before a server
# starts.
#
#   demo_long_path_check.sh BUILD_DIR   (the tests' template must be there:
#                                        the fixture MariaDB.Start makes it)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
top=$(mktemp -d "${TMPDIR:-/tmp}/demo_long.XXXXXX")
long=$top/a-project-folder-of-one-s-own/with-a-customer-s-name/and-a-checkout/build-test
while ((${#long} < 110)); do long+=-x; done
WORK=$long/work
# shellcheck source=tools/demo/demo_db.sh
source "$ROOT/tools/demo/demo_db.sh"
# shellcheck source=tools/demo/demo_agent.sh
source "$ROOT/tools/demo/demo_agent.sh"
finish() {
  demo_db_stop >/dev/null 2>&1
  bash "$ROOT/tools/mariadb/orb_mariadb.sh" stop "$top/refused" >/dev/null 2>&1
  rm -rf "$top"
}
trap finish EXIT
fail() {
  echo "demo_long_path_check: $1" >&2
  exit 1
}

template=$BUILD/mariadb-template/data
[[ -d "$template/mysql" ]] || fail "no template of the tests in $template"
mkdir -p "$long/mariadb-template" && cp -a "$template" "$long/mariadb-template/data" || fail "cannot copy $template"
export ORB_MARIADB_TEMPLATE=$long/mariadb-template/data

# A socket folder under a TMPDIR this long cannot hold a socket: refused
# with a line that says so, and no server started.
err=$(TMPDIR=$long bash "$ROOT/tools/mariadb/orb_mariadb.sh" start "$top/refused" 2>&1 >/dev/null) &&
  fail "a start with TMPDIR=$long went through"
[[ "$err" == *"more than a Unix socket path can hold (107)"* ]] || fail "the refusal does not say why: $err"
[[ ! -e "$top/refused/data" && ! -e "$top/refused/mysqld.pid" ]] || fail "a server was started after the refusal"

ORB_MARIADB_OWNER=$$ demo_db_start >/dev/null || fail "the demo database did not start under $long"
compgen -G "$long/mariadb-template/data-demo-*/$DEMO_DB_NAME" >/dev/null ||
  fail "the demo database's template was not made under $long"
(($(LC_ALL=C; echo ${#DEMO_SOCK}) <= 107)) && [[ -S "$DEMO_SOCK" && "$DEMO_SOCK" != "$long"/* ]] ||
  fail "the socket $DEMO_SOCK"
saved=$DEMO_SOCK
demo_db_socket && [[ "$DEMO_SOCK" == "$saved" ]] || fail "the recorded socket '$DEMO_SOCK' is not $saved"
[[ $(demo_db_sql "select count(*) from table_contact") -gt 0 ]] || fail "no contacts in the demo database"
demo_agent_setup
init=$(demo_agent init 2>"$top/err") || fail "init failed: $(cat "$top/err")"
[[ "$init" == '{"init":0,'* ]] || fail "init answered $init: $(cat "$top/err")"
demo_db_stop >/dev/null || fail "the demo database did not stop"
[[ ! -e "$(dirname "$saved")" ]] || fail "the socket's folder $(dirname "$saved") is left after the stop"
echo "demo database under a ${#long}-byte build folder: started, reached by the agent, stopped"
