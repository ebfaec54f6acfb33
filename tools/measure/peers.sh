#!/bin/sh
# How light the game is beside two other falling-block games of the Linux desktop, in one
# run under one virtual X server: KDE's KBlocks (Qt) and LTris (SDL), each from Debian's
# packages (kblocks, ltris; not part of the game's set-up, install them by hand to compare).
#   tools/measure/peers.sh [build folder] [seconds per game]
# Prints, for each program that is installed:
#   - exec to the window's first painted pixels (app_startup, 7 starts, no window manager);
#   - in a game at its first level with a key every half second (Left, Up, Right, Up): the
#     program's CPU, the X server's CPU over the same seconds, and resident memory.
# Ours plays with Music on and off; KBlocks plays no music, LTris none in a game.
# Needs Xvfb, xdotool and openbox (KBlocks maps its window only under a window manager).
# Figures from a loaded machine swing; compare figures of the same run only.
# PEERS_SHOTS=folder keeps a picture of each game at the end of its measure.
set -eu
build=${1:-build}
seconds=${2:-30}
game="$build/game/glintrow"
scratch=$(mktemp -d)

. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/process_cpu.sh"
start_xvfb 1280x1024x24
trap 'kill ${pid:-} ${wm:-} $xvfb 2>/dev/null || true; rm -rf "$scratch"' EXIT
installed() { [ -x "$1" ]; }

echo "== exec to first painted pixels (7 starts, median and range)"
HOME="$scratch/start" SDL_AUDIODRIVER=dummy "$build/bench/app_startup" 7 1 "$game" | grep 'first painted' |
  sed 's/^/glintrow  /'
if installed /usr/games/ltris; then
  mkdir -p "$scratch/start"
  HOME="$scratch/start" SDL_AUDIODRIVER=dummy "$build/bench/app_startup" 7 1 /usr/games/ltris | grep 'first painted' |
    sed 's/^/ltris     /'
fi

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# window_of NAME: the first visible window whose name is NAME, within 20 s.
window_of() {
  i=0
  while [ $i -lt 200 ]; do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return; fi
    sleep 0.1
    i=$((i + 1))
  done
  echo "no window named $1" >&2
  exit 1
}

# measure LABEL PID: the CPU of PID and of the X server over the seconds, keys pressed.
measure() {
  sleep 1
  figures=$(play_and_measure "$2" "$xvfb" "$seconds")
  # PEERS_SHOTS=folder keeps a picture of each game as it was measured.
  if [ -n "${PEERS_SHOTS:-}" ]; then import -window root "$PEERS_SHOTS/$(echo "$1" | tr -c 'a-z0-9\n' -).png"; fi
  printf "%-22s %s\n" "$1" "$figures"
}

stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

echo "== in a game, ${seconds} s each (percent of one core)"
for music in on off; do
  fresh_game "$build/game" "$scratch/ours-$music"
  HOME="$scratch/ours-$music" SDL_AUDIODRIVER=dummy "$scratch/ours-$music/glintrow" >/dev/null 2>&1 &
  pid=$!
  w=$(window_of 'Glintrow 2.0')
  xdotool windowfocus --sync "$w"
  xdotool key F2
  d=$(window_of 'Start Game')
  xdotool windowfocus --sync "$d"
  xdotool key Return
  sleep 0.5
  xdotool windowfocus --sync "$w"
  [ "$music" = off ] && xdotool key F9
  measure "glintrow, Music $music" "$pid"
  stop
done

if installed /usr/games/kblocks; then
  mkdir -p "$scratch/kblocks"
  HOME="$scratch/kblocks" XDG_RUNTIME_DIR="$scratch/kblocks" dbus-run-session -- /usr/games/kblocks >/dev/null 2>&1 &
  pid=$!
  # Its main window carries the name only as _NET_WM_NAME: found by its class, the one
  # that is more than a pixel wide.
  w=
  i=0
  while [ -z "$w" ] && [ $i -lt 200 ]; do
    for c in $(xdotool search --class kblocks 2>/dev/null || true); do
      width=$(xdotool getwindowgeometry --shell "$c" 2>/dev/null | sed -n 's/^WIDTH=//p')
      [ "${width:-0}" -gt 100 ] && w=$c && break
    done
    sleep 0.1
    i=$((i + 1))
  done
  [ -n "$w" ] || { echo "no KBlocks window" >&2; exit 1; }
  kpid=$(xdotool getwindowpid "$w")
  xdotool windowfocus --sync "$w"
  xdotool key ctrl+n  # Game/Single Game
  measure "kblocks" "$kpid"
  kill "$kpid" 2>/dev/null || true
  stop
fi

if installed /usr/games/ltris; then
  mkdir -p "$scratch/ltris"
  # Its menus follow the pointer: out of the way before the keys.
  xdotool mousemove 0 0
  HOME="$scratch/ltris" SDL_AUDIODRIVER=dummy /usr/games/ltris >/dev/null 2>&1 &
  pid=$!
  w=$(window_of LTris)
  xdotool windowfocus --sync "$w"
  sleep 1
  # New Game; Game: Classic (one to the right of Demo, a fresh home's choice); Start Game.
  xdotool key --delay 150 Down Return Down Down Down Down Down Right Up Up Up Up Return
  measure "ltris" "$pid"
  stop
fi
