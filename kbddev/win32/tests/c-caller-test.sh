#!/usr/bin/env bash
# Kelvane as a C client meets it: KelvaneCCaller.c compiled against Kelvane.h
# alone (strict C99, every warning an error), linked once against each import
# library given, and run under Wine beside the DLL. A header that names a call,
# its decoration or its convention otherwise than the DLL exports fails the
# link or the run; a result other than the header promises fails the run.
# Usage: c-caller-test.sh <cc> <folder of Kelvane.h> <Kelvane.dll> <scratch folder> <import library>...
set -euo pipefail

cc=$1 include=$2 dll=$3 scratch=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../scripts/wine-run

rm -rf "$scratch"
mkdir -p "$scratch"
cp "$dll" "$scratch/"
failed=0
for library in "$@"; do
  program=$scratch/caller-$(basename "$library" | tr . -).exe
  echo "--- linked against $(basename "$library")"
  if ! "$cc" -std=c99 -pedantic -Wall -Wextra -Wstrict-prototypes -Werror -I"$include" \
      -o "$program" "$here/KelvaneCCaller.c" "$library"; then
    echo "FAILED: the C caller does not build against $(basename "$library")"
    failed=1
    continue
  fi
  if ! "$wine_run" "$program"; then
    echo "FAILED: the C caller linked against $(basename "$library") broke the header's promises"
    failed=1
  fi
done
exit $failed
