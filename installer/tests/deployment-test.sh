# shellcheck shell=bash
# The setup as a deployment tool runs it: unattended, judged by its exit code
# and the uninstall entry's version. Sourced by install-test.sh, whose prefix,
# helpers and variables it uses; it starts and ends with nothing installed.
#  - Bad arguments fail with their exit code and a line in the log, and
#    install nothing.
#  - A quoted "/D=<folder with spaces>" (PowerShell, Ansible) installs there,
#    and an upgrade without /D finds that folder, the simulator and the files
#    for developers installed.
#  - A downgrade is refused unless /ALLOWDOWNGRADE is given.
#  - A program file in use fails the upgrade with the file's name in the log
#    and leaves the installed version whole and registered.
#  - /NOSIMULATOR and /NODEVELOPER remove their parts; a /D= elsewhere moves
#    the suite.

installer_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
newer_version=$(awk -F. -v OFS=. '{ $3 += 1; print }' <<<"$version")

# A setup of the next version from the same programs, as an upgrade would be.
newer_stage=$work/newer-stage
cp -r "$stage" "$newer_stage"
makensis -V1 -DVERSION="$newer_version" -DARCH="$arch" -DOUTFILE="$newer_stage/Korvel-Remove.exe" \
  "$installer_source/Uninstall.nsi" >/dev/null
newer_setup=$work/Korvel-Setup-$newer_version-$arch.exe
makensis -V1 -DVERSION="$newer_version" -DARCH="$arch" -DSTAGE="$newer_stage" -DOUTFILE="$newer_setup" \
  "$installer_source/Korvel.nsi" >/dev/null

default_log="$drive_c/ProgramData/Korvel/Setup.log"
log_text() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'; }
installed_version() {
  wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' |
    sed -nE 's/.*DisplayVersion[[:space:]]+REG_SZ[[:space:]]+//p'
}
# Runs a setup, expecting its exit code; the code is in $code after.
run_setup() {  # run_setup <expected exit code> <setup> [args...]
  local expected=$1
  shift
  code=0
  wine "$@" || code=$?
  [[ $code == "$expected" ]] || fail "$(basename "$1") ${*:2} exited $code, not $expected; log: $(log_text "$default_log" | tail -n 3)"
}
# The files of a folder with their checksums, to show that nothing changed.
folder_sums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }

# ---- Bad arguments -------------------------------------------------------------

bad_argument_cases=(
  "10|Unknown or incomplete argument /SIMULATER|/SIMULATER"
  "10|Unknown or incomplete argument /s|/s"
  "10|Unknown or incomplete argument /LOG=|/LOG="
  "11|names the drive Q:\\, which is not there|/D=Q:\\Korvel"
  "11|is not a full path|/D=Korvel"
  "11|is not a full path|/D=\\\\server\\share\\Korvel"
)
for bad_case in "${bad_argument_cases[@]}"; do
  IFS='|' read -r expected message argument <<<"$bad_case"
  rm -f "$default_log"
  run_setup "$expected" "$setup" /S "$argument"
  log_text "$default_log" | grep -qF "$message" || fail "$argument: the log lacks \"$message\": $(log_text "$default_log")"
  [[ ! -e $install_dir && -z $(installed_version) ]] || fail "$argument installed something"
  pass "$argument fails with exit $expected and says so in the log"
done
run_setup 10 "$setup" /S '/LOG=C:\no such folder\setup.log'
pass "a /LOG= file that cannot be written fails with exit 10"

# ---- A quoted /D=, remembered by the upgrade --------------------------------------

# Wine quotes an argument with a space on the command line, as PowerShell and
# Ansible do: "/D=C:\POS Till\Korvel".
pos_folder='C:\POS Till\Korvel'
pos_dir="$drive_c/POS Till/Korvel"
own_log='C:\setup log.txt'
run_setup 0 "$setup" /S "/D=$pos_folder" /SIMULATOR /DEVELOPER "/LOG=$own_log"
[[ -f $pos_dir/Korvel.exe && -f $pos_dir/Simulator/QEMPMan.dll && -f $pos_dir/Developer/include/Kelvane.h ]] \
  || fail "the quoted /D= did not install into $pos_folder"
[[ ! -e $install_dir ]] || fail "the quoted /D= also installed into $program_files"
log_text "$drive_c/setup log.txt" | grep -qF "Installed Korvel $version ($arch) in $pos_folder." \
  || fail "/LOG= did not get the install's line"
