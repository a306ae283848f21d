#!/usr/bin/env bash
# Runs the steps of tools/agent/own_database.md as they are written (the
# shell block after "<!-- steps: own-database -->") in a fresh folder that
# looks like a checkout of this repository with its release build, then
# checks what they printed: init answered 0; each verb's request answered 1
# (the Create with the CRM's next number, the Retrieve and the search by
# content with the employee the steps loaded, the Exist with the new one);
# the table holds the Update's new e-mail and the deleted employee's row;
# the poll delivered the Update's event, archived Success, and archived the
# event of a verb the definition does not list Skipped, none waiting; and
# the server is gone at the end. The steps run twice on the same database,
# as after a mistake: steps 1 to 6 first (step 7, which stops the server,
# left out), then the whole block again, which prints what the first run
# printed.
#
#   own_database_check.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
page=$root/tools/agent/own_database.md
work=$(mktemp -d "${TMPDIR:-/tmp}/own_db.XXXXXX")
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$work/my-crm/db" >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT

steps=$(awk '/^<!-- steps: own-database -->$/ {marked = 1; next}
             marked && /^```sh$/ {inside = 1; next}
             inside && /^```$/ {exit}
             inside {print}' "$page")
[[ -n "$steps" ]] || { echo "no steps block in $page" >&2; exit 1; }
for part in tools tests platform; do ln -s "$root/$part" "$work/$part"; done
ln -s "$build" "$work/build-release"
printf '%s\n' "$steps" >"$work/steps.sh"
# Steps 1 to 6: the lines before step 7's comment.
awk '/^# 7\. / {exit} {print}' "$work/steps.sh" >"$work/steps-1-6.sh"
grep -q 'orb_mariadb.sh stop' "$work/steps-1-6.sh" && { echo "no step 7 found apart in $page" >&2; exit 1; }

(cd "$work" && ORB_MARIADB_OWNER=$$ bash -e -o pipefail steps-1-6.sh) >"$work/out-1-6" 2>"$work/err-1-6"
first=$?
(cd "$work" && ORB_MARIADB_OWNER=$$ bash -e -o pipefail steps.sh) >"$work/out" 2>"$work/err"
status=$?
mapfile -t lines <"$work/out"
failures=0
fail() { echo "$1" >&2; failures=$((failures + 1)); }
[[ $first == 0 ]] || fail "steps 1 to 6 ended with status $first"
[[ $status == 0 ]] || fail "the steps run again ended with status $status"
diff "$work/out-1-6" "$work/out" >"$work/again.diff" ||
  fail "the steps run again printed other lines than steps 1 to 6 did (their diff below)"
expect() {  # line number, extended regular expression
  [[ "${lines[$1]:-}" =~ $2 ]] || fail "line $(($1 + 1)): '${lines[$1]:-}' does not match '$2'"
}
expect 0 '^\{"init":0,'
expect 1 '^\{"status":1,"object":\{"name":"Orbisan_Employee","verb":"Create",.*"values":\{"ObjId":"101","FirstName":"Sam","LastName":"Sample"\}\}\}$'
pat='"values":\{"ObjId":"2","FirstName":"Pat","LastName":"Planner","Email":"pat@example\.com"\}\}\}$'
expect 2 '^\{"status":1,"object":\{"name":"Orbisan_Employee","verb":"Retrieve",.*'"$pat"
expect 3 '^\{"status":1,"object":\{"name":"Orbisan_Employee","verb":"RetrieveByContent",.*'"$pat"
expect 4 '^\{"status":1,"object":\{"name":"Orbisan_Employee","verb":"Update",.*"values":\{"ObjId":"2","Email":"pat@crm\.example"\}\}\}$'
expect 5 '^\{"status":1,"object":\{"name":"Orbisan_Employee","verb":"Exist",.*"values":\{"ObjId":"101","FirstName":"Sam","LastName":"Sample"'
expect 6 '^\{"status":1,"object":\{"name":"Orbisan_Employee","verb":"Delete",.*"values":\{"ObjId":"101"\}\}\}$'
# The lines go to grep as a whole (a here-string), never through a pipe that
# grep -q may close early.
all_lines=$(printf '%s\n' "${lines[@]}")
while IFS='|' read -r pattern what; do
  grep -qP "$pattern" <<<"$all_lines" || fail "the output does not show $what"
done <<'SHOWN'
^2\tpat@crm\.example$|employee 2's new e-mail in the table
^1\tolive@example\.com$|employee 1's e-mail kept in the table
^101\tNULL$|Sam's row kept after the Delete
^\{"name":"Orbisan_Employee","verb":"Update",.*"values":\{"ObjId":"2","FirstName":"Pat".*"Email":"pat@crm\.example"|the poll's delivery of Pat's Update
^1\tUpdate\tSuccess$|the delivered event archived Success
^2\tCASE_CLOSED\tSkipped$|the event of a verb the definition does not list archived Skipped
^0$|no event waiting after the poll
SHOWN
(($(grep -c '^{"name":' <<<"$all_lines") == 1)) || fail "the poll did not deliver exactly one event"
[[ ! -e "$work/my-crm/db" ]] || fail "the server's folder is still there"
grep -q ' WARNING .*unknown property' "$work/err" && fail "a property of the page is unknown to the agent"
if ((failures > 0)); then
  [[ -s "$work/again.diff" ]] && { echo "--- diff of steps 1 to 6 and the run again" >&2; cat "$work/again.diff" >&2; }
  echo "--- standard error of steps 1 to 6" >&2; cat "$work/err-1-6" >&2
  echo "--- standard output run again" >&2; cat "$work/out" >&2
  echo "--- standard error run again" >&2; cat "$work/err" >&2
  [[ -s "$work/my-crm/orbisan.err" ]] && { echo "--- orbisan.err" >&2; cat "$work/my-crm/orbisan.err" >&2; }
  exit 1
fi
echo "the steps of own_database.md ran as written, twice: every verb answered, the poll delivered and skipped"
