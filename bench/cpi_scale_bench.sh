#!/usr/bin/env bash
# Runs bench/cpi_scale_bench.cpp (BUILD_DIR/bench/cpi_scale_bench, on the
# build's liborbisan.so) on a private MariaDB server: a CRM database with
# tickets of one note each, a set of 1,000 (count 1000), one of 50,000
# (count 50000) and one of 100,000 (count 100000), written with plain SQL,
# the notes indexed by their ids.
#
#   cpi_scale_bench.sh BUILD_DIR [benchmark options, e.g. --benchmark_filter=tickets:1000]
#
# BUILD_DIR is configured with -DORBISAN_BENCH=ON (as .ci/release does);
# without the program the script stops, naming the option.
#
# BENCH_WRAP, when set, is put before the program (a profiler, e.g.
# BENCH_WRAP="perf record -g --").
#
# The larger size takes memory the process has not had before, one minor
# page fault per 4 KiB (faults_per_call), which some virtual machines make
# cost ten microseconds and more; the smaller one reuses what it freed. To
# tell the two apart, let the C library keep what is freed:
#   GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=4000000000
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ -d "${1:?usage: cpi_scale_bench.sh BUILD_DIR [benchmark options]}" ]] ||
  { echo "cpi_scale_bench.sh: no build folder $1 (see bench/README.md)" >&2; exit 1; }
build=$(cd "$1" && pwd)
shift
program=$build/bench/cpi_scale_bench
[[ -x "$program" ]] || {
  echo "cpi_scale_bench.sh: no $program: configure $build with -DORBISAN_BENCH=ON and build it (bench/README.md)" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/cpi_scale_bench.XXXXXX")
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$work/db" >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT
export ORB_MARIADB_TEMPLATE="$work/template" TMPDIR="$work"
sock=$(ORB_MARIADB_OWNER=$$ bash "$root/tools/mariadb/orb_mariadb.sh" start "$work/db") || exit 1
db=scale_bench login=orbisan password=orbisan-demo

# One set of tickets (ids from `base` on, count = the set's size), each with
# one note.
ticket_set() {
  local size=$1 base=$2
  cat <<SQL
insert into table_ticket(objid, dev, title, S_title, count)
  select $base + seq, 1, 'scale $size #' || seq, 'SCALE $size #' || seq, $size from seq_1_to_$size;
insert into table_note(objid, dev, text, note2ticket)
  select $base + seq, 1, 'note of #' || seq, $base + seq from seq_1_to_$size;
SQL
}
{
  ticket_set 1000 1000000
  ticket_set 50000 2000000
  # Notes deleted at once by cpi_scale_costs.cpp, each slice used once.
  ticket_set 100000 3000000
  # A note is read and written by its id as a ticket is: without the index a
  # CRM database has on every table's ids, each of those reads all the notes.
  echo "create unique index idx_note_objid on table_note(objid);"
} >"$work/tickets.sql"
bash "$root/tools/mariadb/orb_crm_db.sh" "$sock" "$db" "$login" "$password" "$root/tests/data/crm_fixture.sql" \
  "$root/tools/demo/demo_crm.sql" "$root/tests/data/crm_objects.sql" "$root/tests/data/crm_client.sql" \
  "$work/tickets.sql" || exit 1
cd "$work" && ${BENCH_WRAP:-} env -u LD_LIBRARY_PATH db_driver=oracle ORB_MARIADB_DATABASE="$db" \
  "$program" "$sock" crm "$login" "$password" "$@"
