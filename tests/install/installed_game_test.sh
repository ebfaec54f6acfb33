#!/bin/sh
# Installs into a scratch prefix, makes it read-only, and runs the installed game from there: it
# must find its files through ../share/games/glintrow and keep SCORE.DAT in the player's data
# folder ($XDG_DATA_HOME/glintrow, else ~/.local/share/glintrow), made on the first save.
set -eu
build=$1
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
. "$here/game_run.sh"

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install"; }
for file in games/glintrow share/games/glintrow/DEFAULT1.JPG share/games/glintrow/DEFAULT2.JPG \
    share/games/glintrow/support.html share/games/glintrow/DROP.WAV share/games/glintrow/m10.mid \
    share/games/glintrow/m10.ogg; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
chmod -R a-w "$prefix"

# With XDG_DATA_HOME.
run_and_close "$prefix/games/glintrow" HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg"
saved="$tmp/xdg/glintrow/SCORE.DAT"
[ -f "$saved" ] || fail "no $saved after closing the game"
grep -q '^Sound=1' "$saved" || fail "the settings in $saved lack Sound=1"
[ "$(stat -c %a "$tmp/xdg/glintrow")" = 700 ] || fail "the data folder is not private to the player"
[ ! -e "$tmp/home/.local" ] || fail "something was written to ~/.local although XDG_DATA_HOME is set"

# Without it: ~/.local/share/glintrow.
run_and_close "$prefix/games/glintrow" HOME="$tmp/home" XDG_DATA_HOME=
[ -f "$tmp/home/.local/share/glintrow/SCORE.DAT" ] || fail "no SCORE.DAT in ~/.local/share/glintrow"

# Nothing lands in the install, nor in the current folder.
found=$(find "$prefix" "$tmp/cwd" -name SCORE.DAT)
[ -z "$found" ] || fail "SCORE.DAT written to $found"
echo "PASS"
