#!/usr/bin/env bash
# What the package holds, checked with Debian's own tools: lintian reports no
# error, the desktop entry and the metainfo validate, the icons are there at
# their pixel sizes, Depends names SFML, OpenAL, zlib and the font package, the data
# directory holds the game's files with the font linked to Debian's, and
# `cmake --install` under another prefix gives the same tree.
set -euo pipefail
source "$(dirname "$0")/../support/script-group.bash"
SOURCE_DIR=$1
dir=$2
deb=$(cat "$dir/package.path")
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/brimolund-package-contents.XXXXXX)
trap 'rm -rf "$work"; end_script_group' EXIT
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr

# lintian: every tag shown; an error fails (its exit status, which set -e
# and pipefail pass on).
lintian --pedantic --display-info --fail-on error "$deb" 2>&1 | tee "$work/lintian.txt"

field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = brimolund ] || fail "package name $(field Package)"
[ "$(basename "$deb")" = "brimolund_${version}_$(field Architecture).deb" ] || fail "file name $(basename "$deb")"
depends=$(field Depends)
# (The game decodes its own sounds: it needs SFML's audio module no more.)
for needed in libsfml-graphics2.5 libsfml-window2.5 libsfml-system2.5 libopenal1 zlib1g fonts-freefont-ttf; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

# The menu entry, its icon at each size, and the metainfo that launches it.
desktop=$(cd "$usr/share/applications" && ls ./*.desktop)
desktop=${desktop#./}
id=${desktop%.desktop}
[[ $id =~ ^[a-z]+(\.[A-Za-z][A-Za-z0-9_]*){2,}$ ]] || fail "desktop entry '$desktop' is not named by a reverse-DNS id"
desktop-file-validate "$usr/share/applications/$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=brimolund' "$usr/share/applications/$desktop" || fail "the entry does not start brimolund"
grep -qx 'Categories=Game;ActionGame;' "$usr/share/applications/$desktop" || fail "categories"
grep -qx "Icon=$id" "$usr/share/applications/$desktop" || fail "the entry's icon is not $id"
for size in 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$icon" ] || fail "no ${size}-pixel icon"
  [[ "$(identify -format '%m %wx%h %A' "$icon")" =~ ^"PNG ${size}x$size "(True|Blend)$ ]] ||
    fail "icon $icon is $(identify -format '%m %wx%h alpha %A' "$icon")"
done
metainfo=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$desktop</launchable>" "$metainfo" || fail "metainfo does not launch $desktop"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" || fail "metainfo has no release $version"

# The game, its data, the font link, the manual page, the copyright.
[ -x "$usr/games/brimolund" ] || fail "no /usr/games/brimolund"
data=$usr/share/games/brimolund
for file in levels/canyon.txt levels/ice.txt levels/island.txt bloom.sfx about.html \
  images/menuback.png images/menuback2.png images/menuback3.png images/buttons.png images/buttonu.png \
  sounds/explosion1.wav sounds/explosion2.wav sounds/shoot.wav sounds/select.wav; do
  cmp -s "$data/$file" "$SOURCE_DIR/data/$file" || fail "$file is not the game's"
done
[ "$(readlink "$data/FreeSansBold.ttf")" = /usr/share/fonts/truetype/freefont/FreeSansBold.ttf ] ||
  fail "FreeSansBold.ttf is not a link to Debian's font"
[ ! -e "$data/level.txt" ] || fail "a saved level.txt was packaged"
zcat "$usr/share/man/man6/brimolund.6.gz" | grep -q '^\.TH BRIMOLUND 6 ' || fail "no manual page brimolund(6)"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$usr/share/doc/brimolund/copyright" ||
  fail "the copyright is not machine-readable"

# The same tree from `cmake --install` under another prefix (the lintian
# overrides are the package's own).
cmake --install "$dir" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . | sort) >"$work/installed.txt"
(cd "$usr" && find . | grep -v '^./share/lintian' | sort) >"$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" || fail "cmake --install and the package differ"
echo "contents: ok ($(grep -c '^[EWI]:' "$work/lintian.txt" || true) lintian tags)"
