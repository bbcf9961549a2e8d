#!/usr/bin/env bash
# Signs the given files in place (Authenticode, osslsigncode) with the
# certificate the environment names: KORVEL_SIGN_PFX, the PKCS#12 file, and
# KORVEL_SIGN_PASSWORD, its password. The password goes to osslsigncode on its
# standard input, never on a command line or into the output. Without
# KORVEL_SIGN_PFX the files stay as they are and it says so.
# KORVEL_SIGN_TIMESTAMP_URL, when set, has the signatures time-stamped there.
# Usage: sign.sh <file>...
set -euo pipefail

if [[ -z ${KORVEL_SIGN_PFX:-} ]]; then
  echo "sign: KORVEL_SIGN_PFX is not set; unsigned:" "${@##*/}"
  exit 0
fi
[[ -r $KORVEL_SIGN_PFX ]] || { echo "sign: cannot read the certificate file KORVEL_SIGN_PFX=$KORVEL_SIGN_PFX" >&2; exit 1; }

timestamp=()
[[ -z ${KORVEL_SIGN_TIMESTAMP_URL:-} ]] || timestamp=(-ts "$KORVEL_SIGN_TIMESTAMP_URL")
for file in "$@"; do
  signed=$file.signing
  rm -f "$signed"
  # The tool's own messages may quote what it read; only its status counts.
  if ! printf '%s' "${KORVEL_SIGN_PASSWORD:-}" |
    osslsigncode sign -pkcs12 "$KORVEL_SIGN_PFX" -readpass - -h sha256 \
      -n "Korvel" "${timestamp[@]}" -in "$file" -out "$signed" >/dev/null 2>&1; then
    rm -f "$signed"
    echo "sign: signing $file failed (is KORVEL_SIGN_PASSWORD the certificate's password?)" >&2
    exit 1
  fi
  mv "$signed" "$file"
  echo "sign: signed $(basename "$file")"
done
