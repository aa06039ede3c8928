# Sourced by every end-to-end script (tests/e2e/<name>-e2e): the real Dorvik.exe under Wine and
# Xvfb in the host namespace of a private test network, simulated devices on the other side of
# the bridge. A script starts with
#     . "$(dirname "$0")/e2e-lib.sh" NAME "$@"     # its arguments: DEVSIM DORVIK_EXE REMOTE_EXE
# and then has:
#   $OUT, $APP        its output folder ($DORVIK_BUILD/e2e/NAME) and the program's folder in it
#   lab_up N, lab_addrs, lab_silent, lab_sim   the test network (scripts/netns-lab.sh); lab_sim
#                     takes --log "$OUT/simN.log" to keep the simulator's request log
#   e2e_display       starts Xvfb inside the namespace (after lab_up)
#   start_dorvik [VAR=value...]    starts Dorvik.exe in $APP (sets DORVIK_PID), with the given
#                     environment (e.g. DORVIK_TIME_SCALE=0.05)
#   remote ARGS       runs tests/e2e/dorvik_remote.cpp's commands against it
#   shot FILE.png     a screenshot of the display into $OUT and $DORVIK_BUILD/screenshots
#   check NAME CMD... counts and prints one check (a failed one also prints the program's
#                     state and takes a screenshot); e2e_finish prints the summary and returns
#   wait_for SECONDS CMD..., wait_exit PID SECONDS, in_ns CMD...
#   settings_text FILE, settings_sections FILE   the settings file as text, its sections
# Each script has its own Wine prefix (a copy of the build's), display and namespaces, so
# scripts may run at the same time.
set -u
E2E_NAME=$1
DEVSIM=$2
EXE=$3
REMOTE=$4
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_SCRIPTS="$E2E_HERE/../../scripts"
. "$E2E_SCRIPTS/wine-env"
. "$E2E_SCRIPTS/netns-lab.sh"

OUT="$DORVIK_BUILD/e2e/$E2E_NAME"
APP="$OUT/app"
SHOTS="$DORVIK_BUILD/screenshots"
rm -rf "$OUT"
mkdir -p "$APP" "$SHOTS"
cp "$EXE" "$APP/Dorvik.exe"
cp "$REMOTE" "$APP/dorvik_remote.exe"

# Its own prefix, so that its wineserver (which owns the sockets) lives in the namespace.
MAIN_PREFIX=$WINEPREFIX
export WINEPREFIX="$DORVIK_BUILD/wineprefix-e2e-$E2E_NAME"
if [ ! -f "$WINEPREFIX/.e2e-ready" ]; then
  (
    flock 9
    WINEPREFIX=$MAIN_PREFIX wine_prefix_ready
    WINEPREFIX=$MAIN_PREFIX wineserver -w
  ) 9>"$DORVIK_BUILD/wineprefix.lock"
  wine_prefix_copy "$MAIN_PREFIX" "$WINEPREFIX"
  touch "$WINEPREFIX/.e2e-ready"
fi

PASSED=0
FAILED=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    PASSED=$((PASSED + 1))
    echo "ok     $name"
  else
    FAILED=$((FAILED + 1))
    echo "FAILED $name"
    e2e_state "failed-$FAILED"
  fi
}

