# Sourced by the checks that run a MariaDB server of their own: `root` (the
# checkout), `work` (a fresh folder named for the check, removed on exit
# with the server stopped) and `private_db_start`, which starts the server
# in $work/db, tied to this process, and prints its socket.
#
#   source tests/lib/private_db.sh NAME
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/${1:?a name for the work folder}.XXXXXX") || exit 1
[[ "$work" == /* ]] || work=$PWD/$work
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$work/db" >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT
private_db_start() { ORB_MARIADB_OWNER=$$ bash "$root/tools/mariadb/orb_mariadb.sh" start "$work/db"; }
