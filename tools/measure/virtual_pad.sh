#!/bin/sh
# Plays the left well with SDL's virtual gamepad under a virtual X server: the pad
# is plugged in while the game runs, moves the pair left with the D-pad, right
# with the stick and rotates it with the south and east buttons; a screenshot
# follows each step.
#   tools/measure/virtual_pad.sh [build folder] [folder for the screenshots]
# Needs Xvfb, xdotool and ImageMagick's import (tools for looking; not part of setup).
set -eu
build=${1:-build}
out=${2:-virtual_pad}
mkdir -p "$out"

. "$(dirname "$0")/xvfb.sh"
start_xvfb
fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'exec 3>&- ; kill ${game_pid:-} $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
"$build/tools/glintrow-virtual-pad" <"$fifo" >"$out/pad.log" 2>&1 &
game_pid=$!
exec 3>"$fifo"
sleep 2

window=$(xdotool search --name '^Glintrow 2.0$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key F2
sleep 1
dialog=$(xdotool search --name '^Start Game$' | head -1)
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return  # "Single Player"
sleep 0.3
shot() { sleep 0.1; import -window root "$out/$1.png"; }
shot 00-start

pad() { echo "$*" >&3; }
pad attach
pad press left; pad release left; shot 01-left
pad press left; pad release left; shot 02-left
pad press south; pad release south; shot 03-rotated
pad press east; pad release east; shot 04-rotated
pad stick 32767 0; pad stick 0 0; shot 05-stick-right
pad stick 32767 0; sleep 0.4; pad stick 0 0; shot 06-stick-held-right
pad press start; pad release start; shot 07-paused
pad press start; pad release start
pad detach; shot 08-pulled-out
echo "screenshots and the pad's log in $out"
