#!/usr/bin/env bash
# Runs a command inside a private, headless GUI environment and returns the command's exit code:
#   scripts/with-test-env.sh BUILD_DIR -- CMD [ARGS...]
# The environment is an Xvfb on a free display with openbox as window manager, and a 32-bit Wine prefix
# in BUILD_DIR/wine/prefix (made on first use, then reused). Everything started here is stopped again
# on exit, also after a failure or Ctrl-C. Several instances with different BUILD_DIRs can run at once.
#
# Environment read:  KV_SCREEN (default 1920x1080x24), WINEDEBUG (default -all,err+module,err+winediag),
#                    WINEDLLOVERRIDES (default "mscoree,mshtml=").
# Environment given to CMD: DISPLAY, WINEPREFIX, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES, KV_ENV_DIR,
#                    KV_SCREEN, XDG_* folders inside BUILD_DIR/wine so nothing is written to $HOME, and
#                    the process ids of the X server and of the Wine server, KV_XVFB_PID and
#                    KV_WINESERVER_PID (the benchmark reads their CPU time from /proc).
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR -- CMD [ARGS...]" >&2
  exit 64
}
[ $# -ge 3 ] && [ "$2" = "--" ] || usage
mkdir -p "$1"
build_dir=$(cd "$1" && pwd)
shift 2

env_dir="$build_dir/wine"
run_dir="$env_dir/run.$$"
mkdir -p "$env_dir" "$run_dir"

export KV_ENV_DIR="$env_dir"
export KV_SCREEN="${KV_SCREEN:-1920x1080x24}"
source "$(dirname "$0")/common.sh"
kv_wine_env "$env_dir/prefix"
export XDG_CACHE_HOME="$env_dir/xdg/cache"
export XDG_CONFIG_HOME="$env_dir/xdg/config"
export XDG_DATA_HOME="$env_dir/xdg/data"
export XDG_STATE_HOME="$env_dir/xdg/state"
export XDG_RUNTIME_DIR="$run_dir/xdg-runtime"
mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

log() { echo "with-test-env: $*" >&2; }

xvfb_pid=""
openbox_pid=""
server_started=0
cmd_pid=""

cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$cmd_pid" ] && kill -0 "$cmd_pid" 2>/dev/null; then
    kill -TERM "$cmd_pid" 2>/dev/null || true
    wait "$cmd_pid" 2>/dev/null || true
  fi
  if [ "$server_started" -eq 1 ]; then
    # Kills every Wine process of this prefix, so no test program outlives the run.
    timeout 20 wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
  fi
  for pid in $openbox_pid $xvfb_pid; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in $openbox_pid $xvfb_pid; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$run_dir"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# --- X server on a free display ------------------------------------------------------------------
# -displayfd makes Xvfb pick an unused display number and write it to the given fd once it accepts
# connections; the fifo gives us that moment without polling the socket.
display_fifo="$run_dir/displayfd"
mkfifo "$display_fifo"
Xvfb -displayfd 3 -screen 0 "$KV_SCREEN" -nolisten tcp -noreset 3>"$display_fifo" \
  >"$run_dir/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
display_num=""
exec 4<"$display_fifo"
if ! read -r -t 15 display_num <&4 || [ -z "$display_num" ]; then
  exec 4<&-
  log "Xvfb did not start:"; cat "$run_dir/xvfb.log" >&2
  exit 70
fi
exec 4<&-
export DISPLAY=":$display_num"
export KV_XVFB_PID=$xvfb_pid

# --- window manager --------------------------------------------------------------------------------
# openbox makes top-level windows real managed X windows, keeps hiding fast and gives keyboard focus to
# newly activated windows. The config has no key bindings, so every key reaches the Wine window.
ob_conf="$run_dir/openbox-rc.xml"
cat >"$ob_conf" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
    <focusLast>yes</focusLast>
    <raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>no</center></placement>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <!-- Undecorated windows (the borderless frame) get no 1-pixel border either, so the X window sits
       exactly where Win32 put it. -->
  <theme><keepBorder>no</keepBorder></theme>
  <keyboard></keyboard>
  <applications>
    <!-- ImageMagick's display shows test patterns: no frame, exactly where asked. -->
    <application class="Display*"><decor>no</decor></application>
  </applications>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
</openbox_config>
XML
openbox --sm-disable --config-file "$ob_conf" >"$run_dir/openbox.log" 2>&1 </dev/null &
openbox_pid=$!
# openbox owns the WM_S0 selection once it manages the screen; wait for it so the first window is
# managed from the start.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  if ! kill -0 "$openbox_pid" 2>/dev/null; then log "openbox died:"; cat "$run_dir/openbox.log" >&2; exit 70; fi
  sleep 0.05
done
xset r off

# --- Wine prefix, made once per build tree ---------------------------------------------------------
# Cleanup stops the server should wineboot leave one running after a failure.
server_started=1
kv_make_prefix "$run_dir/wineboot.log" || exit 70

# Start the server and its services now: a service started later by the first test would inherit that
# test's output pipe and keep ctest waiting.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

# The Wine server of this prefix works in a folder named after the prefix's device and inode
# (".../server-DEV-INODE", in hexadecimal); of the Wine servers it is the one working there.
server_dir_name="server-$(printf '%x-%x' $(stat -L -c '%d %i' "$WINEPREFIX"))"
KV_WINESERVER_PID=""
for proc in /proc/[0-9]*; do
  case "$(cat "$proc/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
  [ "$(basename "$(readlink "$proc/cwd" 2>/dev/null)")" = "$server_dir_name" ] || continue
  KV_WINESERVER_PID=${proc#/proc/}
done
export KV_WINESERVER_PID

# --- the command -----------------------------------------------------------------------------------
# Run in the background so that INT/TERM/HUP to this script run cleanup at once (which stops CMD)
# instead of waiting for CMD to finish; stdin is passed on explicitly.
set +e
"$@" <&0 &
cmd_pid=$!
wait "$cmd_pid"
rc=$?
# wait returns early (>128) when a trapped signal arrives; the trap then exits through cleanup.
cmd_pid=""
set -e
exit "$rc"
