#!/bin/sh
# Every figure of how light the game is, in one run under one virtual X server:
# exec to the window mapped and to its first pixels, CPU and memory at rest, then a
# Single Player game at level 1 with a key every half second, at 1x and 2x scale,
# with Music on and off: the game's CPU, the X server's CPU while it plays, and the
# game's resident memory.
#   tools/measure/lightness.sh [build folder] [seconds per game]
# Needs Xvfb and xdotool (tools for looking; not part of the game's setup). Figures
# from a loaded machine swing; compare runs made side by side.
set -eu
build=${1:-build}
seconds=${2:-20}
game="$build/game/glintrow"

. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/process_cpu.sh"
start_xvfb 1280x1024x24
scratch=$(mktemp -d)
trap 'kill ${game_pid:-} $xvfb 2>/dev/null || true; rm -rf "$scratch"' EXIT

echo "== start-up and rest"
"$build/bench/app_startup" 7 10 "$game"

# One game: scale, music (on/off).
play() {
  fresh_game "$build/game" "$scratch/game"
  HOME="$scratch" QT_SCALE_FACTOR=$1 SDL_AUDIODRIVER=dummy "$scratch/game/glintrow" >/dev/null 2>&1 &
  game_pid=$!
  sleep 2
  window=$(xdotool search --all --pid "$game_pid" --name '^Glintrow 2.0$' | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key F2
  sleep 1
  dialog=$(xdotool search --all --pid "$game_pid" --name '^Start Game$' | head -1)
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key Return
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  [ "$2" = off ] && xdotool key F9
  sleep 1
  printf "%sx, Music %-3s  %s\n" "$1" "$2" "$(play_and_measure "$game_pid" "$xvfb" "$seconds")"
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}

echo "== a game, ${seconds} s each (percent of one core)"
for scale in 1 2; do
  for music in on off; do
    play "$scale" "$music"
  done
done
