# Sourced by the shell tests of Wine programs: their failure line, polling,
# the Wine processes of the test's own prefix (WINEPREFIX), and a Wine
# session of the test's own.
source "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh"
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
# A session of the test's own: a scratch folder $work with the prefix in it
# and a virtual display even where the caller has one (tests tell programs by
# their windows, and another test's on a shared display look the same), all
# gone when the test ends. A test that defines stop_own_programs has it run
# first, for what it started itself.
start_own_wine_session() {
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix
  trap end_own_wine_session EXIT
  unset DISPLAY
  start_virtual_display
}
end_own_wine_session() {
  if declare -F stop_own_programs >/dev/null; then stop_own_programs; fi
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
}
