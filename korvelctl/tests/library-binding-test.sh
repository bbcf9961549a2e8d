#!/usr/bin/env bash
# korvelctl.exe and QEMPMan.dll as they meet on a terminal, under Wine:
# korvelctl.exe starts and handles files in a folder without any QEMPMan.dll;
# without a library, or with one that lacks a call, a device command exits 2
# and names the file and the call; through the stand-in of the maker's library
# (the seven calls only) write, verify, read and info work and nothing says
# "simulated"; through our simulator, every command says so once. Neither
# program imports QEMPMan.dll, and the stand-in exports the seven calls only.
# Usage: library-binding-test.sh <bin folder> <objdump>
set -euo pipefail

objdump=$2
source "$(dirname "$0")/wine-process-test.sh" "$1"

# Runs korvelctl.exe of folder $1 with the rest as arguments; leaves the exit
# code in $code and the output in $out and $err.
korvelctl() {
  local folder=$1; shift
  code=0
  "$scripts/wine-run" "$folder/korvelctl.exe" "$@" >"$work/out" 2>"$work/err" || code=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}
expect() {  # expect <code> <what>
  [[ $code == "$1" ]] || fail "$2: exit $code, not $1; stderr: $err"
}

for program in korvelctl.exe Korvel.exe; do
  if "$objdump" -p "$bin/$program" | grep -qi 'DLL Name: QEMPMan.dll'; then
    fail "$program imports QEMPMan.dll"
  fi
done
pass "korvelctl.exe and Korvel.exe do not import QEMPMan.dll"
exports=$("$objdump" -p "$bin/maker-library/QEMPMan.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -o 'QEMPMan_[A-Za-z_]*' | sort | tr '\n' ' ')
[[ $exports == "QEMPMan_GetVersion QEMPMan_Handler_Remove_Keyboard QEMPMan_Handler_Set_Keyboard QEMPMan_Init QEMPMan_Property_Set QEMPMan_Unload QEMPMan_WriteEx " ]] ||
  fail "the maker's library stand-in exports: $exports"
pass "the stand-in of the maker's library exports the seven calls only"

# A folder with korvelctl.exe and nothing else.
alone=$work/alone
mkdir "$alone"
cp "$bin/korvelctl.exe" "$alone/"
korvelctl "$alone" --help
expect 0 "--help without QEMPMan.dll"
grep -q 'The default on Windows is qempman' <<<"$out" || fail "help does not name the default device: $out"
till=$(windows_path "$work/till.qkbd")
korvelctl "$alone" new 18 -o "$till"
expect 0 "new without QEMPMan.dll"
[[ -f $work/till.qkbd ]] || fail "new wrote no file"
pass "korvelctl.exe starts, helps and writes files without QEMPMan.dll"

korvelctl "$alone" info "$till"
expect 2 "info without any QEMPMan.dll"
grep -q 'cannot load the device library QEMPMan.dll (system error 126)' <<<"$err" || fail "no library: $err"
# Not even from the current folder, which may be our simulator's.
(cd "$bin" && korvelctl "$alone" info "$till" && echo "$code" >"$work/code")
[[ $(cat "$work/code") == 2 ]] || fail "korvelctl.exe bound the QEMPMan.dll of the current folder"
korvelctl "$alone" info "$till" --library "$(windows_path "$bin/Kelvane.dll")"
expect 2 "info with a library that lacks the calls"
grep -q 'Kelvane.dll has no function QEMPMan_Init' <<<"$err" || fail "library without the calls: $err"
korvelctl "$alone" info "$till" --device "sim:$(windows_path "$work/sim.bin")" --library "$(windows_path "$bin/QEMPMan.dll")"
expect 2 "--library with sim:"
pass "no library, or a library without the calls: exit 2 naming the file and the call"

# The maker's library: on the PATH, beside the program (both by the search
# order) and by path.
export QEMPMAN_DEVICE_FILE
QEMPMAN_DEVICE_FILE=$(windows_path "$work/maker-device.bin")
WINEPATH=$(windows_path "$bin/maker-library") korvelctl "$alone" info "$till"
expect 0 "info through the maker's library on the PATH"
! grep -qi simulat <<<"$err" || fail "the maker's library was called simulated: $err"
cp "$bin/maker-library/QEMPMan.dll" "$alone/"
korvelctl "$alone" write "$till" --verify
expect 0 "write --verify through the maker's library"
grep -q '^verified$' <<<"$out" || fail "the write was not verified: $out"
korvelctl "$alone" read "$till" -o "$(windows_path "$work/back.qkbd")"
expect 0 "read through the maker's library"
[[ $(stat -c %s "$work/back.qkbd") == 23858 ]] || fail "the read wrote no whole image"
korvelctl "$bin" info "$till" --device qempman --library "$(windows_path "$bin/maker-library/QEMPMan.dll")"
expect 0 "info through the maker's library by path"
grep -q 'KBD V2.14' <<<"$out" || fail "info shows no firmware version: $out"
! grep -qi simulat <<<"$err" || fail "the maker's library was called simulated: $err"
pass "write, verify, read and info through the maker's library; nothing says simulated"

# Our simulator through the same option: one note per command.
QEMPMAN_DEVICE_FILE=$(windows_path "$work/sim-device.bin")
korvelctl "$alone" write "$till" --verify --device qempman --library "$(windows_path "$bin/QEMPMan.dll")"
expect 0 "write --verify through our simulator"
[[ $(grep -c 'note: the keyboard is simulated' <<<"$err") == 1 ]] || fail "not one note of the simulator: $err"
pass "our simulator bound through --device qempman says so once"
