#!/usr/bin/env bash
# The demo's private database: sourced by run.sh and by the tests that run
# the agent on it. Needs ROOT (the repository) and WORK (a folder of its own).
#
#   demo_db_start           a server in $WORK/db, the CRM database made and
#                           loaded by tools/mariadb/orb_crm_db.sh (with the
#                           application account), or copied from its template
#                           (demo_db_template); sets DEMO_SOCK
#   demo_db_socket          sets DEMO_SOCK to the socket of the server
#                           started in $WORK/db (as that start recorded it);
#                           fails when none was
#   demo_db_sql SQL         runs SQL in the CRM database as root (tab-separated
#                           rows, no headers)
#   demo_db_event ID PRIO NAME VERB KEY
#                           an event as the CRM writes it: the event row and
#                           its archive row
#   demo_db_props FILE      the connector's properties for this server
#   demo_db_stop            the server stopped and its folder removed
#
# The CRM database is "sa", where the Oracle-dialect service looks by
# default; the application user "orbisan" (password "orbisan-demo") is a
# CRM user and a database account.

DEMO_DB_NAME=sa
DEMO_USER=orbisan
DEMO_PASSWORD=orbisan-demo

demo_db_client() {
  mariadb --no-defaults --socket="$DEMO_SOCK" -uroot --batch --skip-column-names "$@"
}

demo_db_sql() {
  demo_db_client "$DEMO_DB_NAME" -e "$1"
}

# The CRM database made and loaded on the server whose socket is $1.
demo_db_load() {
  "$ROOT/tools/mariadb/orb_crm_db.sh" "$1" "$DEMO_DB_NAME" "$DEMO_USER" "$DEMO_PASSWORD" \
    "$ROOT/tests/data/crm_fixture.sql" "$ROOT/tools/demo/demo_crm.sql" >&2
}

# Each file the loaded demo database is made from, one a line: a change to
# any of them makes a new template.
demo_db_sources() {
  printf '%s\n' "$ROOT/tools/mariadb/orb_crm_db.sh" "$ROOT/platform/dataservice/ora/ora_setup.sql" \
    "$ROOT/tests/data/crm_fixture.sql" "$ROOT/tools/demo/demo_crm.sql" "$ROOT/tools/demo/demo_db.sh"
}

# With ORB_MARIADB_TEMPLATE set (the tests), the loaded demo database is kept
# beside that template once, its name taken from its sources' checksum, and
# each start copies it instead of loading the SQL again. Prints its folder.
demo_db_template() {
  local key tpl sources
  mapfile -t sources < <(demo_db_sources)
  key=$(cat "${sources[@]}" | cksum | tr -d ' ')
  tpl="$ORB_MARIADB_TEMPLATE-demo-$key"
  mkdir -p "$(dirname "$tpl")" || return 1
  (
    flock 9
    [[ -d "$tpl/$DEMO_DB_NAME" ]] && exit 0
    local made="$tpl.work" maker=$BASHPID sock
    "$ROOT/tools/mariadb/orb_mariadb.sh" stop "$made"
    sock=$(ORB_MARIADB_OWNER=$maker "$ROOT/tools/mariadb/orb_mariadb.sh" start "$made") || exit 1
    demo_db_load "$sock" || { "$ROOT/tools/mariadb/orb_mariadb.sh" stop "$made"; exit 1; }
    demo_db_shutdown "$sock" "$made" || exit 1
    rm -rf "$tpl" && mv "$made/data" "$tpl" && "$ROOT/tools/mariadb/orb_mariadb.sh" stop "$made"
  ) 9>"$tpl.lock" >&2 || return 1
  echo "$tpl"
}

# Shuts the server of folder $2 (socket $1) down in order, keeping its data.
demo_db_shutdown() {
  local pid
  pid=$(cat "$2/mysqld.pid") || return 1
  mariadb-admin --no-defaults --socket="$1" -uroot shutdown || return 1
  while kill -0 "$pid" 2>/dev/null && [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) != Z ]]; do
    sleep 0.05
  done
}

demo_db_start() {
  local owner=${ORB_MARIADB_OWNER:-$$} tpl=""
  if [[ -n "${ORB_MARIADB_TEMPLATE:-}" && ! -d "$WORK/db/data" ]]; then
    tpl=$(demo_db_template) || return 1
    mkdir -p "$WORK/db" && cp -a "$tpl" "$WORK/db/data" || return 1
  fi
  DEMO_SOCK=$(ORB_MARIADB_OWNER=$owner "$ROOT/tools/mariadb/orb_mariadb.sh" start "$WORK/db") || return 1
  [[ -n "$tpl" ]] || demo_db_load "$DEMO_SOCK"
}

demo_db_socket() {
  [[ -r "$WORK/db/socket-path" ]] || return 1
  DEMO_SOCK=$(<"$WORK/db/socket-path")
}

demo_db_event() {
  local id=$1 prio=$2 name=$3 verb=$4 key=$5
  demo_db_sql "insert into table_orbisan_events values($id, '$name', '$verb', '$key', sysdate, '0', $prio);
    insert into table_orbisan_archive values($id, $id, '$name', '$verb', '$key', 'Pending');"
}

demo_db_props() {
  cat >"$1" <<EOF
ServerName=$DEMO_SOCK
DatabaseName=crm
ApplicationUserName=$DEMO_USER
ApplicationPassword=$DEMO_PASSWORD
EventTableName=orbisan_events
ArchiveTableName=orbisan_archive
PollFrequency=500
AgentTraceLevel=0
EOF
}

demo_db_stop() {
  "$ROOT/tools/mariadb/orb_mariadb.sh" stop "$WORK/db"
}
