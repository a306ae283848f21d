#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_mem_commit.c on a CRM database of
# its own on the run's shared MariaDB server, with the allocation gate GATE
# (tests/lib/fail_alloc_preload.c built as a shared library) preloaded:
#   steps  a commit of new, changed, deleted and related objects refused
#          each of its allocations in turn, alone and with every one after
#          it, changes nothing and says so, and the next commit writes each
#          object once (the host reads the rows with the mariadb client);
#   random ROUNDS SEED...  for each seed (a number, or `random` for one the
#          host prints), ROUNDS commits of states drawn from it, each refused
#          at an allocation drawn, checked alike.
#
#   cpi_c_mem_commit_run.sh PROGRAM GATE steps|random ROUNDS SEED...
set -uo pipefail
program=${1:?the cpi_c_mem_commit program}
gate=${2:?the allocation gate (fail_alloc_preload.c built as a shared library)}
mode=${3:?steps or random}
source "$(dirname "$0")/cpi_c_db.sh"

[[ -f "$gate" ]] || { echo "no allocation gate at $gate" >&2; exit 1; }
command -v mariadb >/dev/null || { echo "the mariadb client is not found: install it (.ci/packages)" >&2; exit 1; }
case $mode in
  steps)
    LD_PRELOAD="$gate" run_host "$program" steps
    echo "$out"
    ;;
  random)
    rounds=${4:?the commits of each seed}
    (($# > 4)) || { echo "no seed given" >&2; exit 2; }
    for seed in "${@:5}"; do
      LD_PRELOAD="$gate" run_host "$program" random "$seed" "$rounds"
      echo "$out"
    done
    ;;
  *) echo "mode '$mode' is neither steps nor random" >&2; exit 2 ;;
esac
