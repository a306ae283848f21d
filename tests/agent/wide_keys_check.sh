#!/usr/bin/env bash
# The agent of a build (the optimised one in CI) on the demo database with
# event keys at their column's full width: 255 one-byte, three-byte and
# four-byte characters. One poll delivers every event once,
# exits 0, archives each "Success" with its key whole, leaves none waiting
# and changes no contact.
#
#   wide_keys_check.sh BUILD_DIR
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/wide_keys.XXXXXX")
# shellcheck source=tools/demo/demo_db.sh
source "$ROOT/tools/demo/demo_db.sh"
# shellcheck source=tools/demo/demo_agent.sh
source "$ROOT/tools/demo/demo_agent.sh"
finish() {
  demo_db_stop >/dev/null 2>&1
  rm -rf "$WORK"
}
trap finish EXIT
fail() {
  echo "wide_keys_check: $1" >&2
  cat "$WORK/err" >&2
  exit 1
}

ORB_MARIADB_OWNER=$$ demo_db_start >/dev/null || fail "the demo database did not start"
demo_agent_setup
demo_agent init >"$WORK/out" 2>"$WORK/err" || fail "init failed"
repeat() { local s; printf -v s '%*s' "$2" ''; printf '%s' "${s// /$1}"; }
keys=("$(repeat k 255)" "$(repeat '€' 255)" "$(repeat $'\xf0\x9f\x98\x80' 255)")
utf8_sql() { demo_db_client --default-character-set=utf8mb4 "$DEMO_DB_NAME" -e "$1"; }
for i in 1 2 3; do
  key=${keys[i - 1]}
  utf8_sql "insert into table_orbisan_events values($i, 'Contact:ObjId=$((i % 2 + 1))', 'Update', '$key', sysdate, '0', $i);
            insert into table_orbisan_archive values($i, $i, 'Contact:ObjId=$((i % 2 + 1))', 'Update', '$key', 'Pending')" ||
    fail "event $i not written"
done
before=$(demo_db_sql "checksum table table_contact, table_contact_role")

demo_agent poll >"$WORK/out" 2>"$WORK/err" || fail "the poll exited $?"
[[ $(grep -c '"verb":"Update"' "$WORK/out") = 3 ]] || fail "not three events delivered: $(cat "$WORK/out")"
want=$(printf '1\tSuccess\t255\t255\n2\tSuccess\t765\t255\n3\tSuccess\t1020\t255')
got=$(utf8_sql "select objid, event_status, octet_length(object_key), char_length(object_key)
                   from table_orbisan_archive order by objid")
[[ "$got" = "$want" ]] || fail "archive rows: $got"
got=$(utf8_sql "select count(*) from table_orbisan_archive a where object_key <> case objid
                   when 1 then '${keys[0]}' when 2 then '${keys[1]}' else '${keys[2]}' end")
[[ "$got" = 0 ]] || fail "$got archived keys changed"
[[ $(demo_db_sql "select count(*) from table_orbisan_events") = 0 ]] || fail "events still waiting"
[[ $(demo_db_sql "checksum table table_contact, table_contact_role") = "$before" ]] || fail "a contact changed"
echo "wide keys: three events delivered and archived whole"
