#!/usr/bin/env bash
# korvelctl.exe as a process under Wine: --version, help per command, and
# "-" as standard input and output byte for byte (no CR LF made of LF, no
# end at a Ctrl-Z), both for an image and for its text form.
# Usage: windows-streams-test.sh <bin folder>
set -uo pipefail

source "$(dirname "$0")/wine-process-test.sh" "$1"
run() { "$scripts/wine-run" "$bin/korvelctl.exe" "$@"; }

version=$(run --version) || fail "--version exit $?"
[[ $version =~ ^korvelctl\ [0-9].*build\ .*Windows\ x(64|86)\) ]] || fail "--version printed: $version"
run apply --help >"$work/help" || fail "apply --help exit $?"
grep -q '^examples:' "$work/help" || fail "apply --help has no examples"
pass "--version and apply --help, exit 0"

till=$(windows_path "$work/till.qkbd")
run new 18 -o "$till" || fail "new"
# CR LF and a Ctrl-Z in a key record, which check does not look at: a
# text-mode standard input would shorten the image and make it refused.
cp "$work/till.qkbd" "$work/odd.qkbd"
printf '\r\n\x1a' | dd of="$work/odd.qkbd" bs=1 seek=100 conv=notrunc status=none
run check - <"$work/odd.qkbd" >"$work/check" || fail "check - exit $?"
[[ $(tr -d '\r' <"$work/check") == ok ]] || fail "check - printed: $(cat "$work/check")"
run export "$till" -o - >"$work/till.json" || fail "export -o - exit $?"
! grep -q $'\r' "$work/till.json" || fail "export -o - wrote CR LF"
run import - -o "$(windows_path "$work/back.qkbd")" <"$work/till.json" || fail "import - exit $?"
cmp -s "$work/till.qkbd" "$work/back.qkbd" || fail "import - did not give the exported image back"
run legends "$till" -o - --format svg >"$work/till.svg" || fail "legends -o - exit $?"
tail -c 7 "$work/till.svg" | grep -q '</svg>' || fail "legends -o - gave no whole SVG"
pass "- as standard input and output, byte for byte"
