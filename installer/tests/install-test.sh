#!/usr/bin/env bash
# The setup program in a Wine prefix of its own, as a user would meet it.
#  - A plain silent install puts the programs where they belong with Start-menu
#    shortcuts and an uninstall entry, and no QEMPMan.dll: the device library
#    is the keyboard maker's.
#  - /SIMULATOR adds the simulated keyboard in a folder of its own with the
#    shortcut "Korvel (simulated keyboard)", whose Korvel says it is simulated,
#    while the plain Korvel still finds no library.
#  - /DEVELOPER adds Kelvane's header and import libraries under Developer\,
#    and keeps the simulator as installed.
#  - A maker's library placed in the program folder before the install stays
#    byte for byte through install and uninstall, and the plain Korvel binds it.
#  - An upgrade over the old layout (our simulator in the program folder)
#    removes that file only when it is ours.
#  - A silent uninstall removes what the setup wrote, before it returns, and
#    leaves the user's configuration file and the simulated keyboard's state.
#  - Unattended use (deployment-test.sh): bad arguments, a quoted /D=, the
#    folder and the simulator remembered, downgrades, a file in use, logs.
# The x86 setup is tested in the same 64-bit (WoW64) prefix: it installs into
# "Program Files (x86)" and registers in the 32-bit view of the registry.
# Usage: install-test.sh Korvel-Setup-<version>-<arch>.exe <x64|x86>
set -euo pipefail

setup=$(realpath "$1")
arch=$2
bin=$(dirname "$setup")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
stage=$bin/../installer/stage
source "$(dirname "$0")/wine-prefix.sh"
uninstall_key="$uninstall_root\\Korvel"
simulator_dir=$install_dir/Simulator
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvel"
simulated_shortcut="Korvel (simulated keyboard).lnk"
programs=(Korvel.exe QEMPCN.exe Kelvane.dll korvelctl.exe korvelctl.txt)
developer_dir=$install_dir/Developer
developer_files=(include/Kelvane.h lib/Kelvane.lib lib/libKelvane.dll.a)

# The uninstaller returns when it is done: right after it, nothing of the
# suite is left, and it says so with exit code 0.
uninstall() {  # uninstall [folder]
  local folder=${1:-$install_dir} code=0
  wine "$folder/Uninstall.exe" /S || code=$?
  [[ $code == 0 ]] || fail "Uninstall.exe /S exited $code"
  if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is still there when Uninstall.exe returned"; fi
  for program in "${programs[@]}" Uninstall.exe Korvel-Remove.exe Simulator/Korvel.exe Developer/include/Kelvane.h; do
    [[ ! -e $folder/$program ]] || fail "$program is still there when Uninstall.exe returned"
  done
}

# The windows of the display, one "id "title"" per line.
window_lines() { xwininfo -root -tree 2>/dev/null | grep -oE '0x[0-9a-f]+ "[^"]*"' | sort || true; }

# Starts a program (or a shortcut) and waits until a top-level window whose
# title matches the pattern is shown; the titles of the windows that came
# since it started are left in $titles. Windows that were there before do
# not count: a message box left by another program has the same title.
show_window() {  # show_window <title pattern> <program or .lnk> [args]
  local pattern=$1 before
  shift
  before=$(window_lines)
  if [[ $1 == *.lnk ]]; then
    wine start /unix "$1" &
  else
    wine "$@" &
  fi
  korvel_pid=$!
  for _ in $(seq 1 120); do
    titles=$(comm -13 <(echo "$before") <(window_lines) | grep -o '"[^"]*"' || true)
    grep -Eq "$pattern" <<<"$titles" && return 0
    sleep 0.5
  done
  fail "no window like $pattern within 60 s; new windows: $titles"
}

# ---- A plain install, then the simulated keyboard added -------------------------

wine "$setup" /S
for program in "${programs[@]}" Uninstall.exe Korvel-Remove.exe; do
  [[ -f $install_dir/$program ]] || fail "$program is not in $program_files\\Korvel"
done
for program in "${programs[@]}"; do
  cmp -s "$stage/$program" "$install_dir/$program" || fail "$program is not the $arch build's"
done
[[ ! -e $install_dir/QEMPMan.dll ]] || fail "the plain install put a QEMPMan.dll into the program folder"
[[ ! -e $simulator_dir ]] || fail "the plain install made the Simulator folder"
[[ ! -e $developer_dir ]] || fail "the plain install made the Developer folder"
pass "plain install: ${programs[*]} Uninstall.exe, and no QEMPMan.dll"
for shortcut in Korvel.lnk "Uninstall Korvel.lnk"; do
  [[ -f $start_menu/$shortcut ]] || fail "Start menu shortcut $shortcut missing"
done
[[ ! -e $start_menu/$simulated_shortcut ]] || fail "the plain install made the simulated shortcut"
pass "Start menu shortcuts"
entry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r') || fail "no uninstall entry"
for value in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString; do
  grep -q "$value" <<<"$entry" || fail "uninstall entry lacks $value"
done
version=$(basename "$setup" | sed -E "s/^Korvel-Setup-([0-9.]+)-$arch\\.exe\$/\\1/")
grep -Eq "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version\$" <<<"$entry" \
  || fail "uninstall entry does not carry version $version: $entry"
pass "uninstall entry with version $version"

wine "$setup" /S /SIMULATOR
for program in Korvel.exe korvelctl.exe QEMPMan.dll; do
  [[ -f $simulator_dir/$program ]] || fail "$program is not in $program_files\\Korvel\\Simulator"
