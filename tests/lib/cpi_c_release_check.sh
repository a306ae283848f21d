#!/usr/bin/env bash
# A C host on the optimised library of a build without sanitizers (the
# release build in CI), on a MariaDB server of its own: tests/lib/
# cpi_c_cycles.c built against BUILD_DIR/liborbisan.so, then run twice on
# fresh CRM databases: its logins and logouts keep the heap flat (read from
# the C library's allocator, which hands memory back at once), and under
# valgrind's memcheck it reads no byte past a block nor one never written.
# 200 cycles for the heap; few under valgrind, which runs the host some
# thirty times slower.
#
#   cpi_c_release_check.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
heap_cycles=200
valgrind_cycles=3
here=$(mktemp -d "${TMPDIR:-/tmp}/cpi_c_release.XXXXXX")
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$here/db" >/dev/null 2>&1
  rm -rf "$here"
}
trap finish EXIT

# ldd's whole list is read before it is searched (grep -q would end the
# pipe early now and then).
needed=$(ldd "$build/liborbisan.so") || exit 1
if [[ $needed == *libasan* ]]; then
  echo "$build/liborbisan.so is built with the sanitizers: valgrind cannot run it" >&2
  exit 1
fi
# As the test build's C hosts are built (strict C99, warnings are errors).
cc -std=c99 -pedantic -Wall -Wextra -Werror -Wstrict-prototypes -O2 -I"$root/src" -I"$root/tests/lib" \
  "$root/tests/lib/cpi_c_cycles.c" -o "$here/cpi_c_cycles" -L"$build" -lorbisan -Wl,-rpath,"$build" || exit 1
sock=$(ORB_MARIADB_OWNER=$$ bash "$root/tools/mariadb/orb_mariadb.sh" start "$here/db") || exit 1
export ORB_TEST_MARIADB_SOCKET=$sock TMPDIR=$here
start=$SECONDS
bash "$root/tests/lib/cpi_c_cycles_run.sh" "$here/cpi_c_cycles" "$heap_cycles" heap || exit 1
bash "$root/tests/lib/cpi_c_cycles_run.sh" "$here/cpi_c_cycles" "$valgrind_cycles" valgrind || exit 1
echo "[ci] C host on the optimised library (heap, valgrind): $((SECONDS - start)) s"
