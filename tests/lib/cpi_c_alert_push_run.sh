#!/usr/bin/env bash
# Runs the C host program tests/lib/cpi_c_alert_push.c on a CRM database of
# its own on the run's shared MariaDB server, in a folder without
# orbisan.env (HOME too), its first call pushing a text, then a code, then
# reading a code's text: each alert it pushes (as its first call, after a
# refused call, logged in, after its logout) is printed once by
# cpi_alert_print on standard output, alone on its stack, and nothing else
# reaches standard output or standard error (none of the library's own
# look-ups of its messages). Run once more logging in with
# cpi_sess_login_with_options as its first call, it prints nothing either
# (no line for the missing orbisan.env).
#
#   cpi_c_alert_push_run.sh PROGRAM
set -uo pipefail
program=${1:?the cpi_c_alert_push program}
source "$(dirname "$0")/cpi_c_db.sh"
failures=0

# alone TEXT CODE: the stack cpi_alert_print(stdout, 0) prints holding TEXT alone.
alone() { printf '  (1 entries):\n   #0) %s (%s)\n' "$1" "$2"; }
pushed='0x2c00019'
code_text="The given connection  ID '77' is not valid."
for first in message code text options; do
  case $first in
    message) expected=$(alone "pushed before login" $pushed)$'\n' ;;
    code) expected=$(alone "$code_text" 0x2c00004)$'\n' ;;
    *) expected= ;;
  esac
  if [[ $first != options ]]; then
    for text in "pushed after a refusal" "pushed while logged in" "pushed after logout" \
                "pushed after logout, messages shown"; do
      expected+=$(alone "$text" $pushed)$'\n'
    done
    expected+=$(alone "$code_text" 0x2c00004)
  fi
  out=$(cd "$work" && env -u LD_LIBRARY_PATH HOME="$work" db_driver=oracle ORB_MARIADB_DATABASE="$db" \
    "$program" "$sock" crm "$login" "$password" "$first" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  if ((status != 0)) || [[ "$out" != "$expected" || -n "$err" ]]; then
    echo "first call: $first; status $status; standard output:" >&2; echo "$out" >&2
    echo "expected:" >&2; echo "$expected" >&2
    echo "standard error:" >&2; echo "$err" >&2
    failures=1
  fi
done
((failures == 0)) && echo "a host's alerts pushed before its login, after a refusal, logged in and after its logout were printed once, and nothing of the library's; a login with options printed nothing"
exit $failures
