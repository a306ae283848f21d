#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_mem_commit.c on a CRM database of
# its own on the run's shared MariaDB server, with the allocation gate GATE
# (tests/lib/fail_alloc_preload.c built as a shared library) preloaded: a
# commit of new, changed, deleted and related objects refused each of its
# allocations in turn, alone and with every one after it, changes nothing
# and says so, and the next commit writes each object once (the host reads
# the rows with the mariadb client).
#
#   cpi_c_mem_commit_run.sh PROGRAM GATE
set -uo pipefail
program=${1:?the cpi_c_mem_commit program}
gate=${2:?the allocation gate (fail_alloc_preload.c built as a shared library)}
source "$(dirname "$0")/cpi_c_db.sh"

[[ -f "$gate" ]] || { echo "no allocation gate at $gate" >&2; exit 1; }
command -v mariadb >/dev/null || { echo "the mariadb client is not found: install it (.ci/packages)" >&2; exit 1; }
LD_PRELOAD="$gate" run_host "$program"
echo "$out"
