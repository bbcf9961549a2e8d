#!/usr/bin/env bash
# The MSI package under Wine's msiexec, in a prefix of its own, as Group
# Policy or SCCM would run it:
#  - /i /qn installs the programs, the shortcut and one uninstall entry with
#    the version, and no QEMPMan.dll: the simulator is a feature left out, as
#    are the files for developers;
#  - an upgrade to the next version (a major upgrade) with
#    ADDLOCAL=Main,Simulator,Developer keeps the programs, leaves one entry, of
#    the new version, and adds the simulator and Kelvane's header and import
#    libraries; REMOVE=Simulator takes the simulator away, keeps the rest;
#  - an upgrade without ADDLOCAL is to keep the features as installed: the
#    package asks Windows Installer to migrate them (Wine 8's msiexec does
#    not, so the table is what is checked); REMOVE=Developer takes the files
#    for developers away;
#  - /x /qn removes everything it installed.
# Usage: msi-test.sh Korvel-<version>-<arch>.msi <x64|x86> <stage folder>
set -euo pipefail

msi=$(realpath "$1")
arch=$2
stage=$(realpath "$3")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
source "$(dirname "$0")/wine-prefix.sh"

# Windows Installer puts a per-machine package's shortcuts into the Start
# menu of all users; Wine 8's msiexec puts them into the installing user's.
start_menu="$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Korvel"
version=$(basename "$msi" | sed -E "s/^Korvel-([0-9.]+)-$arch\\.msi\$/\\1/")
# The next version's package of the same files, as an upgrade would be.
installer_source=$(cd "$(dirname "$0")/.." && pwd)
newer_version=$(awk -F. -v OFS=. '{ $3 += 1; print }' <<<"$version")
newer_msi=$work/Korvel-$newer_version-$arch.msi
(cd "$stage" && wixl -a "$arch" -D Version="$newer_version" -D Arch="$arch" -D Stage=. -o "$newer_msi" "$installer_source/Korvel.wxs")
developer_files=(include/Kelvane.h lib/Kelvane.lib lib/libKelvane.dll.a)

msiexec() {
  local code=0
  wine msiexec "$@" || code=$?
  [[ $code == 0 ]] || fail "msiexec $* exited $code"
}
# The versions of the uninstall entries named "Korvel (<arch>)".
entry_versions() {
  wine reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' |
    awk -v name="Korvel ($arch)" '/^HKEY/ { shown = ""; version = "" }
      $1 == "DisplayName" { sub(/^[^R]*REG_SZ[ \t]+/, ""); shown = $0 }
      $1 == "DisplayVersion" { version = $3 }
      shown == name && version != "" { print version; shown = "" }' | tr '\n' ' '
}
windows_msi=$(sed 's|/|\\|g' <<<"Z:$msi")
windows_newer=$(sed 's|/|\\|g' <<<"Z:$newer_msi")

msiexec /i "$windows_msi" /qn
for program in Korvel.exe QEMPCN.exe Kelvane.dll korvelctl.exe korvelctl.txt; do
  cmp -s "$stage/$program" "$install_dir/$program" || fail "$program is not the $arch build's in $program_files\\Korvel"
done
[[ -z $(find "$install_dir" -iname QEMPMan.dll) ]] || fail "the plain install put a QEMPMan.dll in"
[[ ! -e $install_dir/Developer ]] || fail "the plain install made the Developer folder"
[[ -f $start_menu/Korvel.lnk && ! -e $start_menu/"Korvel (simulated keyboard).lnk" ]] || fail "the Start menu holds: $(ls "$start_menu" 2>&1)"
[[ $(entry_versions) == "$version " ]] || fail "uninstall entries of versions: $(entry_versions)"
pass "msiexec /i /qn: the programs, the shortcut, the entry of $version, no QEMPMan.dll"

msiexec /i "$windows_newer" /qn ADDLOCAL=Main,Simulator,Developer
[[ $(entry_versions) == "$newer_version " ]] || fail "after the upgrade the entries are of versions: $(entry_versions)"
for program in Korvel.exe QEMPCN.exe Kelvane.dll korvelctl.exe; do
  cmp -s "$stage/$program" "$install_dir/$program" || fail "the upgrade lost $program"
done
for program in Korvel.exe korvelctl.exe QEMPMan.dll; do
  cmp -s "$stage/$program" "$install_dir/Simulator/$program" || fail "the Simulator feature lacks $program"
done
for file in "${developer_files[@]}"; do
  cmp -s "$stage/$(basename "$file")" "$install_dir/Developer/$file" || fail "the Developer feature lacks $file"
done
[[ -f $start_menu/Korvel.lnk && -f $start_menu/"Korvel (simulated keyboard).lnk" ]] || fail "after the upgrade the Start menu holds: $(ls "$start_menu" 2>&1)"
pass "a major upgrade to $newer_version with ADDLOCAL=Main,Simulator,Developer: the programs kept, one entry, the simulator and the files for developers added"

msiexec /i "$windows_newer" /qn REMOVE=Simulator
[[ ! -e $install_dir/Simulator && ! -e $start_menu/"Korvel (simulated keyboard).lnk" ]] || fail "REMOVE=Simulator left the simulator"
[[ -f $install_dir/Korvel.exe && -f $install_dir/Developer/include/Kelvane.h ]] || fail "REMOVE=Simulator removed more than the simulator"
pass "REMOVE=Simulator removes the simulator only"

# The Upgrade row that finds the versions before: msidbUpgradeAttributesMigrateFeatures (1).
upgrade_attributes=$(msiinfo export "$newer_msi" Upgrade | tr -d '\r' | awk -F'\t' '$7 == "WIX_UPGRADE_DETECTED" { print $5 }')
[[ -n $upgrade_attributes ]] && (( (upgrade_attributes & 1) == 1 )) \
  || fail "the upgrade of older versions does not migrate the features (attributes '$upgrade_attributes')"
pass "an upgrade takes the simulator and the files for developers over as installed (MigrateFeatures)"

msiexec /i "$windows_newer" /qn REMOVE=Developer
[[ ! -e $install_dir/Developer && -f $install_dir/Korvel.exe ]] || fail "REMOVE=Developer left: $(ls -R "$install_dir")"
pass "REMOVE=Developer removes the files for developers only"

msiexec /x "$windows_newer" /qn
[[ ! -e $install_dir && ! -e $start_menu && -z $(entry_versions) ]] || fail "msiexec /x left: $(ls -R "$install_dir" "$start_menu" 2>&1) entries $(entry_versions)"
pass "msiexec /x /qn removes the programs, the shortcuts and the entry"