pass "a quoted /D= with spaces installs there, logged in the /LOG= file"

# As the setups before this one left it: the simulator's folder, no value
# that remembers it.
wine reg delete "$uninstall_key" /v KorvelSimulator /f >/dev/null
run_setup 0 "$newer_setup" /S
[[ $(installed_version) == "$newer_version" ]] || fail "the upgrade registered $(installed_version)"
[[ ! -e $install_dir ]] || fail "the upgrade without /D installed into $program_files, beside $pos_folder"
cmp -s "$newer_stage/Korvel-Remove.exe" "$pos_dir/Korvel-Remove.exe" || fail "the upgrade did not replace the remover in $pos_folder"
[[ -f $pos_dir/Simulator/Korvel.exe && -f $start_menu/$simulated_shortcut ]] || fail "the upgrade dropped the installed simulator"
for file in "${developer_files[@]}"; do
  [[ -f $pos_dir/Developer/$file ]] || fail "the upgrade dropped the installed $file"
done
pass "an upgrade without /D goes to the installed folder and keeps the simulator and the files for developers"

# ---- A downgrade ---------------------------------------------------------------

before=$(folder_sums "$pos_dir")
run_setup 12 "$setup" /S
log_text "$default_log" | grep -qF "Korvel $newer_version is installed, which is newer than $version" || fail "the refused downgrade is not in the log"
[[ $(installed_version) == "$newer_version" && $(folder_sums "$pos_dir") == "$before" ]] || fail "the refused downgrade changed the install"
pass "a downgrade is refused with exit 12, nothing changed"

# ---- A program file in use ---------------------------------------------------------

# A running program holds its file, as QEMPCN does in every logon session;
# Korvel (waiting at its missing-library message) is one that takes no port.
show_window '^"Korvel"$' "$pos_dir/Korvel.exe"
run_setup 13 "$setup" /S /ALLOWDOWNGRADE
log_text "$default_log" | grep -qF "$pos_folder\\Korvel.exe is in use" || fail "the log does not name the file in use: $(log_text "$default_log" | tail -n 3)"
[[ $(installed_version) == "$newer_version" && $(folder_sums "$pos_dir") == "$before" ]] \
  || fail "the failed upgrade left a changed install (entry $(installed_version))"
wine "$pos_dir/korvelctl.exe" new 18 -o 'C:\check.qkbd' >/dev/null || fail "the installed korvelctl does not run after the failed upgrade"
pass "a file in use fails the upgrade with exit 13 and its name in the log; the installed version stays whole"
stop_own_programs

# ---- Asked to drop the simulator, into another folder -----------------------------------

moved_folder='C:\POS\Korvel'
moved_dir="$drive_c/POS/Korvel"
run_setup 0 "$setup" /S /ALLOWDOWNGRADE /NOSIMULATOR /NODEVELOPER "/D=$moved_folder"
[[ $(installed_version) == "$version" ]] || fail "/ALLOWDOWNGRADE registered $(installed_version)"
[[ -f $moved_dir/Korvel.exe && ! -e $moved_dir/Simulator && ! -e $moved_dir/Developer ]] \
  || fail "/NOSIMULATOR /NODEVELOPER with /D= did not install into $moved_folder without those parts"
[[ ! -e $pos_dir ]] || fail "the move left in $pos_folder: $(ls -R "$pos_dir")"
[[ ! -e $start_menu/$simulated_shortcut ]] || fail "/NOSIMULATOR left the simulated shortcut"
pass "/ALLOWDOWNGRADE /NOSIMULATOR /NODEVELOPER /D= elsewhere: the suite moves, the simulator and the files for developers go"

run_setup 0 "$setup" /S
[[ ! -e $moved_dir/Simulator && ! -e $moved_dir/Developer ]] || fail "a plain upgrade brought back a removed part"
pass "a plain upgrade keeps the simulator and the files for developers removed"

code=0
wine "$moved_dir/Uninstall.exe" /S /X || code=$?
[[ $code == 10 && -f $moved_dir/Korvel.exe && -n $(installed_version) ]] || fail "Uninstall.exe /S /X exited $code"
pass "the uninstaller refuses an unknown switch with exit 10 and removes nothing"
uninstall "$moved_dir"
[[ ! -e $moved_dir ]] || fail "the uninstall left $moved_folder"
pass "Uninstall.exe /S has removed everything when it returns"
