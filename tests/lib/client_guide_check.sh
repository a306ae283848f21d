#!/usr/bin/env bash
# Runs the steps of docs/client-interface.md as they are written (the shell
# block after "<!-- steps: client-example -->") in a fresh folder that looks
# like a checkout of this repository with its release build, and checks that
# the files the guide shows (the blocks after "<!-- example: client_example.c
# -->", "<!-- example: client_errors.c -->" and "<!-- sql: own_type.sql -->")
# are those in docs/ themselves; then checks what the steps printed: the
# example read back the ticket it wrote with its related note, the error
# handler printed the refused commit's alerts and the ticket it held, and the
# table holds the ticket's count raised by the second commit and the note
# pointing at the ticket.
#
#   client_guide_check.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
page=$root/docs/client-interface.md
work=$(mktemp -d "${TMPDIR:-/tmp}/client_guide.XXXXXX")
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$work/my-host/db" >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT

block() {  # marker line, fence opening
  awk -v marker="$1" -v fence="$2" '$0 == marker {marked = 1; next}
       marked && $0 == fence {inside = 1; next}
       inside && /^```$/ {exit}
       inside {print}' "$page"
}
failures=0
fail() { echo "$1" >&2; failures=$((failures + 1)); }
for shown in 'example: client_example.c' 'example: client_errors.c' 'sql: own_type.sql'; do
  file=${shown#*: }
  if ! diff <(block "<!-- $shown -->" '```'"${file##*.}") "$root/docs/$file" >&2; then
    fail "the guide does not show docs/$file as it is"
  fi
done
steps=$(block '<!-- steps: client-example -->' '```sh')
[[ -n "$steps" ]] || { echo "no steps block in $page" >&2; exit 1; }
for part in tools tests platform src docs; do ln -s "$root/$part" "$work/$part"; done
ln -s "$build" "$work/build-release"
printf '%s\n' "$steps" >"$work/steps.sh"
# A sanitizer build's library needs its runtime in the program too.
# ldd's whole list is read before it is searched: a reader that stops at the
# first match (grep -q) would make a pipe fail under pipefail now and then.
needed=$(ldd "$build/liborbisan.so")
[[ $needed == *libasan* ]] && export CFLAGS="-fsanitize=address,undefined"

(cd "$work" && ORB_MARIADB_OWNER=$$ bash -e -o pipefail steps.sh) >"$work/out" 2>"$work/err"
status=$?
mapfile -t lines <"$work/out"
[[ $status == 0 ]] || fail "the steps ended with status $status"
expect() {  # line number, extended regular expression
  [[ "${lines[$1]:-}" =~ $2 ]] || fail "line $(($1 + 1)): '${lines[$1]:-}' does not match '$2'"
}
# The amount reads back in the region's form: the environment's decimal mark.
point=$(locale decimal_point 2>/dev/null)
[[ -n "$point" ]] || point=.
expect 0 "^ticket 'Guide example' count 3 amount 12[$point]00 opened 05/06/2024 10:11:12$"
expect 1 "^its note 'written by the guide'$"
expect 2 "^client_errors: the second ticket was refused$"
[[ "${lines[3]:-}" == $'Guide example\t4\t12.00\twritten by the guide' && ${#lines[@]} == 4 ]] ||
  fail "the table does not hold the ticket with count 4 and its note"
# The error handler's report: the commit, its alerts, the ticket it held.
for said in "cpi_state_commit: status 0x70002c" \
  "#1) A 'ticket' with the same 'title' already exists in the database. (0x70002c)" \
  "in the state: ticket 0 (new)" " title (DIRTY)  String = 'Guide example'"; do
  grep -qF -- "$said" "$work/err" || fail "the error handler did not print \"$said\""
done
[[ ! -e "$work/my-host/db" ]] || fail "the server's folder is still there"
if ((failures > 0)); then
  echo "--- standard output" >&2; cat "$work/out" >&2
  echo "--- standard error" >&2; cat "$work/err" >&2
  exit 1
fi
echo "the steps of client-interface.md ran as written: a ticket and its note written, related, read back and updated; a refused commit reported"
