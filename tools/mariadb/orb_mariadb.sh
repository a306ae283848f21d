#!/usr/bin/env bash
# A private MariaDB server for the tests and the agent: its own data directory
# under a temporary folder, reachable only through a Unix socket (no TCP
# port), running as root with the settings the Oracle-dialect data service
# expects (lower-case table names, sql_mode ORACLE, utf8mb4_nopad_bin).
#
#   orb_mariadb.sh start DIR   installs (from a cached template when there is
#                              one) and starts a server in DIR; prints the
#                              socket path (only that when DIR's server runs)
#   orb_mariadb.sh stop DIR    stops the server of DIR (killed: its data goes
#                              with DIR) and removes DIR and its socket's
#                              folder
#   orb_mariadb.sh kill DIR    kills the server of DIR at once (DIR is kept)
#
# The socket is not in DIR, whose path may be of any length: it is in a
# folder of its own, made under TMPDIR (/tmp when unset), and DIR/socket-path
# names it (one line) while DIR is there, so that clients find it there or in
# the start's output. A start in a DIR that has one again (after a kill) uses
# the same socket. A socket path longer than a Unix socket can hold is
# refused before the server starts. DIR and TMPDIR may be relative (taken
# from the current folder) and may hold spaces. A start that fails removes
# what it made: the socket's folder, the data it installed, DIR when it made
# DIR (the server's log is shown on standard error first).
#
# ORB_MARIADB_OWNER (a process id) ties the server to that process: it is
# stopped as by stop when the process ends.
# ORB_MARIADB_TEMPLATE names a folder where a freshly installed data directory
# is kept and copied from, so that only the first start pays for the install.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop|kill DIR" >&2
  exit 2
fi

