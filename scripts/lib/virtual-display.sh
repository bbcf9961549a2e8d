# Sourced by scripts that need an X display: without DISPLAY, starts Xvfb on a
# free display number, exports DISPLAY (and XENVIRONMENT, the display's X
# resources) and sets virtual_display_pid.
virtual_display_pid=""
start_virtual_display() {
  [[ -z ${DISPLAY:-} ]] || return 0
  local fifo display_number
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  virtual_display_pid=$!
  read -r display_number <"$fifo"; rm -f "$fifo"
  [[ -n $display_number ]] || { echo "virtual display: Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$display_number
  XENVIRONMENT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/virtual-display.Xresources
  export XENVIRONMENT
  # Wine's windows fail at once without a display that answers: wait for it.
  local tries
  for tries in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "virtual display $DISPLAY does not answer" >&2
  return 1
}
stop_virtual_display() {
  [[ -z $virtual_display_pid ]] || kill "$virtual_display_pid" 2>/dev/null || true
}
