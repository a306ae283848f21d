#!/usr/bin/env bash
# The documented start and the demo in folders an operator may have: a
# folder whose path holds spaces (the server's install tool run there), and
# a relative DIR and TMPDIR. Each start answers with an absolute socket path
# that a client reaches (a start again while it runs answers the same and
# starts no second server), each stop leaves the folders as they were; a start
# that fails removes what it made (its socket's folder, its DIR), its server
# stopped.
#
#   demo_folder_check.sh BUILD_DIR   (the tests' template must be there:
#                                     the fixture MariaDB.Start makes it)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
server=$ROOT/tools/mariadb/orb_mariadb.sh
top=$(mktemp -d "${TMPDIR:-/tmp}/demo_dirs.XXXXXX")
spaced="$top/my crm"
finish() {
  for d in "$spaced/db" "$top/rel/db" "$spaced/bad"; do bash "$server" stop "$d" >/dev/null 2>&1; done
  rm -rf "$top"
}
trap finish EXIT
fail() {
  echo "demo_folder_check: $1" >&2
  exit 1
}
# Fails unless folder $1 holds nothing.
empty() {
  [[ -z "$(find "$1" -mindepth 1 -print -quit)" ]] || fail "$2 left: $(find "$1" -mindepth 1 | head -5)"
}
# The server of socket $1 answers.
answers() {
  [[ $(mariadb --no-defaults --socket="$1" -uroot --batch --skip-column-names -e "select 6 * 7") == 42 ]]
}
mkdir -p "$spaced/t" "$top/rel/t" || fail "cannot make the folders"
template=$BUILD/mariadb-template/data
[[ -d "$template/mysql" ]] || fail "no template of the tests in $template"

# A fresh install in a folder with spaces, TMPDIR there too.
sock=$(TMPDIR="$spaced/t" bash "$server" start "$spaced/db") || fail "the start in '$spaced/db' failed"
[[ "$sock" == "$spaced/t/orb-db."*/mysqld.sock ]] && answers "$sock" || fail "no server at '$sock'"
bash "$server" stop "$spaced/db" || fail "the stop in '$spaced/db' failed"
[[ ! -e "$spaced/db" ]] || fail "'$spaced/db' is left after the stop"
empty "$spaced/t" "after the stop, in TMPDIR"
for link in /tmp/orb-install.*/data; do
  [[ "$(readlink "$link")" != "$spaced"/* ]] || fail "the install tool's link $link is left"
done

# A relative DIR and TMPDIR: the socket's path is absolute.
sock=$(cd "$top/rel" && TMPDIR=t ORB_MARIADB_TEMPLATE=$template bash "$server" start db) || fail "the relative start failed"
[[ "$sock" == "$top/rel/t/orb-db."*/mysqld.sock ]] && answers "$sock" || fail "no server at '$sock'"
# A start again while the server runs answers its socket and says so, and
# starts no second server on its data.
again=$(cd "$top/rel" && TMPDIR=t bash "$server" start db 2>"$top/again.err") || fail "the start again failed"
[[ "$again" == "$sock" ]] && answers "$again" || fail "the start again answered '$again', not '$sock'"
grep -q "the server of $top/rel/db runs already" "$top/again.err" ||
  fail "the start again does not say the server runs: $(cat "$top/again.err")"
servers=$(pgrep -fc -- "--datadir=$top/rel/db/data ")
((servers == 1)) || fail "$servers servers run on the data of $top/rel/db"
(cd "$top/rel" && bash "$server" stop db) || fail "the relative stop failed"
[[ ! -e "$top/rel/db" ]] || fail "db is left after the relative stop"
empty "$top/rel/t" "after the relative stop, in TMPDIR"

# A start whose server cannot come up (its template is no server's data).
mkdir -p "$spaced/junk/data/mysql" && echo junk >"$spaced/junk/data/mysql/user.frm"
err=$(TMPDIR="$spaced/t" ORB_MARIADB_TEMPLATE="$spaced/junk/data" bash "$server" start "$spaced/bad" 2>&1) &&
  fail "a start from a broken template went through"
[[ "$err" == *"MariaDB did not start in $spaced/bad"* ]] || fail "the failed start does not say so: $err"
[[ ! -e "$spaced/bad" ]] || fail "the failed start left '$spaced/bad'"
empty "$spaced/t" "after the failed start, in TMPDIR"
pgrep -f -- "--datadir=$spaced/bad/data" >/dev/null && fail "the failed start left its server running"

# The demo, its output checked line by line, under each TMPDIR.
export ORB_MARIADB_TEMPLATE=$template
TMPDIR=$spaced/t bash "$ROOT/tests/agent/demo_run_check.sh" "$BUILD" >/dev/null 2>"$top/demo.err" ||
  fail "the demo under '$spaced/t': $(tail -20 "$top/demo.err")"
empty "$spaced/t" "after the demo, in TMPDIR"
(cd "$top/rel" && TMPDIR=t bash "$ROOT/tests/agent/demo_run_check.sh" "$BUILD" >/dev/null 2>"$top/demo.err") ||
  fail "the demo under TMPDIR=t: $(tail -20 "$top/demo.err")"
empty "$top/rel/t" "after the demo, in the relative TMPDIR"
echo "the start, a failed start and the demo in a folder with spaces and under a relative TMPDIR: nothing left"
