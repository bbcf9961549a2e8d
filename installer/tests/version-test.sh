#!/usr/bin/env bash
# Every file the setup and the MSI ship, and the setup itself, carries a
# version resource as Windows reads it: the product version, but Kelvane.dll,
# which keeps its own (1.5.0.1).
# Usage: version-test.sh <version_resource.exe> <stage folder> <setup.exe> <product version>
set -euo pipefail
reader=$1 stage=$2 setup=$3 version=$4
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

cases=(
  "Korvel.exe|$version|Korvel"
  "korvelctl.exe|$version|Korvel"
  "QEMPCN.exe|$version|Korvel"
  "QEMPMan.dll|$version|Korvel simulated keyboard"
  "Uninstall.exe|$version|Korvel"
  "Korvel-Remove.exe|$version|Korvel"
  "Kelvane.dll|1.5.0.1|Kelvane"
)
files=()
for version_case in "${cases[@]}"; do files+=("$stage/${version_case%%|*}"); done
files+=("$setup")
code=0
output=$("$scripts/wine-run" "$reader" "${files[@]}" | tr -d '\r' | tr '\\' '/') || code=$?
echo "$output"
[[ $code == 0 ]] || fail "a file has no version resource (exit $code)"
for version_case in "${cases[@]}" "$(basename "$setup")|$version|Korvel"; do
  IFS='|' read -r name expected product <<<"$version_case"
  grep -qxF "$name $expected $product" <<<"$(sed -E 's|^.*/||' <<<"$output")" \
    || fail "$name does not carry version $expected of $product"
  echo "ok: $name $expected ($product)"
done
