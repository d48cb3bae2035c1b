#!/bin/sh
# Builds the Debian package from the install rules (cpack -G DEB), checks its
# version, its computed dependencies and its files (lintian finds no error
# and no warning, and no script calls ldconfig), unpacks it into a scratch
# root and starts the program from there (offscreen) on a copy of the
# packaged example document; the program folder stays as unpacked.
#   debian_package.sh BUILD_DIR VERSION_TEXT
set -u
build=$1
version=$2
here=$(dirname "$0")
. "$here/start_program.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orlune-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME"
fail() { echo "$*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$scratch"/out/orlune_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$scratch/cpack.log"; fail "cpack wrote no orlune_*.deb"; }

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 zlib1g libc6; do
  case $depends in *"$lib"*) ;; *) fail "the package does not depend on $lib: '$depends'" ;; esac
done

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for f in usr/bin/orlune usr/lib/orlune/libdvk.so usr/lib/orlune/installed \
         usr/share/applications/org.orlune.Orlune.desktop usr/share/mime/packages/org.orlune.Orlune.xml \
         usr/share/man/man1/orlune.1.gz usr/share/doc/orlune/copyright usr/share/doc/orlune/changelog.gz; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
gzip -t "$root/usr/share/man/man1/orlune.1.gz" || fail "the manual page is not a whole gzip file"
command -v lintian >/dev/null || fail "lintian is missing: bash scripts/setup.sh test installs it"
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log"; fail "lintian finds errors or warnings in the package"; }
# libdvk.so lives privately in the program folder: nothing runs ldconfig.
for script in postinst postrm preinst prerm; do
  if dpkg-deb --ctrl-tarfile "$deb" | tar -xO "./$script" 2>/dev/null | grep -q ldconfig; then
    fail "the package's $script calls ldconfig"
  fi
done
# Desktops match the window to its entry by the class Qt gives it, the
# program's name.
grep -q '^StartupWMClass=Orlune$' "$root/usr/share/applications/org.orlune.Orlune.desktop" ||
  fail "the desktop entry does not name the window class Orlune"

# The unpacked program folder is writable by whoever runs this, as
# /usr/lib/orlune is for root: being installed, it takes no file all the same.
ls -A "$root/usr/lib/orlune" >"$scratch/shipped"
# A document of the user's, beside the packaged example, which stays as shipped.
cp "$root/usr/lib/orlune/example.ozt" "$scratch/example.ozt"
start_and_wait_for_open "$root/usr/bin/orlune" "$scratch/example.ozt" "$scratch/orlune.log" || exit 1
ls -A "$root/usr/lib/orlune" | diff "$scratch/shipped" - >"$scratch/changed" ||
  fail "running the program changed the program folder: $(cat "$scratch/changed")"
cmp -s "$root/usr/lib/orlune/example.ozt" "$scratch/example.ozt" || fail "the packaged example document changed"

# A first start on a display: the example opens as the user's own copy,
# writable, and the settings stored at the close land in the user's folder.
for tool in xvfb-run xdotool python3; do
  command -v $tool >/dev/null || fail "$tool is missing: bash scripts/setup.sh test installs it"
done
copy=$XDG_DATA_HOME/orlune/example.ozt
xvfb-run -a sh "$here/first_start.sh" "$root/usr/bin/orlune" "$copy" "$scratch/first.log" || exit 1
cmp -s "$copy" "$scratch/example.ozt" || fail "the user's copy of the example is not the packaged one"
[ -w "$copy" ] || fail "the user's copy of the example is not writable"
[ -f "$XDG_CONFIG_HOME/orlune/ventrel.ini" ] || fail "the settings are not in $XDG_CONFIG_HOME/orlune"
ls -A "$root/usr/lib/orlune" | diff "$scratch/shipped" - >"$scratch/changed" ||
  fail "a first start changed the program folder: $(cat "$scratch/changed")"
exit 0
