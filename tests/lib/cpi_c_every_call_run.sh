#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_every_call.c (every call of the
# installed headers in each of five states of the session) on a CRM
# database of its own on the run's shared MariaDB server.
#
#   cpi_c_every_call_run.sh PROGRAM [valgrind] [STATE...]
#
# valgrind: the host runs under valgrind's memcheck (the library built
# without sanitizers), each call's process as well, which fails a call that
# reads freed or unset memory; the states default to all five.
set -uo pipefail
program=${1:?the cpi_c_every_call program}
mode=plain
[[ "${2:-}" == valgrind ]] && { mode=valgrind; shift; }
source "$(dirname "$0")/cpi_c_db.sh"
run_host_in "$mode" "$program" "${@:2}"
echo "every call in each state as the guide says ($mode${2:+: ${*:2}})"
