#!/bin/sh
# Measures the CPU share of the game while a "Single Player" game runs at level 1
# under a virtual X server, and while it idles at the menu, and its memory in play.
#   tools/measure/game_cpu.sh [game executable] [seconds]
# Needs Xvfb and xdotool (tools for looking; not part of the game's setup).
set -eu
game=${1:-build/game/glintrow}
seconds=${2:-30}

. "$(dirname "$0")/xvfb.sh"
start_xvfb
trap 'kill ${game_pid:-} $xvfb 2>/dev/null || true' EXIT
"$game" >/dev/null 2>&1 &
game_pid=$!
sleep 2

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
share() {  # ticks over seconds -> percent of one core
  awk -v t="$1" -v s="$2" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

before=$(ticks); sleep "$seconds"; after=$(ticks)
echo "idle at the menu: $(share $((after - before)) "$seconds") % of one core over ${seconds} s"

# Without a window manager keys go to the window that has the input focus.
window=$(xdotool search --name '^Glintrow 2.0$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key F2
sleep 1
# The Start Game dialog opens on Single Player, Easy, Level 1 with Start focused.
dialog=$(xdotool search --name '^Start Game$' | head -1)
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return
sleep 2
before=$(ticks); sleep "$seconds"; after=$(ticks)
echo "game running:     $(share $((after - before)) "$seconds") % of one core over ${seconds} s"
# Memory in play: resident now and at its peak (the sound font, when a tune needs it, is most of it).
echo "memory in play:   $(awk '/^VmRSS/ {r = $2} /^VmHWM/ {h = $2} END {printf "%.1f MB resident, %.1f MB at the peak", r / 1024, h / 1024}' "/proc/$game_pid/status")"
