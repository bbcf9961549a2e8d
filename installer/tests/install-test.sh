#!/usr/bin/env bash
# The setup program in a Wine prefix of its own, as a user would meet it:
# a silent install puts every program where it belongs with Start-menu
# shortcuts and an uninstall entry, the installed Korvel starts and shows its
# window; a silent uninstall removes all of that and leaves the user's
# configuration file and the simulated keyboard's state alone.
# Usage: install-test.sh Korvel-Setup-<version>-x64.exe
set -euo pipefail

setup=$(realpath "$1")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
wineserver=/usr/lib/wine/wineserver

work=$(mktemp -d)
korvel_pid=""
cleanup() {
  [[ -z $korvel_pid ]] || kill "$korvel_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
}
source "$scripts/lib/virtual-display.sh"
trap cleanup EXIT
start_virtual_display

# A prefix and a home of their own, so nothing of the user's is touched.
export WINEPREFIX=$work/prefix HOME=$work/home
# The end of the uninstaller is seen as the end of Wine's server: let it end
# as soon as Wine's own default, not when wine-run's session would.
export KORVEL_WINE_SESSION_LINGER=3
mkdir -p "$HOME"
wine() { "$scripts/wine-run" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# Windows paths of the prefix as Linux paths.
drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/Korvel"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvel"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel'
programs=(Korvel.exe QEMPCN.exe Kelvane.dll QEMPMan.dll korvelctl.exe)

wine "$setup" /S
for program in "${programs[@]}" Uninstall.exe; do
  [[ -f $install_dir/$program ]] || fail "$program is not in Program Files\\Korvel"
done
pass "programs installed: ${programs[*]} Uninstall.exe"
for shortcut in Korvel.lnk "Uninstall Korvel.lnk"; do
  [[ -f $start_menu/$shortcut ]] || fail "Start menu shortcut $shortcut missing"
done
pass "Start menu shortcuts"
entry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r') || fail "no uninstall entry"
for value in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString; do
  grep -q "$value" <<<"$entry" || fail "uninstall entry lacks $value"
done
version=$(basename "$setup" | sed -E 's/^Korvel-Setup-([0-9.]+)-x64\.exe$/\1/')
grep -Eq "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version\$" <<<"$entry" \
  || fail "uninstall entry does not carry version $version: $entry"
pass "uninstall entry with version $version"

# The user's own files: a configuration made with the installed korvelctl in
# the documents folder, and the simulated keyboard's state file.
user_dir=$(ls -d "$drive_c"/users/*/ | grep -v /Public/ | head -n1)
documents=$user_dir/Documents
mkdir -p "$documents"
wine "$install_dir/korvelctl.exe" new 18 -o 'C:\users\'"$(basename "$user_dir")"'\Documents\till.qkbd' >/dev/null
[[ -f $documents/till.qkbd ]] || fail "installed korvelctl did not write the configuration file"
state=$user_dir/AppData/Local/QEMPMan/device.bin
mkdir -p "$(dirname "$state")"
printf 'state' >"$state"

# The installed program starts and shows its main window.
wine "$install_dir/Korvel.exe" &
korvel_pid=$!
for _ in $(seq 1 120); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Korvel' && break
  kill -0 "$korvel_pid" 2>/dev/null || fail "the installed Korvel.exe ended before its window appeared"
  sleep 0.5
done
xwininfo -root -tree | grep -q '"Korvel' || fail "the installed Korvel.exe showed no window within 60 s"
pass "installed Korvel.exe shows its window"
kill "$korvel_pid" 2>/dev/null || true
"$wineserver" -k 2>/dev/null || true
korvel_pid=""

# The uninstaller copies itself aside and returns at once: wait until it is done.
wine "$install_dir/Uninstall.exe" /S
for _ in $(seq 1 120); do
  [[ -e $install_dir ]] || break
  sleep 0.5
done
"$wineserver" -w
[[ ! -e $install_dir ]] || fail "Program Files\\Korvel still holds: $(ls "$install_dir")"
[[ ! -e $start_menu ]] || fail "the Start menu folder is still there"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
pass "uninstall removed the programs, the shortcuts and the entry"
[[ -f $documents/till.qkbd ]] || fail "uninstall removed the user's configuration file"
[[ -f $state ]] || fail "uninstall removed the simulated keyboard's state"
pass "the user's configuration file and the device state stay"
