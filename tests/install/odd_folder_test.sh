#!/bin/sh
# The game finds its folder from the bytes of its own path: a copy in a folder whose name is not
# valid UTF-8 (a Latin-1 "e acute") still loads its pictures and keeps SCORE.DAT beside itself,
# never in "/" or the current folder.
set -eu
build=$1
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/game_run.sh"

folder="$tmp/$(printf 'caf\351')"
mkdir "$folder"
# The game's own files only: a SCORE.DAT or a replays folder left by playing the
# build's copy is not part of the game.
for file in "$build"/game/*; do
  if [ -f "$file" ] && [ "$(basename "$file")" != SCORE.DAT ]; then cp "$file" "$folder/"; fi
done
root_before=$( [ -e /SCORE.DAT ] && echo yes || echo no )

run_and_close "$folder/glintrow" HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg"
[ -f "$folder/SCORE.DAT" ] || fail "no SCORE.DAT beside the game in the Latin-1 folder"
[ ! -e "$tmp/cwd/SCORE.DAT" ] || fail "SCORE.DAT written to the current folder"
[ ! -e "$tmp/xdg" ] || fail "a writable game folder must keep SCORE.DAT beside the game"
if [ "$root_before" = no ] && [ -e /SCORE.DAT ]; then fail "SCORE.DAT written to /"; fi
echo "PASS"
