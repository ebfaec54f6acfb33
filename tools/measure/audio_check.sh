#!/bin/sh
# Records what the game really plays and checks the tune and the effects come at the
# right moments, then measures what the music costs in CPU.
#   tools/measure/audio_check.sh [game folder] [seconds]
# The game folder (default build/game) is copied for every run, so the real SCORE.DAT
# is never touched. Needs Xvfb, xdotool and python3 (tools for looking; not part of
# the game's setup). Recordings and key logs stay in $GLINTROW_MEASURE_OUT.
set -eu
source_dir=${1:-build/game}
seconds=${2:-20}
out=${GLINTROW_MEASURE_OUT:-/tmp/glintrow-audio-check}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$source_dir" && pwd)

mkdir -p "$out"
. "$(dirname "$0")/xvfb.sh"
start_xvfb
game_pid=
copy=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  [ -n "$copy" ] && rm -rf "$copy" || true
}
trap cleanup EXIT

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# Starts a fresh copy of the game; $1 = audio driver, $2 = disk recording file or "".
launch() {
  copy=$(mktemp -d)
  cp -r "$source_dir"/. "$copy"/
  rm -f "$copy/SCORE.DAT"  # Sound and Music both on, as on a first start
  launched=$(now)
  SDL_AUDIODRIVER=$1 SDL_DISKAUDIOFILE=${2:-/dev/null} "$copy/glintrow" >/dev/null 2>&1 &
  game_pid=$!
  sleep 2
  window=$(xdotool search --name '^Glintrow 2.0$' | tail -1)
  xdotool windowfocus --sync "$window" 2>/dev/null
}

# Opens Start Game, moves the level list down $1 times and starts; logs the moment.
start_game() {
  xdotool key F2
  sleep 1
  dialog=$(xdotool search --name '^Start Game$' | tail -1)
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  if [ "$1" -gt 0 ]; then
    xdotool key shift+Tab  # from Start back to the level list
    i=0
    while [ "$i" -lt "$1" ]; do xdotool key Down; i=$((i + 1)); done
  fi
  echo "start $(since "$launched")" >>"$log"
  xdotool key Return
  sleep 0.3
  xdotool windowfocus --sync "$window" 2>/dev/null
}

stop_game() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  rm -rf "$copy"
  copy=
}

# One recording: $1 = name, $2 = keys pressed before the game starts (F8, F9 or "").
record() {
  log="$out/$1.keys"
  raw="$out/$1.raw"
  : >"$log"
  rm -f "$raw"
  launch disk "$raw"
  echo "launch 0.000" >>"$log"
  for key in $2; do xdotool key "$key"; sleep 0.3; done
  start_game 2
  # A hard drop every 2 s, so landings come at known moments.
  end=$(awk -v s="$seconds" 'BEGIN { print int(s / 2) }')
  i=0
  while [ "$i" -lt "$end" ]; do
    sleep 2
    echo "down $(since "$launched")" >>"$log"
    xdotool key Down
    i=$((i + 1))
  done
  sleep 1
  echo "quit $(since "$launched")" >>"$log"
  stop_game
  python3 "$here/audio_check.py" "$raw" "$log" "$source_dir" "$1"
}

record both ""
record effects_only F9
record music_only F8

# CPU with the dummy driver: a level 1 game with the tune, then without it.
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
cpu_run() {  # $1 = label, $2 = keys before the start
  log=/dev/null
  launch dummy ""
  for key in $2; do xdotool key "$key"; sleep 0.3; done
  start_game 0
  sleep 2
  before=$(ticks); t0=$(now); sleep "$seconds"; after=$(ticks); t=$(since "$t0")
  share=$(awk -v d=$((after - before)) -v t="$t" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / hz / t }')
  echo "cpu $1: $share % of one core over $t s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  stop_game
}
cpu_run "music on " ""
on=$share
cpu_run "music off" F9
off=$share
awk -v a="$on" -v b="$off" 'BEGIN { printf "cpu the music adds: %.2f %% of one core (target <= 3)\n", a - b }'
