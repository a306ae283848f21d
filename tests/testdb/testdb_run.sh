#!/bin/sh
# Every ctest test that writes temporary files or reaches the run's MariaDB
# server runs through this (cmake/orbisan.cmake): it gives the test the
# folders of the ctest run that started it, apart from those of any other
# run in the same build folder at the same time (a whole run and a rerun of
# its failed tests beside it).
#
#   testdb_run.sh BASE COMMAND [ARG...]
#
# The run's folder is BASE-<ctest's process id>, in ORB_TEST_RUN. Once they
# are there, its tmp/ is the test's TMPDIR and shared/ its
# ORB_TEST_SHARED_DIR (the fixture "TestTmp", testdb_tmp.sh), and the socket
# of the run's server in db/ its ORB_TEST_MARIADB_SOCKET (the fixture
# "MariaDB", testdb_fixture.sh). COMMAND then runs in this process.
#
# A check of the undefined-behaviour sanitizer that fails stops the process
# with SIGILL (CMakeLists.txt, ORBISAN_UBSAN_TRAP): handle_sigill makes the
# address sanitizer print where, for the test and every process it starts.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_sigill=1"
run=$1-$PPID
shift
export ORB_TEST_RUN="$run"
if [ -d "$run/tmp" ]; then
  export TMPDIR="$run/tmp" ORB_TEST_SHARED_DIR="$run/shared"
fi
if [ -r "$run/db/socket-path" ]; then
  read -r ORB_TEST_MARIADB_SOCKET <"$run/db/socket-path"
  export ORB_TEST_MARIADB_SOCKET
fi
exec "$@"