# A path taken from the current folder when relative (the server reads a
# relative path from its data folder).
absolute() {
  if [[ "$1" == /* ]]; then echo "$1"; else echo "$PWD/$1"; fi
}
dir=$(absolute "$dir")
[[ -z "${ORB_MARIADB_TEMPLATE:-}" ]] || ORB_MARIADB_TEMPLATE=$(absolute "$ORB_MARIADB_TEMPLATE")

# The data directory is installed with the redo log size the server runs
# with: a template of the default size (96 MB) would be copied at every
# start and the server would then rewrite the log at its own size.
server_opts() {
  echo --no-defaults --user=root --lower-case-table-names=1 \
       --character-set-server=utf8mb4 --collation-server=utf8mb4_nopad_bin --innodb-log-file-size=16M
}

# Whether process $1 still runs. A process that has ended but is not yet
# reaped (a zombie: its files, sockets and locks are already released)
# counts as ended; the reaper of an orphaned server may take a second.
# Read by the shell itself (the waits below ask many times a second): the
# state is the field after the command's name, which may hold blanks and ")".
running() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [[ -n "$stat" && "${stat%% *}" != Z ]]
}

# Waits $1 seconds without starting a process: a read with a timeout on a
# pipe that this shell holds both ends of, so nothing ever arrives.
pause() {
  [[ -n "${pause_fd:-}" ]] || exec {pause_fd}<> <(:)
  read -rt "$1" -u "$pause_fd" || true
}

# The longest path a Unix socket takes (sun_path holds 108 bytes with the
# closing zero).
socket_path_max=107

# The socket's path for DIR's server, recorded in DIR/socket-path, in sock:
# the recorded one while its folder is there, else one in a new folder under
# TMPDIR (sock_made then names that folder). Fails, saying why, when the
# path is too long for a socket.
sock="" sock_made=""
socket_place() {
  local record=$dir/socket-path base folder bytes
  if [[ -r "$record" ]]; then
    sock=$(<"$record")
    [[ -n "$sock" && -d "$(dirname "$sock")" ]] && return 0
  fi
  base=$(absolute "${TMPDIR:-/tmp}")
  base=${base%/}
  sock="$base/orb-db.XXXXXX/mysqld.sock"
  bytes=$(LC_ALL=C; echo ${#sock})
  if ((bytes > socket_path_max)); then
    echo "$0: the socket path $sock would be $bytes bytes, more than a Unix socket path can" \
         "hold ($socket_path_max): set TMPDIR to a shorter folder" >&2
    return 1
  fi
  folder=$(mktemp -d "$base/orb-db.XXXXXX") || return 1
  sock_made=$folder
  sock=$folder/mysqld.sock
  echo "$sock" >"$record"
}

# Removes the folder of DIR's socket (the one socket_place made).
remove_socket_folder() {
  local sock folder
  [[ -r "$dir/socket-path" ]] || return 0
  sock=$(<"$dir/socket-path")
  folder=$(dirname "$sock")
  [[ $(basename "$folder") == orb-db.* ]] && rm -rf "$folder"
  return 0
}

# Whether the install tool takes path $1 as it is: it hands some paths on
# through its shell unquoted, so a space (or a pattern character) splits them.
plain_path() {
  [[ "$1" =~ ^[A-Za-z0-9_./+,:@%=-]+$ ]]
}

# Installs a fresh data directory in $1. A path the install tool cannot take
# is reached through a link in a plain folder of our own (under TMPDIR when
# that is plain, else /tmp), removed afterwards.
install_into() {
  local data=$1 place=$1 via="" base
  mkdir -p "$data" || return 1
  if ! plain_path "$data"; then
    base=$(absolute "${TMPDIR:-/tmp}")
    plain_path "$base" || base=/tmp
    via=$(mktemp -d "$base/orb-install.XXXXXX") || {
      echo "$0: $data holds characters the server's install tool cannot take, and no folder" \
           "could be made in $base to reach it through a link: start the server in a folder" \
           "whose path has letters, digits and ./_- only" >&2
      return 1
    }
    ln -s "$data" "$via/data"
    place=$via/data
  fi
  mkdir -p "$place.tmp"
  local ok=0
  mariadb-install-db $(server_opts) --datadir="$place" --auth-root-authentication-method=normal \
    --skip-test-db --skip-name-resolve --tmpdir="$place.tmp" >"$data.install.log" 2>&1 || {
    cat "$data.install.log" >&2
    ok=1
  }
  rm -rf "$place.tmp"
  [[ -z "$via" ]] || rm -rf "$via"
  return $ok
}

# Stops process $1 (a server that did not come up) and waits for its end.
end_server() {
  running "$1" || return 0
  kill -TERM "$1" 2>/dev/null || true
  local w
  for ((w = 0; w < 100; w++)); do running "$1" || return 0; pause 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  while running "$1"; do pause 0.05; done
}

# After a failed start: what that start made is removed (made_* name it).
undo_start() {
  [[ -z "$server" ]] || end_server "$server"
  if [[ -n "$sock_made" ]]; then
    rm -rf "$sock_made"
    rm -f "$dir/socket-path"
  fi
  if [[ -n "$made_dir" ]]; then
    rm -rf "$dir"
    return 0
  fi
  [[ -z "$made_data" ]] || rm -rf "$dir/data" "$dir/data.install.log"
  [[ -z "$made_tmp" ]] || rm -rf "$dir/tmp"
}

# A data directory in $1 copied from the template ORB_MARIADB_TEMPLATE, which
# is installed first when it is not there (one start at a time).
copy_template() {
  mkdir -p "$(dirname "$ORB_MARIADB_TEMPLATE")" || return 1
  (
    flock 9
    if [[ ! -d "$ORB_MARIADB_TEMPLATE/mysql" ]]; then
      rm -rf "$ORB_MARIADB_TEMPLATE.tmp"
      install_into "$ORB_MARIADB_TEMPLATE.tmp" || { rm -rf "$ORB_MARIADB_TEMPLATE.tmp"*; exit 1; }
      rm -rf "$ORB_MARIADB_TEMPLATE"
      mv "$ORB_MARIADB_TEMPLATE.tmp" "$ORB_MARIADB_TEMPLATE"
    fi
  ) 9>"$ORB_MARIADB_TEMPLATE.lock" || return 1
  cp -a "$ORB_MARIADB_TEMPLATE" "$1"
}

start() {
  local tool
  for tool in mariadbd mariadb-install-db mariadb-admin; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: install mariadb-server (.ci/packages)" >&2; return 1; }
  done
  made_dir="" made_data="" made_tmp="" server=""
  # DIR's server runs already: its socket, and no second server on its data
  # (which would fail on the data's locks after the first answered for it).
  local pid
  if pid=$(server_pid) && running "$pid" && [[ -r "$dir/socket-path" ]]; then
    echo "$0: the server of $dir runs already (process $pid): its socket is printed" >&2
    cat "$dir/socket-path"
    return 0
  fi
  [[ -d "$dir" ]] || made_dir=1
  mkdir -p "$dir" || return 1
  socket_place || { undo_start; return 1; }
  local data=$dir/data
  if [[ ! -d "$data/mysql" ]]; then
    [[ -e "$data" ]] || made_data=1
    if [[ -n "${ORB_MARIADB_TEMPLATE:-}" ]]; then
      copy_template "$data" || { undo_start; return 1; }
    else
      install_into "$data" || { undo_start; return 1; }
    fi
  fi
  # A temporary folder of its own: a server clears "#sql*" files of its
  # temporary folder when it starts, which would take other servers' files.
  [[ -d "$dir/tmp" ]] || made_tmp=1
  mkdir -p "$dir/tmp"
  # Committed data is written to the files at each commit but not flushed to
  # the disk (no fsync, no doublewrite buffer): it survives the server being
  # killed, only not the machine failing, which a throwaway server need not.
  # No table here is MyISAM: its key cache (128 MB by default, set up at each
  # start) is kept small.
  mariadbd $(server_opts) --innodb-flush-log-at-trx-commit=2 --innodb-doublewrite=0 --datadir="$data" --socket="$sock" --skip-networking --tmpdir="$dir/tmp" \
    --pid-file="$dir/mysqld.pid" --log-error="$dir/mysqld.err" --sql-mode=ORACLE \
    --innodb-buffer-pool-size=32M --skip-log-bin \
    --innodb-lock-wait-timeout=5 --performance-schema=OFF --key-buffer-size=1M \
    >/dev/null 2>&1 </dev/null &
  server=$!
  # ORB_MARIADB_OWNER: a process id; when that process ends (even by a
  # crash), the server is killed and its folder removed.
  if [[ -n "${ORB_MARIADB_OWNER:-}" ]]; then
    (
      while running "$ORB_MARIADB_OWNER" && running "$server"; do pause 1; done
      if running "$server"; then
        kill -KILL "$server" 2>/dev/null || true
        while running "$server"; do pause 0.05; done
        remove_socket_folder
        rm -rf "$dir"
      fi
    ) >/dev/null 2>&1 </dev/null &
    disown
  fi
  local i
  for ((i = 0; i < 300; i++)); do
    if [[ -S "$sock" ]] && mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
      echo "$sock"
      return 0
    fi
    if ! running "$server"; then break; fi
    pause 0.1
  done
  echo "MariaDB did not start in $dir" >&2
  cat "$dir/mysqld.err" >&2 2>/dev/null || true
  undo_start
  return 1
}

# The pid of DIR's server: the pid file's, when that process is still a
# server of DIR (a stale file may name a pid that another program has now).
server_pid() {
  local pid args
  [[ -f "$dir/mysqld.pid" ]] || return 1
  read -r pid <"$dir/mysqld.pid" || [[ -n "${pid:-}" ]] || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  { mapfile -d '' args <"/proc/$pid/cmdline"; } 2>/dev/null || return 1
  [[ " ${args[*]} " == *" --datadir=$dir/data "* ]] || return 1
  echo "$pid"
}

stop() {
  local pid
  pid=$(server_pid || true)
  # Its data goes with DIR, so there is nothing to shut down in order for:
  # the server is killed, and gone before its folder is removed.
  if [[ -n "$pid" ]] && running "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
    while running "$pid"; do pause 0.05; done
  fi
  remove_socket_folder
  rm -rf "$dir"
}

kill_now() {
  local pid
  pid=$(server_pid || true)
  if [[ -n "$pid" ]]; then
    kill -KILL "$pid" 2>/dev/null || true
    while running "$pid"; do pause 0.05; done
  fi
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  kill) kill_now ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
