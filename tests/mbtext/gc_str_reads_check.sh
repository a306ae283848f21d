#!/usr/bin/env bash
# The comparisons' ways of reading texts on the optimised library of a build
# without sanitizers (the release build in CI): BUILD_DIR/bench/
# gc_str_reads_check (tests/mbtext/gc_str_reads_test.cpp) run as it is,
# then its texts of every length in heap blocks of their own size under
# valgrind's memcheck, which must find no read past a block (the
# comparisons take their exact way there).
#
#   gc_str_reads_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
program=$build/bench/gc_str_reads_check
start=$SECONDS
"$program" --gtest_brief=1
valgrind -q --error-exitcode=1 "$program" --gtest_brief=1 \
  --gtest_filter=StrReadWays.EveryLengthInBlocksOfItsOwnSize
echo "[ci] text comparisons' ways of reading (optimised, then valgrind): $((SECONDS - start)) s"