done
[[ ! -e $install_dir/QEMPMan.dll ]] || fail "/SIMULATOR put a QEMPMan.dll into the program folder"
[[ -f $start_menu/$simulated_shortcut ]] || fail "no shortcut $simulated_shortcut"
pass "/SIMULATOR: the simulated keyboard in its own folder with its shortcut"

wine "$setup" /S /DEVELOPER
for file in "${developer_files[@]}"; do
  cmp -s "$stage/$(basename "$file")" "$developer_dir/$file" || fail "the Developer folder lacks the $arch build's $file"
done
[[ -f $simulator_dir/QEMPMan.dll ]] || fail "/DEVELOPER dropped the installed simulator"
pass "/DEVELOPER: Kelvane's header and import libraries under Developer, the simulator kept"

# The user's own files: a configuration made with the installed korvelctl in
# the documents folder, and the simulated keyboard's state file.
user_dir=$(ls -d "$drive_c"/users/*/ | grep -v /Public/ | head -n1)
documents=$user_dir/Documents
mkdir -p "$documents"
till='C:\users\'"$(basename "$user_dir")"'\Documents\till.qkbd'
wine "$install_dir/korvelctl.exe" new 18 -o "$till" >/dev/null
[[ -f $documents/till.qkbd ]] || fail "installed korvelctl did not write the configuration file"
state=$user_dir/AppData/Local/QEMPMan/device.bin
code=0
wine "$install_dir/korvelctl.exe" info "$till" >/dev/null 2>"$work/err" || code=$?
[[ $code == 2 ]] && grep -q 'cannot load the device library QEMPMan.dll' "$work/err" \
  || fail "the plain korvelctl found a device library (exit $code): $(cat "$work/err")"
wine "$simulator_dir/korvelctl.exe" info "$till" >/dev/null 2>"$work/err" \
  || fail "the simulator's korvelctl failed: $(cat "$work/err")"
grep -q 'note: the keyboard is simulated' "$work/err" || fail "the simulator's korvelctl did not say so"
pass "the plain korvelctl finds no library; the simulator's says it is simulated"
mkdir -p "$(dirname "$state")"
printf 'state' >"$state"

show_window '"Korvel [0-9.]+ \(simulated keyboard\)"' "$start_menu/$simulated_shortcut"
pass "the simulated shortcut's Korvel shows \"(simulated keyboard)\" in its title"
stop_own_programs
# Without the maker's library the plain Korvel says where it belongs and does
# not start: it must not have found the simulator beside it.
show_window '^"Korvel"$' "$install_dir/Korvel.exe"
! grep -Eq '"Korvel [0-9.]+' <<<"$titles" || fail "the plain Korvel started without a device library"
pass "the plain Korvel finds no library (the missing-library message), not the simulator"
stop_own_programs

uninstall
[[ ! -e $install_dir ]] || fail "$program_files\\Korvel still holds: $(ls -R "$install_dir")"
[[ ! -e $start_menu ]] || fail "the Start menu folder is still there"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
pass "uninstall removed the programs, the simulated keyboard, the files for developers, the shortcuts and the entry"
[[ -f $documents/till.qkbd ]] || fail "uninstall removed the user's configuration file"
[[ -f $state ]] || fail "uninstall removed the simulated keyboard's state"
pass "the user's configuration file and the device state stay"

source "$(dirname "$0")/deployment-test.sh"

# ---- The maker's library in the program folder before the install --------------

mkdir -p "$install_dir"
cp "$bin/maker-library/QEMPMan.dll" "$install_dir/QEMPMan.dll"
wine "$setup" /S
cmp -s "$bin/maker-library/QEMPMan.dll" "$install_dir/QEMPMan.dll" || fail "the install changed the maker's library"
show_window '"Korvel [0-9.]+' "$install_dir/Korvel.exe"
! grep -q 'simulated' <<<"$titles" || fail "Korvel with the maker's library says simulated: $titles"
pass "the maker's library stays through the install, and Korvel binds it as a keyboard"
stop_own_programs
uninstall
cmp -s "$bin/maker-library/QEMPMan.dll" "$install_dir/QEMPMan.dll" || fail "the uninstall changed the maker's library"
[[ $(ls "$install_dir") == QEMPMan.dll ]] || fail "the uninstall left: $(ls "$install_dir")"
pass "the uninstall leaves the maker's library byte for byte"
rm -rf "$install_dir"

# ---- Upgrade over the old layout: a QEMPMan.dll beside the programs --------------

upgrade_cases=(
  "$bin/QEMPMan.dll|removed|our simulator"
  "$bin/old-simulator/QEMPMan.dll|removed|our simulator of setups before its version resource"
  "$bin/maker-library/QEMPMan.dll|kept|the maker's library (no version resource, the seven calls)"
  "$bin/Korvel.exe|kept|a file whose version resource names another product"
)
for upgrade_case in "${upgrade_cases[@]}"; do
  IFS='|' read -r library expected what <<<"$upgrade_case"
  mkdir -p "$install_dir"
  for program in "${programs[@]}"; do cp "$bin/$program" "$install_dir/"; done
  cp "$library" "$install_dir/QEMPMan.dll"
  wine "$setup" /S
  if [[ $expected == removed ]]; then
    [[ ! -e $install_dir/QEMPMan.dll ]] || fail "upgrade kept $what"
  else
    cmp -s "$library" "$install_dir/QEMPMan.dll" || fail "upgrade changed $what"
  fi
  pass "upgrade over the old layout: $what $expected"
  uninstall
  rm -rf "$install_dir"
done
