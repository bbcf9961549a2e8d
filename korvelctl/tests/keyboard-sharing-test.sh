#!/usr/bin/env bash
# Two programs on one simulated keyboard, as processes: a write and an apply
# at once, two applies at once, a program that waits too long for the
# keyboard, and a kill -9 of a program that holds it.
#
#   korvelctl/tests/keyboard-sharing-test.sh <korvelctl>
set -euo pipefail

korvelctl=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "keyboard-sharing-test: FAILED: $*" >&2; exit 1; }

device=$work/keyboard.bin
lock=$device.lock
export QEMPMAN_LATENCY_MS=1 QEMPMAN_LOCK_WAIT_MS=60000

# Two tills that differ from the plain one in keys of other key units, on
# every layer, so that the applies of both write and verify different units.
"$korvelctl" new 18 -o "$work/till.qkbd" >/dev/null
for till in a:5 b:40; do
  name=${till%:*}
  cp "$work/till.qkbd" "$work/$name.qkbd"
  for layer in 1 2 3 4; do
    "$korvelctl" set "$work/$name.qkbd" --layer "$layer" --slot "${till#*:}" --keys "$name" -o "$work/$name.qkbd" >/dev/null
  done
done

# The lock is a write lock on the lock file's first byte (as Wine's LockFileEx gives too).
locked() {
  python3 -c 'import fcntl, sys
try:
    fcntl.lockf(open(sys.argv[1], "r+"), fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)
except OSError:
    sys.exit(0)
sys.exit(1)' "$lock"
}
# Holds the keyboard as another program would, for $1 seconds (run with &: its pid is the holder's).
hold() {
  exec python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a+")
fcntl.lockf(f, fcntl.LOCK_EX, 1, 0)
time.sleep(float(sys.argv[2]))' "$lock" "$1"
}
# Waits until a program holds the keyboard.
wait_locked() {
  for _ in $(seq 500); do
    if [[ -e $lock ]] && locked; then return 0; fi
    sleep 0.01
  done
  fail "no program took the keyboard"
}
# Whether the keyboard holds the file, as a check finds.
holds() { "$korvelctl" apply "$1" --device "sim:$device" --check --json | grep -q '"changed":false'; }

# A write and an apply at once: the apply runs after the write, so the keyboard ends with the apply's file.
QEMPMAN_LATENCY_MS=8 "$korvelctl" write "$work/a.qkbd" --device "sim:$device" >/dev/null &
pids=($!)
sleep 0.5  # the write is under way
"$korvelctl" apply "$work/b.qkbd" --device "sim:$device" --json >"$work/apply.json" || fail "the apply beside a write failed"
wait "${pids[0]}" || fail "the write beside an apply failed"
grep -q '"verified":true' "$work/apply.json" || fail "the apply beside a write did not verify: $(cat "$work/apply.json")"
holds "$work/b.qkbd" || fail "the write's save undid the apply"
echo "a write and an apply at once: one after the other"

# Two applies at once on the plain till, two rounds: the keyboard holds the file of the one that ran last.
for round in 1 2; do
  "$korvelctl" apply "$work/till.qkbd" --device "sim:$device" >/dev/null
  "$korvelctl" apply "$work/a.qkbd" --device "sim:$device" --json >"$work/a.json" &
  pids=($!)
  "$korvelctl" apply "$work/b.qkbd" --device "sim:$device" --json >"$work/b.json" &
  pids+=($!)
  wait "${pids[0]}" || fail "round $round: the apply of a failed"
  wait "${pids[1]}" || fail "round $round: the apply of b failed"
  holds "$work/a.qkbd" || holds "$work/b.qkbd" || fail "round $round: both applies verified, the keyboard holds neither file"
done
echo "two applies at once: the keyboard holds one of the files (2 rounds)"

# A program that waits longer than the bound is told why, at once after the bound.
hold 30 &
pids=($!)
wait_locked
started=$(date +%s%N)
status=0
QEMPMAN_LOCK_WAIT_MS=200 "$korvelctl" info "$work/a.qkbd" --device "sim:$device" >/dev/null 2>"$work/busy.err" || status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
((status != 0)) || fail "a program got the keyboard while another held it"
grep -q "the simulated keyboard is in use by another program" "$work/busy.err" || fail "no reason: $(cat "$work/busy.err")"
((elapsed_ms < 5000)) || fail "the wait was not bounded (${elapsed_ms} ms)"
kill -9 "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
echo "a keyboard in use: refused after the wait ($(head -1 "$work/busy.err"))"

# kill -9 of a program in the middle of a write: the lock goes with it, and the next apply repairs.
QEMPMAN_LATENCY_MS=3 "$korvelctl" apply "$work/b.qkbd" --device "sim:$device" >/dev/null 2>&1 &
pids=($!)
wait_locked
sleep 0.5
kill -9 "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
QEMPMAN_LOCK_WAIT_MS=0 "$korvelctl" apply "$work/b.qkbd" --device "sim:$device" >/dev/null || fail "the keyboard stayed locked after kill -9"
holds "$work/b.qkbd" || fail "no repair after kill -9"
echo "kill -9 while holding the keyboard: not locked afterwards, repaired"
