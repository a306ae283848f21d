#!/usr/bin/env bash
# Installs the build into a fresh prefix (`cmake --install`), or takes a
# prefix installed already, and checks the installed tree as a host
# developer meets it:
# - the libraries are there, each with a RUNPATH relative to itself
#   ($ORIGIN) or none, and none into the build tree;
# - the headers are the client interface's client/cpi_*.h and what they
#   include, nothing more, and compile on their own in strict C99; a host
#   that names every function they declare links, as C and as C++, with the
#   flags of orbisan.pc: they declare nothing the library does not export;
# - the tree is moved to another folder whole; then the guide's example
#   (docs/client_example.c), built in a folder of its own with the flags of
#   the moved orbisan.pc alone, runs on a CRM database of the run's shared
#   MariaDB server with no LD_LIBRARY_PATH and no GC_LOCALEDIR, and runs
#   again on that database (its ticket there already);
# - the locale data is the build's, in "Locale" beside the library, where the
#   library looks when GC_LOCALEDIR is unset;
# - the agent is in bin/ with its message file in share/orbisan/; from the
#   moved tree, with no LD_LIBRARY_PATH and no GC_LOCALEDIR, it runs the
#   demo (tools/demo/run.sh: init, a request and a poll on a private server
#   of the demo's own) on the installed library, its message file and its
#   locale data, and its log says of none of them that it is missing.
#
#   install_check.sh BUILD_DIR CMAKE [PREFIX]
#
# PREFIX: a tree installed from BUILD_DIR already (tests/lib/readme_install_check.sh
# installs it as the README says); it is checked and moved instead of a fresh one.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
cmake=${2:?cmake program}
given=${3:-}
source "$(dirname "$0")/cpi_c_db.sh"
failures=0
fail() { echo "$1" >&2; failures=$((failures + 1)); }

if [[ -n "$given" ]]; then
  prefix=$(cd "$given" && pwd) || exit 1
else
  prefix=$work/prefix
  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { echo "cmake --install failed:" >&2; cat "$work/install.log" >&2; exit 1; }
fi

# Each program and library installed, with the RUNPATH it must have.
declare -A runpath=([lib/liborbisan.so]='$ORIGIN' [lib/libKlConnector.so]='' [lib/libOraDataSvc.so]=''
                    [lib/libScriptDataSvc.so]='' [bin/orbisan-agent]='$ORIGIN/../lib')
# The RUNPATH (or RPATH) entries of the ELF file $1, as "TAG=[path]" words.
search_paths() {
  local dynamic line paths=()
  dynamic=$(readelf -d "$1") || return 1
  while IFS= read -r line; do
    [[ "$line" =~ \((RUNPATH|RPATH)\).*(\[.*\]) ]] && paths+=("${BASH_REMATCH[1]}=${BASH_REMATCH[2]}")
  done <<<"$dynamic"
  echo "${paths[*]}"
}
for file in "${!runpath[@]}"; do
  [[ -f "$prefix/$file" ]] || { fail "not installed: $file"; continue; }
  want=${runpath[$file]:+RUNPATH=[${runpath[$file]}]}
  got=$(search_paths "$prefix/$file")
  [[ "$got" == "$want" ]] || fail "$file: search path '$got', expected '$want'"
  [[ "$got" != *"$build"* ]] || fail "$file: its search path leads into the build tree"
