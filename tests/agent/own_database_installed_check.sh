#!/usr/bin/env bash
# Checks the page tools/agent/own_database.md says of an installed tree
# ("From an installed tree"): the build is installed into a fresh prefix P;
# every part its table of places names is where it says, in the build folder
# and in P, and none of the scripts and SQL files the steps take from the
# checkout is in P; the request line it gives is step 5's with the
# installed agent in place of the build's; and the page's steps, run as
# written with that change in a folder that has no build folder and with no
# LD_LIBRARY_PATH or GC_LOCALEDIR, start the connector, answer every request
# with 1, deliver the polled Update and log no WARNING (a missing library,
# message file or locale data would be one). They run twice on the same
# database, as own_database_check.sh runs them: steps 1 to 6, then the whole
# block again, which prints what the first run printed.
#
#   own_database_installed_check.sh BUILD_DIR CMAKE
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
cmake=${2:?cmake program}
page=$root/tools/agent/own_database.md
work=$(mktemp -d "${TMPDIR:-/tmp}/own_db_installed.XXXXXX")
[[ "$work" == /* ]] || work=$PWD/$work
finish() {
  bash "$root/tools/mariadb/orb_mariadb.sh" stop "$work/run/my-crm/db" >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() { echo "$1" >&2; failures=$((failures + 1)); }

# The lines of the page after the marker line $1, up to the first line that
# matches $2 (not included).
after_marker() {
  awk -v marker="$1" -v end="$2" '$0 == marker {inside = 1; next} inside && $0 ~ end {exit} inside {print}' "$page"
}

export P=$work/prefix
"$cmake" --install "$build" --prefix "$P" >"$work/install.log" 2>&1 ||
  { echo "cmake --install failed:" >&2; cat "$work/install.log" >&2; exit 1; }

# The table: each row's build path (build-release/...) and installed path ($P/...).
rows=0
while IFS='|' read -r _ part in_build installed _; do
  [[ "$in_build" =~ \`build-release/([^\`]*)\` ]] || continue
  built=$build/${BASH_REMATCH[1]}
  [[ "$installed" =~ \`\$P/([^\`]*)\` ]] || { fail "row '$part': no installed path"; continue; }
  placed=$P/${BASH_REMATCH[1]}
  rows=$((rows + 1))
  [[ -e "$built" ]] || fail "row '$part': $built is not there"
  [[ -e "$placed" ]] || fail "row '$part': $placed is not there"
done < <(after_marker '<!-- paths: build and installed -->' '^$')
((rows == 5)) || fail "$rows rows of places in the page's table, not 5"

# The scripts and SQL files the steps take from the checkout are not installed.
for file in orb_mariadb.sh orb_crm_db.sh crm_fixture.sql demo_crm.sql; do
  [[ -z "$(find "$P" -name "$file")" ]] || fail "$file is installed; the page says the install holds it not"
done

steps=$(after_marker '<!-- steps: own-database -->' '^```$' | sed '1{/^```sh$/d}')
[[ -n "$steps" ]] || { echo "no steps block in $page" >&2; exit 1; }
installed_line=$(after_marker '<!-- installed: request -->' '^$' | sed 's/^    //')
[[ "$installed_line" == *'"$P/bin/orbisan-agent"'* ]] || fail "the page's installed request line: '$installed_line'"
build_line=${installed_line//'"$P/bin/orbisan-agent"'/../build-release/orbisan-agent}
grep -qxF -- "$build_line" <<<"$steps" || fail "step 5 has no line '$build_line'"

mkdir -p "$work/run"
for part in tools tests platform; do ln -s "$root/$part" "$work/run/$part"; done
printf '%s\n' "${steps//..\/build-release\/orbisan-agent/\"\$P/bin/orbisan-agent\"}" >"$work/run/steps.sh"
grep -q build-release "$work/run/steps.sh" && fail "the steps still name build-release/"
awk '/^# 7\. / {exit} {print}' "$work/run/steps.sh" >"$work/run/steps-1-6.sh"
grep -q 'orb_mariadb.sh stop' "$work/run/steps-1-6.sh" && fail "no step 7 found apart in $page"
run_steps() {  # script, output, error
  (cd "$work/run" && env -u LD_LIBRARY_PATH -u GC_LOCALEDIR ORB_MARIADB_OWNER=$$ bash -e -o pipefail "$1") >"$2" 2>"$3"
}
run_steps steps-1-6.sh "$work/out-1-6" "$work/err-1-6"
first=$?
run_steps steps.sh "$work/out" "$work/err"
status=$?
[[ $first == 0 ]] || fail "steps 1 to 6 ended with status $first"
[[ $status == 0 ]] || fail "the steps run again ended with status $status"
diff "$work/out-1-6" "$work/out" >&2 || fail "the steps run again printed other lines than steps 1 to 6 did (diff above)"
mapfile -t lines <"$work/out"
[[ "${lines[0]:-}" == '{"init":0,'* ]] || fail "init answered '${lines[0]:-}'"
verbs=
for line in "${lines[@]:1:6}"; do
  [[ "$line" =~ ^\{\"status\":1,\"object\":\{\"name\":\"Orbisan_Employee\",\"verb\":\"([A-Za-z]*)\" ]] ||
    fail "a request answered '$line'"
  verbs+="${BASH_REMATCH[1]:-?} "
done
[[ "$verbs" == "Create Retrieve RetrieveByContent Update Exist Delete " ]] || fail "the requests answered were: $verbs"
grep -q '^{"name":"Orbisan_Employee","verb":"Update",' "$work/out" || fail "the poll delivered no Update"
grep -q '^[0-9T:.-]*Z WARNING ' "$work/err-1-6" "$work/err" && fail "the installed agent logged a WARNING"
[[ ! -e "$work/run/my-crm/db" ]] || fail "the server's folder is still there"
if ((failures > 0)); then
  echo "--- standard error of steps 1 to 6" >&2; cat "$work/err-1-6" >&2
  echo "--- standard output run again" >&2; cat "$work/out" >&2
  echo "--- standard error run again" >&2; cat "$work/err" >&2
  exit 1
fi
echo "the steps of own_database.md ran with the installed agent; the page's places are where it says"
