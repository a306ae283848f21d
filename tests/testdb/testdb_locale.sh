#!/usr/bin/env bash
# The ctest fixture of a pass under another locale: fails unless LOCALE is
# installed with MARK as its decimal point, so that the pass's tests never
# run in the C locale unnoticed (a process whose locale is missing stays in
# C without a word).
#
#   testdb_locale.sh LOCALE MARK
set -uo pipefail
name=${1:?locale}
mark=${2:?decimal point}
# `locale` warns on stderr and answers for C when the locale is missing.
got=$(LC_ALL="$name" locale decimal_point 2>&1)
if [[ "$got" != "$mark" ]]; then
  echo "the locale $name is not installed with '$mark' as its decimal point (locale says: $got)" >&2
  echo "installed: $(locale -a | tr '\n' ' ')" >&2
  exit 1
fi
echo "locale $name: decimal point '$mark'"
