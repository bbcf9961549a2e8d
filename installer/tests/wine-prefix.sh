# shellcheck shell=bash
# Sourced by the package tests: a Wine prefix, a home and a virtual display of
# their own, so nothing of the user's is touched, all gone at the end; the
# helpers wine, fail (scripts/lib/wine-test.sh) and pass; and where a package of $arch (x64 or x86)
# installs in a 64-bit (WoW64) prefix: $program_files and the 32-bit or
# 64-bit view's $uninstall_root. Needs $scripts (the project's scripts/).
korvel_pid=""
stop_own_programs() {
  [[ -z $korvel_pid ]] || kill "$korvel_pid" 2>/dev/null || true
  korvel_pid=""
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
# fail, wait_for and prefix_pids, as the other shell tests of Wine programs.
source "$scripts/lib/wine-test.sh"
start_own_wine_session

export HOME=$work/home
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
