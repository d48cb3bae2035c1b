#!/bin/sh
# Installs the build into a fresh prefix and checks it as a desktop would see
# it: the program folder and the freedesktop files are where they belong and
# validate, a saved document is known by its type, the command line answers
# without a display, and the installed program starts (offscreen) on the
# installed example document and on a relative path.
#   install_and_start.sh BUILD_DIR VERSION_TEXT
set -u
build=$1
version=$2
here=$(dirname "$0")
. "$here/start_program.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orlune-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
# The programs below write their settings into the scratch folder only.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME"
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
program_dir=$prefix/lib/orlune
for f in lib/orlune/orlune lib/orlune/libdvk.so lib/orlune/example.ozt lib/orlune/macrolist.txt \
         lib/orlune/defpage.html lib/orlune/glyphs/leaf0.bmp lib/orlune/glyphs/treeicons.txt \
         bin/orlune share/applications/org.orlune.Orlune.desktop share/mime/packages/org.orlune.Orlune.xml \
         share/metainfo/org.orlune.Orlune.metainfo.xml share/man/man1/orlune.1.gz share/doc/orlune/copyright \
         share/icons/hicolor/scalable/apps/org.orlune.Orlune.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-orlune.svg; do
  [ -e "$prefix/$f" ] || fail "the install lacks $f"
done
for size in 16 22 24 32 48 64 128 256; do
  for f in apps/org.orlune.Orlune.png mimetypes/application-x-orlune.png; do
    [ -e "$prefix/share/icons/hicolor/${size}x$size/$f" ] || fail "the install lacks the $size px icon $f"
  done
done
[ "$(readlink -f "$prefix/bin/orlune")" = "$(readlink -f "$program_dir/orlune")" ] ||
  fail "bin/orlune does not start the program in lib/orlune"

for tool in desktop-file-validate appstreamcli update-mime-database xdg-mime mimetype; do
  command -v "$tool" >/dev/null || fail "$tool is missing: bash scripts/setup.sh test installs it"
done
desktop-file-validate "$prefix/share/applications/org.orlune.Orlune.desktop" || fail "the desktop entry does not validate"
grep -q '^MimeType=application/x-orlune;$' "$prefix/share/applications/org.orlune.Orlune.desktop" ||
  fail "the desktop entry does not name the document type"
appstreamcli validate --no-net "$prefix/share/metainfo/org.orlune.Orlune.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; fail "the AppStream file does not validate"; }
grep -q "release version=\"$version\"" "$prefix/share/metainfo/org.orlune.Orlune.metainfo.xml" ||
  fail "the AppStream file does not name version $version"

# A saved document is known by its name and, renamed, by its header.
update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
cp "$program_dir/example.ozt" "$scratch/renamed"
for doc in "$program_dir/example.ozt" "$scratch/renamed"; do
  # X-Generic: the shared MIME database itself answers, whatever desktop runs.
  type=$(XDG_CURRENT_DESKTOP=X-Generic XDG_DATA_DIRS="$prefix/share:/usr/share" xdg-mime query filetype "$doc")
  [ "$type" = application/x-orlune ] || fail "xdg-mime says $doc is '$type', not application/x-orlune"
done

# The command line without a display.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/orlune" "$@"; }
out=$(nodisplay --version) || fail "--version ended with status $?"
[ "$out" = "Orlune $version" ] || fail "--version printed '$out', not 'Orlune $version'"
out=$(nodisplay --help) || fail "--help ended with status $?"
for word in /ro --read-only FILE; do
  case $out in *"$word"*) ;; *) fail "--help does not mention $word: $out" ;; esac
done
nodisplay --no-such-option >"$scratch/out" 2>&1
status=$?
[ $status -eq 2 ] || fail "an unknown option ended with status $status, not 2"
grep -q "unknown option '--no-such-option'" "$scratch/out" || fail "an unknown option printed: $(cat "$scratch/out")"
nodisplay "$program_dir/example.ozt" >"$scratch/out" 2>&1
status=$?
[ $status -eq 1 ] || fail "a start without a display ended with status $status, not 1"
[ "$(wc -l <"$scratch/out")" -eq 1 ] && grep -q "cannot open a display" "$scratch/out" ||
  fail "a start without a display printed: $(cat "$scratch/out")"

# The installed program starts, on an absolute and on a relative path.
start_and_wait_for_open "$prefix/bin/orlune" "$program_dir/example.ozt" "$scratch/orlune.log" || exit 1
mkdir -p "$scratch/docs"
cp "$program_dir/example.ozt" "$scratch/docs/mine.ozt"
start_and_wait_for_open "$prefix/bin/orlune" mine.ozt "$scratch/orlune.log" "$scratch/docs" || exit 1
exit 0