done
# No other ELF file in the tree.
while IFS= read -r -d '' file; do
  magic=$(head -c 4 "$file" | od -An -c | tr -d ' ')
  relative=${file#"$prefix/"}
  [[ "$magic" != '177ELF' || -v "runpath[$relative]" ]] || fail "an ELF file not expected: $relative"
done < <(find "$prefix" -type f -print0)
[[ -f "$prefix/lib/pkgconfig/orbisan.pc" ]] || fail "not installed: lib/pkgconfig/orbisan.pc"
diff -r "$build/locale" "$prefix/lib/Locale" >/dev/null || fail "lib/Locale does not hold the build's locale data"
cmp -s "$root/tools/agent/orbisan_messages.txt" "$prefix/share/orbisan/orbisan_messages.txt" ||
  fail "share/orbisan/orbisan_messages.txt is not the agent's message file"

# The headers: every client/cpi_*.h of the sources, and exactly the headers
# they reach through their includes.
include=$prefix/include/orbisan
[[ $(ls -A "$prefix/include") == orbisan ]] || fail "include/ holds more than orbisan/: $(ls -A "$prefix/include")"
mapfile -t installed < <(cd "$include" && find . -type f | sed 's|^\./||' | sort)
mapfile -t roots < <(cd "$root/src" && ls client/cpi_*.h)
declare -A reached=()
pending=("${roots[@]}")
while ((${#pending[@]} > 0)); do
  header=${pending[0]}
  pending=("${pending[@]:1}")
  [[ -v "reached[$header]" ]] && continue
  reached[$header]=1
  [[ -f "$include/$header" ]] || { fail "header not installed: $header"; continue; }
  while IFS= read -r line; do
    [[ "$line" =~ ^#include\ \"(.*)\" ]] && pending+=("${BASH_REMATCH[1]}")
  done <"$include/$header"
done
for header in "${installed[@]}"; do
  [[ -v "reached[$header]" ]] || fail "a header no public header includes is installed: $header"
done

# The tree moves whole: everything below runs on the moved tree alone.
first=$prefix
prefix=$work/moved/orbisan
mkdir -p "$work/moved" && mv "$first" "$prefix" || { echo "the installed tree cannot be moved" >&2; exit 1; }
command -v pkg-config >/dev/null || { echo "pkg-config is not installed (.ci/packages)" >&2; exit 1; }
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
flags=$(pkg-config --cflags --libs orbisan) || { echo "pkg-config does not know orbisan" >&2; exit 1; }
[[ "$flags" != *"$build"* && "$flags" != *"$root"* && "$flags" != *"$first"* ]] ||
  fail "orbisan.pc leads out of the moved prefix: $flags"
# A sanitizer build's library needs its runtime in the program too.
dynamic=$(readelf -d "$prefix/lib/liborbisan.so")
sanitize=
[[ "$dynamic" == *"[libasan.so"* ]] && sanitize=-fsanitize=address,undefined

host=$work/host
include_moved=$prefix/include/orbisan
mkdir -p "$host" "$work/run"
{
  for header in "${installed[@]}"; do echo "#include \"$header\""; done
  echo "int main(void) { return 0; }"
} >"$host/headers.c"
# shellcheck disable=SC2046  # the flags are words
cc -std=c99 -pedantic -Wall -Wextra -Werror -Wstrict-prototypes -c -o "$host/headers.o" "$host/headers.c" \
  $(pkg-config --cflags orbisan) || fail "the installed headers do not compile on their own"
cp "$root/docs/client_example.c" "$host/"
# shellcheck disable=SC2086
cc $sanitize -std=c99 -Wall -Werror -o "$host/client_example" "$host/client_example.c" $flags ||
  { echo "the example does not build with the flags of orbisan.pc: $flags" >&2; exit 1; }
# A host that names every function the installed headers declare, built
# as C and as C++ with the same flags: each links, so each is exported.
python3 "$root/tests/lib/header_calls.py" "$include_moved" cc c++ >"$host/calls.c" ||
  fail "the installed headers' functions could not be listed"
cp "$host/calls.c" "$host/calls.cpp"
# shellcheck disable=SC2086
{ cc $sanitize -std=c99 -pedantic -Wall -Werror -o "$host/calls_c" "$host/calls.c" $flags &&
  c++ $sanitize -Wall -Werror -o "$host/calls_cxx" "$host/calls.cpp" $flags &&
  "$host/calls_c" >/dev/null && "$host/calls_cxx" >/dev/null; } 2>"$work/calls.err" ||
  fail "a host of every function the installed headers declare does not link: $(grep -o "undefined reference to .*" "$work/calls.err" | sort -u)"
host_path=$(search_paths "$host/client_example")
[[ "$host_path" =~ ^RUNPATH=\[(/[^]:]*)\]$ && $(realpath "${BASH_REMATCH[1]}") == "$(realpath "$prefix/lib")" ]] ||
  fail "the example's search path is '$host_path', not the moved prefix's lib"

# The amount reads back in the region's form: the environment's decimal mark.
point=$(locale decimal_point 2>/dev/null)
[[ -n "$point" ]] || point=.
out=$(cd "$work/run" && env -u LD_LIBRARY_PATH -u GC_LOCALEDIR db_driver=oracle ORB_MARIADB_DATABASE="$db" \
  "$host/client_example" "$sock" "$login" "$password" 2>"$work/err")
status=$?
[[ $status == 0 ]] || fail "the example ended with status $status"
[[ "$out" == *" amount 12${point}00 "* ]] || fail "the example did not read back its ticket's amount"
row=$(sql "select t.title, t.count, t.amount, n.text from table_ticket t join table_note n on n.note2ticket = t.objid
           where t.title = 'Guide example'")
[[ "$row" == $'Guide example\t4\t12.00\twritten by the guide' ]] ||
  fail "the table does not hold the ticket with count 4 and its note: '$row'"
# Run again on the same database (a database reused): the ticket of its
# title is there, so the example says so and raises that ticket's count.
again=$(cd "$work/run" && env -u LD_LIBRARY_PATH -u GC_LOCALEDIR db_driver=oracle ORB_MARIADB_DATABASE="$db" \
  "$host/client_example" "$sock" "$login" "$password" 2>>"$work/err")
status=$?
[[ $status == 0 && "$again" == *"ticket 'Guide example' is there already"*"' count 4 amount 12${point}00 "* ]] ||
  fail "the example run again ended with status $status: '$again'"
[[ $(sql "select count(*), max(count) from table_ticket where title = 'Guide example'") == $'1\t5' ]] ||
  fail "the example run again did not raise the one ticket's count to 5"

if ((failures > 0)); then
  echo "--- the example's output" >&2; echo "$out" >&2; cat "$work/err" >&2
  exit 1
fi

# The moved tree's agent runs the demo, and finds everything it needs.
(cd "$work/run" && bash "$root/tools/demo/run.sh" "$prefix") >"$work/demo.out" 2>"$work/demo.err" ||
  fail "the installed agent did not run the demo from the moved tree"
library=$(sed -n 's/.* INFO loading //p' "$work/demo.err" | sort -u)
[[ "$library" == "$prefix/bin/../lib/liborbisan.so" ]] || fail "the installed agent loaded '$library'"
for missing in "no message file" "no locale data" "cannot load"; do
  ! grep -q "$missing" "$work/demo.err" || fail "the installed agent's log says: $(grep -m1 "$missing" "$work/demo.err")"
done
if ((failures > 0)); then
  echo "--- the demo's output" >&2; cat "$work/demo.out" "$work/demo.err" >&2
  exit 1
fi
echo "installed, then moved: a host built with the moved orbisan.pc alone ran on MariaDB, and the agent ran the demo"
