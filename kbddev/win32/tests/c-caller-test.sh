#!/usr/bin/env bash
# Kelvane as a C client meets it: KelvaneCCaller.c compiled against Kelvane.h
# alone (strict C99, every warning an error) and run under Wine beside the
# DLL, linked
#   - by MinGW against libKelvane.dll.a, and against Kelvane.lib;
#   - as Microsoft's tools would: objects of clang for the MSVC target, linked
#     by lld-link (which, like Microsoft's linker, insists on safe exception
#     handlers on x86) against Kelvane.lib, without a C runtime.
# A header that names a call, its decoration or its convention otherwise than
# the DLL exports fails a link or a run; a result other than the header
# promises fails the run.
# Usage: c-caller-test.sh <i686|x86_64> <MinGW cc> <folder of Kelvane.h> <Kelvane.dll> <scratch folder>
#          <libKelvane.dll.a> <Kelvane.lib>
set -euo pipefail

arch=$1 cc=$2 include=$3 dll=$4 scratch=$5 mingw_library=$6 msvc_library=$7
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../scripts/wine-run
source=$here/KelvaneCCaller.c
warnings=(-std=c99 -pedantic -Wall -Wextra -Wstrict-prototypes -Werror)

rm -rf "$scratch"
mkdir -p "$scratch"
cp "$dll" "$scratch/"
failed=0

# run <what> <program>: runs the program built, if it was.
run() {
  local what=$1 program=$2 status=0
  if [[ ! -f $program ]]; then
    echo "FAILED: the C caller does not build $what"
    failed=1
    return
  fi
  "$wine_run" "$program" || status=$?
  if ((status != 0)); then
    echo "FAILED: the C caller $what broke the header's promises (exit code $status)"
    failed=1
  else
    echo "ok: the C caller $what"
  fi
}

for library in "$mingw_library" "$msvc_library"; do
  program=$scratch/mingw-$(basename "$library" | tr . -).exe
  "$cc" "${warnings[@]}" -I"$include" -o "$program" "$source" "$library" || true
  run "by MinGW against $(basename "$library")" "$program"
done

program=$scratch/msvc-abi.exe
clang --target="$arch"-pc-windows-msvc -ffreestanding "${warnings[@]}" -DKELVANE_CALLER_WITHOUT_CRT \
  -I"$include" -c -o "$scratch/msvc-abi.obj" "$source" &&
  lld-link /nologo /subsystem:console /nodefaultlib /entry:KelvaneCallerEntry /out:"$program" \
    "$scratch/msvc-abi.obj" "$msvc_library" || true
run "with Microsoft's ABI against $(basename "$msvc_library")" "$program"
exit $failed
