#!/usr/bin/env bash
# A QEMPCN test binary killed while a server of its own runs leaves neither
# that server nor its own output behind: the server ends with it, and the
# test's output pipe closes at once. A server that outlived its test kept the
# machine's port (and answered the next run's clients), and under Wine it
# kept the test's output open, so ctest waited until the time limit.
# Runs in a prefix and on a display of its own, so that the kill touches no
# other test's session; wine-run does not end that session (the display is
# not its own), as in the suite. KORVEL_WINE_RUN_LOCK (the port's lock) is
# held for the whole test, as its servers use the port.
# Usage: killed-test-leaves-no-server.sh <bin folder>
set -euo pipefail

if [[ -n ${KORVEL_WINE_RUN_LOCK:-} && -z ${KORVEL_WINE_RUN_LOCKED:-} ]]; then
  KORVEL_WINE_RUN_LOCKED=1 exec flock -o "$KORVEL_WINE_RUN_LOCK" bash "$0" "$@"
fi
bin=$(cd "$1" && pwd)
scripts=$(cd "$(dirname "$0")/../../../scripts" && pwd)
source "$scripts/lib/wine-test.sh"
runner=""
stop_own_programs() { [[ -z $runner ]] || kill "$runner" 2>/dev/null || true; }
start_own_wine_session
export KORVEL_WINE_SESSION_LINGER=3

servers_running() { [[ -n $(prefix_pids 'QEMPCN\.exe') ]]; }
no_servers_running() { ! servers_running; }
# The server listens once it runs in its job (it starts suspended until it
# is in there): 127.0.0.1:54680 (hex D598) in the state LISTEN (0A).
server_listening() { servers_running && grep -q '^ *[0-9]*: 0100007F:D598 00000000:0000 0A ' /proc/net/tcp; }

# The whole binary, its output through a pipe as under ctest.
# (It fails, being killed: the pipeline's status is not the point.)
( ("$scripts/wine-run" "$bin/dcnserver_win_tests.exe" 2>&1 | cat >"$work/output") || true
  touch "$work/output-closed") &
runner=$!
wait_for 200 server_listening || fail "the test binary started no server: $(cat "$work/output")"
test_pid=$(prefix_pids 'dcnserver_win_tests\.exe' | head -1)
[[ -n $test_pid ]] || fail "no test binary to kill"
output_pipe=$(readlink "/proc/$test_pid/fd/1")
kill -9 "$test_pid"

wait_for 30 no_servers_running || fail "a server outlives its killed test binary"
# Who still writes to the test's output, for the failure's line.
pipe_holders() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "-> $output_pipe"; then
      echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null);"
    fi
  done
}
wait_for 15 test -e "$work/output-closed" ||
  fail "the output of the killed test binary stays open, held by: $(pipe_holders)"
echo "ok: a killed test binary leaves no server and no open output"
