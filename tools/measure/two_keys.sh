#!/bin/sh
# Holds Right and D at once in a "Two Player" game under a virtual X server, with
# real key events from xdotool, and films the screen meanwhile: both pairs should
# travel across their wells together, a column each 50 ms after the first 170 ms.
# Each picture is named by its time in milliseconds from the moment the keys went
# down.
#   tools/measure/two_keys.sh [game executable] [folder for the screenshots]
# Needs Xvfb, xdotool, python3 and ImageMagick (tools for looking; not part of setup).
set -eu
game=${1:-build/game/glintrow}
out=${2:-two_keys}
mkdir -p "$out"

. "$(dirname "$0")/xvfb.sh"
start_xvfb
trap 'xdotool keyup Right d 2>/dev/null || true; kill ${game_pid:-} $xvfb 2>/dev/null || true' EXIT
"$game" >/dev/null 2>&1 &
game_pid=$!
sleep 2

window=$(xdotool search --name '^Glintrow 2.0$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key F2
sleep 1
# Start Game opens with Start focused: back to the mode list, "Two Player", Start.
dialog=$(xdotool search --name '^Start Game$' | head -1)
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key shift+Tab shift+Tab shift+Tab Down Return
sleep 0.3
xdotool windowfocus --sync "$window" 2>/dev/null

now() { date +%s%3N; }
# Films the two wells from before the keys go down until well after the pairs arrive.
python3 "$(dirname "$0")/film.py" "$DISPLAY" 300 150 420 460 1500 "$out" &
camera=$!
while [ ! -e "$out/filming" ]; do sleep 0.05; done
sleep 0.2
now >"$out/keys-down-at"
xdotool keydown Right keydown d
wait $camera
xdotool keyup Right d

down=$(cat "$out/keys-down-at")
for shot in "$out"/*.ppm; do
  at=$(($(basename "$shot" .ppm) - down))
  convert "$shot" "$out/held$(printf '%+05d' "$at")ms.png" && rm "$shot"
done
rm -f "$out/filming"
echo "screenshots in $out"