# What the program looked like when a check failed: whether it still runs and answers, its
# shown boxes, the remote's last complaints and a screenshot, so that a failure on another
# machine can be understood from the test's output alone.
e2e_state() {
  [ -n "${DORVIK_PID:-}" ] && [ -n "$DISPLAY_NO" ] || return 0
  if kill -0 "$DORVIK_PID" 2>/dev/null; then
    echo "       the program runs; answers messages: $(remote ping >/dev/null 2>&1 && echo yes || echo no)"
    echo "       its boxes: $(remote popups 2>/dev/null | tr '\n' '|')"
    echo "       its rows: $(remote rows 2>/dev/null | tr '\n' ' ')"
  else
    echo "       the program has ended"
  fi
  # Wine's errors about the program (a thread that died, a stack overflow...).
  [ -s "$OUT/dorvik.log" ] && tail -n 8 "$OUT/dorvik.log" | sed 's/^/       wine: /'
  # Wine servers of this prefix (each runs in its server folder, named by the prefix's inode).
  local p cwd servers= s n
  while read -r p cwd; do
    servers="$servers $p (running for $(ps -o etimes= -p "$p" | tr -d " ") s in $cwd)"
  done < <(e2e_server_cwd)
  echo "       Wine servers of its prefix:${servers:- none}"
  for s in "$OUT"/wineserver-*.status; do
    [ -f "$s" ] || continue
    n=${s##*/wineserver-}
    echo "       Wine server ${n%.status} of this script: ended, $(cat "$s")"
  done
  [ -n "$E2E_SERVER_JOB" ] && kill -0 "$E2E_SERVER_JOB" 2>/dev/null && echo "       Wine server $E2E_SERVERS of this script: runs"
  [ -f "$APP/debugdmp.dmp" ] && echo "       it has written a crash dump: $APP/debugdmp.dmp"
  [ -s "$OUT/remote.log" ] && tail -n 5 "$OUT/remote.log" | sed 's/^/       remote: /'
  shot "$1.png"
  echo "       screenshot $OUT/$1.png"
}

XVFB_PID=
DISPLAY_NO=
e2e_stop_all() {
  [ -n "${LAB_HOST:-}" ] && ip netns exec "$LAB_HOST" env WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null
  [ -n "${LAB_HOST:-}" ] && ip netns exec "$LAB_HOST" env WINEPREFIX="$WINEPREFIX" wineserver -w 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}
LAB_HOOK_DOWN=e2e_stop_all

# A display of its own, inside the namespace; Xvfb picks a free number itself.
e2e_display() {
  lab_display "$OUT/xvfb.log" || return 1
  e2e_server
  in_ns wineboot -i >/dev/null 2>&1
}

in_ns() { ip netns exec "$LAB_HOST" env DISPLAY=":$DISPLAY_NO" WINEPREFIX="$WINEPREFIX" "$@"; }
# Its exit status is the remote's own.
remote() { (set -o pipefail; cd "$APP" && in_ns wine ./dorvik_remote.exe "$@" 2>>"$OUT/remote.log" | tr -d '\r'); }
# rows_past ID IP...: true once the row of each address shows a status and it is no longer ID
# (the "working" text of the batch's workers). A batch whose box has closed may still have
# workers running: their rows are final only then.
rows_past() {
  local id=$1 ip got
  shift
  for ip in "$@"; do
    got=$(remote row "$ip") || return 1
    case "$got" in *" 0" | *" $id") return 1 ;; esac
  done
}
shot() {
  in_ns import -window root "$OUT/$1" 2>/dev/null
  cp "$OUT/$1" "$SHOTS/e2e-$E2E_NAME-$1" 2>/dev/null
}
# The prefix's Wine server is run by the script itself, so that how it ended is known: a
# server that dies takes the program's calls with it, and the program may still show its
# windows for a while. Each one's exit status and time go to $OUT/wineserver-N.status (2 is
# a server that found another one already serving the prefix).
E2E_SERVERS=0
E2E_SERVER_JOB=
e2e_server() {
  [ -n "$E2E_SERVER_JOB" ] && kill -0 "$E2E_SERVER_JOB" 2>/dev/null && return 0
  E2E_SERVERS=$((E2E_SERVERS + 1))
  local n=$E2E_SERVERS
  # Not on the script's output: whoever reads it would wait for the server too.
  (in_ns wineserver -f >"$OUT/wineserver-$n.log" 2>&1; echo "status $? at $(date +%T.%N)" >"$OUT/wineserver-$n.status") \
    </dev/null >/dev/null 2>&1 &
  E2E_SERVER_JOB=$!
  # Serving before the program starts, or the program's loader starts a server of its own.
  wait_for 10 e2e_server_listens
}
# The server directory of this prefix's running server (each runs in one named by the
# prefix's device and inode), if one runs.
e2e_server_cwd() {
  local dir p cwd
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for p in $(pgrep -f wineserver); do
    cwd=$(readlink "/proc/$p/cwd" 2>/dev/null)
    case "$cwd" in */"$dir"*) echo "$p $cwd" ;; esac
  done
}
e2e_server_listens() {
  local p cwd
  while read -r p cwd; do [ -S "$cwd/socket" ] && return 0; done < <(e2e_server_cwd)
  return 1
}
start_dorvik() {
  e2e_server
  (cd "$APP" && exec ip netns exec "$LAB_HOST" env DISPLAY=":$DISPLAY_NO" WINEPREFIX="$WINEPREFIX" "$@" \
     WINEDEBUG=-all,err+all wine ./Dorvik.exe >>"$OUT/dorvik.log" 2>&1) &
  DORVIK_PID=$!
}
wait_exit() {  # wait_exit PID SECONDS
  local t
  for ((t = 0; t < $2 * 10; t++)); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
wait_for() {  # wait_for SECONDS COMMAND...
  local s=$1 t
  shift
  for ((t = 0; t < s * 10; t++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
# English settings, so that every text is the English one.
e2e_english() { printf '[LANGUAGE]\r\nLANGUAGE=1033\r\n' > "$APP/Dorvik_Setting.ini"; }
# The settings file as text (the program writes UTF-16LE with a byte-order mark; a file of
# 8-bit text is shown as it is), without CRs.
settings_text() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = fffe ]; then
    tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8
  else
    cat "$1"
  fi | tr -d '\r'
}
# Its section names in order, on one line.
settings_sections() { settings_text "$1" | grep '^\[' | tr '\n' ' '; }

e2e_finish() {
  echo "       screenshots and files in $OUT"
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
