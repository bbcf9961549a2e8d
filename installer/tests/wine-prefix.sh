# shellcheck shell=bash
# Sourced by the package tests: a Wine prefix, a home and a virtual display of
# their own, so nothing of the user's is touched, all gone at the end; the
# helpers wine, fail (scripts/lib/wine-test.sh) and pass; and where a package of $arch (x64 or x86)
# installs in a 64-bit (WoW64) prefix: $program_files and the 32-bit or
# 64-bit view's $uninstall_root. Needs $scripts (the project's scripts/).
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d)
korvel_pid=""
stop_programs() {
  [[ -z $korvel_pid ]] || kill "$korvel_pid" 2>/dev/null || true
  korvel_pid=""
  "$wineserver" -k 2>/dev/null || true
}
cleanup() {
  stop_programs
  stop_virtual_display
  rm -rf "$work"
}
source "$scripts/lib/virtual-display.sh"
# fail, wait_for and prefix_pids, as the other shell tests of Wine programs.
source "$scripts/lib/wine-test.sh"
trap cleanup EXIT
# A display of its own even where the caller has one: the tests tell the
# programs they start by their windows' titles, and other tests' Korvel
# windows on a shared display have the same titles.
unset DISPLAY
start_virtual_display

export WINEPREFIX=$work/prefix HOME=$work/home
mkdir -p "$HOME"
wine() { "$scripts/wine-run" "$@"; }
pass() { echo "ok: $*"; }

# Windows paths of the prefix as Linux paths.
drive_c=$WINEPREFIX/drive_c
if [[ $arch == x64 ]]; then
  program_files="Program Files"
  uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
else
  program_files="Program Files (x86)"
  uninstall_root='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
fi
install_dir="$drive_c/$program_files/Korvel"
