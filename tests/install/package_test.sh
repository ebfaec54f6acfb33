#!/bin/sh
# Builds the Debian package through scripts/package itself -- its own configure, folder list
# and build, in a build folder of its own beside this build -- so a package that cannot be
# built from a fresh clone fails here. Then checks what is in it: the game, its files, the
# desktop's files, the docs Debian asks for -- and nothing else --, the control fields, and
# (inside scripts/package) that the desktop entry, the AppStream data and the package pass
# their validators.
set -eu
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Kept between runs, so a second run only rebuilds what changed.
package_build="$build/package-build"
"$source/scripts/package" --no-setup --build "$package_build" --out "$tmp/out" \
  >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; fail "scripts/package"; }
version=$(sed -n 's/^project(Glintrow VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
deb="$tmp/out/glintrow_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$tmp/out"; fail "no $(basename "$deb")"; }
grep '^SKIP' "$tmp/package.log" || true

# ---- The files ----
dpkg-deb -c "$deb" >"$tmp/listing"
awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$tmp/listing" | sort >"$tmp/files"
id=io.github.glintrow.Glintrow
data=/usr/share/games/glintrow
{
  echo /usr/games/glintrow
  echo /usr/share/applications/$id.desktop
  echo /usr/share/doc/glintrow/changelog.gz
  echo /usr/share/doc/glintrow/copyright
  echo /usr/share/man/man6/glintrow.6.gz
  echo /usr/share/metainfo/$id.metainfo.xml
  for size in 16 22 24 32 48 64 128 256 512; do
    echo /usr/share/icons/hicolor/${size}x$size/apps/$id.png
  done
  for name in DEFAULT1.JPG DEFAULT2.JPG support.html CLAP.WAV DIAMOND.WAV DROP.WAV NLEVEL.WAV \
      m01.mid m02.mid m03.mid m04.mid m05.mid m06.mid m07.mid m08.mid m09.mid m10.mid \
      m01.ogg m02.ogg m03.ogg m04.ogg m05.ogg m06.ogg m07.ogg m08.ogg m09.ogg m10.ogg; do
    echo $data/$name
  done
  # Made by the game's own window at build time.
  echo $data/screenshots/game.png
  echo $data/screenshots/network.png
} | sort >"$tmp/required"
missing=$(comm -23 "$tmp/required" "$tmp/files")
[ -z "$missing" ] || fail "missing from the package: $missing"
# Anything more may only be a file the generators made for the game's folder (the help page's
# pictures, say), never a SCORE.DAT or other leftovers of the build tree.
comm -13 "$tmp/required" "$tmp/files" | while read -r extra; do
  name=${extra#"$data"/}
  [ "$name" != "$extra" ] && [ "$name" != SCORE.DAT ] && [ -f "$package_build/game/$name" ] ||
    fail "unexpected file in the package: $extra"
done
grep -q '^-rwxr-xr-x root/root .* \./usr/games/glintrow$' "$tmp/listing" ||
  fail "the game is not an executable owned by root: $(grep usr/games/glintrow "$tmp/listing")"
if awk '$2 != "root/root"' "$tmp/listing" | grep -q .; then fail "files not owned by root"; fi

# ---- The control fields ----
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glintrow ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
depends=$(field Depends)
for needed in libqt6widgets6 libsdl2-mixer-2.0-0 libfluidsynth3 libjpeg62-turbo libvorbisfile3 \
    fonts-comic-neue fonts-liberation2; do
  case "$depends" in *"$needed"*) ;; *) fail "Depends lacks $needed: $depends" ;; esac
done
# The tunes play from their renderings; the synth's sound font serves only a player's own tunes.
case "$(field Recommends)" in *"timgm6mb-soundfont | sf2-soundfont-gm"*) ;;
  *) fail "Recommends lacks the sound font: $(field Recommends)" ;; esac
# No placeholder addresses: a field with nothing true to say is left out.
[ -z "$(field Homepage)" ] || fail "Homepage: $(field Homepage)"
if dpkg-deb -f "$deb" | grep -i 'example\.\(org\|com\|net\)'; then fail "a placeholder address"; fi

# ---- What a player reads ----
dpkg-deb -x "$deb" "$tmp/root"
metainfo="$tmp/root/usr/share/metainfo/$id.metainfo.xml"
copyright="$tmp/root/usr/share/doc/glintrow/copyright"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the AppStream data does not give the licence"
grep -q '^License: GPL-3+$' "$copyright" || fail "the copyright file does not give the licence"
grep -q '^License: MIT$' "$copyright" || fail "the copyright file does not give the rendering sound font's licence"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" ||
  fail "the copyright file is not in the machine-readable format"
if grep -il 'example\.org' "$metainfo" "$copyright"; then fail "a placeholder address"; fi
grep -q 'over the network' "$metainfo" || fail "the AppStream data does not mention network play"
grep -q '<control>gamepad</control>' "$metainfo" || fail "the AppStream data does not name gamepads"
for shot in game network; do
  file="$tmp/root$data/screenshots/$shot.png"
  # A PNG, and no blank: a game picture has many colours.
  [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "$shot.png is not a PNG"
  [ "$(wc -c <"$file")" -gt 20000 ] || fail "$shot.png is too small to show a game"
done
zcat "$tmp/root/usr/share/man/man6/glintrow.6.gz" | grep -q 'UDP port 24610' ||
  fail "the manual page does not describe network play"
grep -q 'UDP port 24610' "$tmp/root$data/support.html" || fail "the help page does not describe network play"

echo "PASS"
