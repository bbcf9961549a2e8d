# Sourced by the shell tests of Wine programs: their failure line, polling,
# and the Wine processes of the test's own prefix (WINEPREFIX).
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {  # <seconds> <command...>
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
# Wine processes of this prefix whose command line matches: other tests, build
# trees and the other architecture run the same programs beside this one.
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1"); do
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == /usr/lib/wine/* ]] || continue
    grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}
