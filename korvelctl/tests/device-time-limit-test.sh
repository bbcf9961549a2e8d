#!/usr/bin/env bash
# A device that never answers (every packet takes 24 days) cannot hold
# korvelctl: each device command ends at its --time-limit with a clear error
# and a non-zero exit, --json still prints one object, and the keyboard is
# free for the next program.
#
#   korvelctl/tests/device-time-limit-test.sh <korvelctl>
set -euo pipefail

korvelctl=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "device-time-limit-test: FAILED: $*" >&2; exit 1; }

device=sim:$work/keyboard.bin
"$korvelctl" new 18 -o "$work/till.qkbd" >/dev/null
"$korvelctl" write "$work/till.qkbd" --device "$device" >/dev/null

commands=(
  "write $work/till.qkbd"
  "read $work/till.qkbd -o $work/read.qkbd"
  "info $work/till.qkbd"
  "info --json"
  "apply $work/till.qkbd"
  "apply $work/till.qkbd --json"
)
for command in "${commands[@]}"; do
  started=$(date +%s%N)
  status=0
  # shellcheck disable=SC2086 # the command's words
  QEMPMAN_LATENCY_MS=2147483647 timeout 30 "$korvelctl" $command --device "$device" --time-limit 1 \
    >"$work/out" 2>"$work/err" || status=$?
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  ((status != 124)) || fail "$command: still waiting for the device after 30 s"
  ((status == 1)) || fail "$command: exit $status, not 1: $(cat "$work/err")"
  ((elapsed_ms < 10000)) || fail "$command: took ${elapsed_ms} ms with a limit of 1 s"
  grep -qF "the device did not answer within 1 s (--time-limit)" "$work/out" "$work/err" ||
    fail "$command: no reason given: $(cat "$work/out" "$work/err")"
  if [[ $command == *--json* ]]; then
    python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); assert r["failed"] is True, r' "$work/out" ||
      fail "$command: not one JSON object of a failure: $(cat "$work/out")"
  fi
  QEMPMAN_LOCK_WAIT_MS=0 "$korvelctl" info "$work/till.qkbd" --device "$device" >/dev/null ||
    fail "$command: the keyboard stayed in use after the limit"
  echo "$command: ended after ${elapsed_ms} ms, exit 1"
done
python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))
assert r["step"] == "read" and r["partialWrite"] is False and r["changed"] is False, r' "$work/out" ||
  fail "apply --json: the report of the limit is not that of an unfinished read: $(cat "$work/out")"

for bad in 0 -1 1.5 abc 86401; do
  status=0
  "$korvelctl" info "$work/till.qkbd" --device "$device" --time-limit "$bad" >/dev/null 2>"$work/err" || status=$?
  ((status == 2)) || fail "--time-limit $bad: exit $status, not 2"
  grep -q "is not a number of seconds" "$work/err" || fail "--time-limit $bad: $(cat "$work/err")"
done
echo "unusable limits refused"
