#!/usr/bin/env bash
# Sourced by the agent's demo tests after tools/demo/demo_agent.sh, with
# BUILD, WORK and ORB_MARIADB_OWNER (the test's process). `demo_agent` runs
# the build's agent through the tests' fork server (tests/agent/forks): the
# server loads liborbisan.so once for the test case and each run is a child
# of it, with the run's own folder, environment and standard streams. A run
# whose loader or sanitizer settings differ from the server's, and every
# `demo_agent_bg` (its PID is the agent's own), start a process of their own.

# The agent as a process of its own, for what measures that process.
demo_agent_alone() {
  (cd "$WORK" && demo_agent_exec "$@")
}

agent_forks_start() {
  [[ -s "$WORK/.agent-forks" ]] && return 0
  LD_LIBRARY_PATH="$BUILD/dataservice${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$BUILD/orbisan-agent-forks" "$WORK/.agent-forks" "$ORB_MARIADB_OWNER" \
    </dev/null >>"$WORK/.agent-forks.log" 2>&1 &
  local server=$! i
  for ((i = 0; i < 1200; i++)); do
    [[ -s "$WORK/.agent-forks" ]] && return 0
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  echo "the agent fork server did not start: $(cat "$WORK/.agent-forks.log")" >&2
  return 1
}

agent_forks_stop() {
  local name pid
  [[ -s "$WORK/.agent-forks" ]] || return 0
  read -r name pid <"$WORK/.agent-forks"
  kill "$pid" 2>/dev/null
  rm -f "$WORK/.agent-forks"
}

demo_agent() {
  if [[ -x "$BUILD/bin/orbisan-agent" ]]; then
    demo_agent_alone "$@"
    return
  fi
  agent_forks_start || return 1
  (cd "$WORK" && DEMO_AGENT_VIA=("$BUILD/orbisan-agent-forks-client" "$WORK/.agent-forks") && demo_agent_exec "$@")
}
