#!/usr/bin/env bash
# wine-run ends a program's output when the program ends, even when the
# program started Wine's desktop process and another program keeps that
# desktop in use. (The desktop process inherits the standard error of the
# program that starts it; ctest waited on such a test until its time limit.)
# Runs in a prefix and on a display of its own, so this program is certainly
# the one that starts the desktop.
set -euo pipefail

scripts=$(cd "$(dirname "$0")/.." && pwd)
source "$scripts/lib/wine-test.sh"
start_own_wine_session
export KORVEL_WINE_SESSION_LINGER=3

running() { [[ -n $(prefix_pids "$1") ]]; }
desktop_running() { running 'explorer\.exe /desktop'; }

# A first program makes the prefix and starts the session, then the desktop
# must have ended for want of users.
"$scripts/wine-run" cmd.exe /c exit
wait_for 60 eval '! desktop_running' || fail "the session's desktop does not end when unused"

# The program under test starts the desktop; its output goes through a pipe.
("$scripts/wine-run" notepad.exe 2>&1 | cat >/dev/null; touch "$work/output-closed") &
wait_for 60 desktop_running || fail "notepad.exe started no desktop"
# A second program keeps the desktop in use.
"$scripts/wine-run" winemine.exe >/dev/null 2>&1 &
wait_for 60 running 'system32.winemine\.exe' || fail "winemine.exe did not start"

kill $(prefix_pids 'system32.notepad\.exe')
wait_for 15 test -e "$work/output-closed" || fail "the output of notepad.exe stays open after it ended"
running 'system32.winemine\.exe' && desktop_running || fail "the desktop ended with notepad.exe: nothing was shown"
echo "ok: a program's output ends with it while another keeps the desktop it started"
