#!/usr/bin/env bash
# The signing step with a throwaway self-signed certificate: every shipped
# file, the setup and the MSI packages are signed and verify, and the
# password shows in no output. Without a certificate the files stay as they
# are and the step says so; a wrong password fails it.
# Usage: signing-test.sh <file>...
set -euo pipefail
sign=$(dirname "$0")/../sign.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

password="throwaway-$RANDOM-$RANDOM"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Korvel test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout "pass:$password" -out "$work/sign.pfx"

copies=()
for file in "$@"; do
  cp "$file" "$work/"
  copies+=("$work/$(basename "$file")")
done

output=$(KORVEL_SIGN_PFX='' bash "$sign" "${copies[@]}" 2>&1)
grep -q "KORVEL_SIGN_PFX is not set; unsigned:" <<<"$output" || fail "the unsigned build does not say so: $output"
for file in "$@"; do
  cmp -s "$file" "$work/$(basename "$file")" || fail "without a certificate $(basename "$file") changed"
done
echo "ok: without a certificate the files stay unsigned and the step says so"

code=0
output=$(KORVEL_SIGN_PFX=$work/sign.pfx KORVEL_SIGN_PASSWORD=wrong-$password bash "$sign" "${copies[0]}" 2>&1) || code=$?
[[ $code != 0 ]] || fail "a wrong password signed: $output"
! grep -qF "$password" <<<"$output" || fail "the output shows the password"
cmp -s "$1" "${copies[0]}" || fail "a failed signing changed $(basename "$1")"
echo "ok: a wrong password fails the step and leaves the file"

output=$(KORVEL_SIGN_PFX=$work/sign.pfx KORVEL_SIGN_PASSWORD=$password bash "$sign" "${copies[@]}" 2>&1) \
  || fail "signing failed: $output"
! grep -qF "$password" <<<"$output" || fail "the output shows the password"
for copy in "${copies[@]}"; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$copy" >"$work/verify.log" 2>&1 \
    || fail "$(basename "$copy") does not verify: $(tail -n 5 "$work/verify.log")"
  grep -q "Signer's certificate:" "$work/verify.log" && grep -q "Korvel test signing" "$work/verify.log" \
    || fail "$(basename "$copy") is not signed by the test certificate"
  echo "ok: $(basename "$copy") signed and verified"
done
