# Sourced by the runners of the C host programs: a CRM database of the
# runner's own on the run's shared MariaDB server (ORB_TEST_MARIADB_SOCKET),
# made by tools/mariadb/orb_crm_db.sh with the client fixture and the types
# of docs/own_type.sql loaded and
# dropped on exit, `sql` to read it with plain SQL, and `run_host` to run a
# program on it in a fresh working folder with no LD_LIBRARY_PATH
# (liborbisan.so finds its data service beside itself).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
sock=${ORB_TEST_MARIADB_SOCKET:-}
[[ -n "$sock" && -S "$sock" ]] || { echo "no MariaDB test server (ORB_TEST_MARIADB_SOCKET='$sock')" >&2; exit 1; }
db=c_host_$$
login=orbisan
password=orbisan-demo
work=$(mktemp -d "${TMPDIR:-/tmp}/cpi_c_host.XXXXXX")
sql() { mariadb --no-defaults --socket="$sock" -uroot --batch --skip-column-names "$db" -e "$1"; }
finish() {
  mariadb --no-defaults --socket="$sock" -uroot -e "DROP DATABASE IF EXISTS $db" || true
  rm -rf "$work"
}
trap finish EXIT

bash "$root/tools/mariadb/orb_crm_db.sh" "$sock" "$db" "$login" "$password" "$root/tests/data/crm_fixture.sql" \
  "$root/tools/demo/demo_crm.sql" "$root/tests/data/crm_objects.sql" "$root/tests/data/crm_client.sql" \
  "$root/docs/own_type.sql" || exit 1

# try_host PROGRAM [ARGUMENTS]: its output in $out and its exit status in
# $status. The arguments follow the connection's four.
try_host() {
  status=0
  out=$(cd "$work" && env -u LD_LIBRARY_PATH db_driver=oracle ORB_MARIADB_DATABASE="$db" \
    "$1" "$sock" crm "$login" "$password" "${@:2}") || status=$?
}

# run_host PROGRAM [ARGUMENTS]: as try_host; fails the runner when the
# program fails.
run_host() {
  try_host "$@"
  ((status == 0)) || { echo "$(basename "$1") failed; it printed:" >&2; echo "$out" >&2; exit 1; }
}

# run_host_in MODE PROGRAM [ARGUMENTS]: as run_host, plain or (MODE
# valgrind) under valgrind's memcheck (the library built without
# sanitizers), which fails the program on a block freed twice or read after
# its free, and on a block left to no owner (lost at the exit).
# Ends the run (exit 1) unless the assets a condition on `a.label` picks are
# at the locations EXPECTED names, one "label|location" line each ("-" for
# none), in any order.
expect_links() {
  local where=$1 expected left
  expected=$(printf '%s\n' "$2" | LC_ALL=C sort)
  left=$(sql "select concat(a.label, '|', coalesce(l.name, '-')) from table_asset a
              left join table_location l on l.objid = a.asset2location where $where" | LC_ALL=C sort) || exit 1
  [[ "$left" == "$expected" ]] || { printf 'the assets:\n%s\nnot:\n%s\n' "$left" "$expected" >&2; exit 1; }
}

run_host_in() {
  local mode=$1 program=$2
  shift 2
  case $mode in
    plain) run_host "$program" "$@" ;;
    valgrind)
      command -v valgrind >/dev/null || { echo "valgrind not found: install it (.ci/packages)" >&2; exit 1; }
      # memcheck's own exit status for the errors it found (the host's are 1, 2).
      cat >"$work/under_valgrind" <<WRAP
#!/usr/bin/env bash
exec valgrind --quiet --error-exitcode=97 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --num-callers=30 "$program" "\$@"
WRAP
      chmod +x "$work/under_valgrind"
      run_host "$work/under_valgrind" "$@"
      ;;
    *) echo "mode '$mode' is neither plain nor valgrind" >&2; exit 2 ;;
  esac
}
