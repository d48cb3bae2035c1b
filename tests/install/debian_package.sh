#!/bin/sh
# Builds the Debian package from the install rules (cpack -G DEB), checks its
# version and its computed dependencies, unpacks it into a scratch root and
# starts the program from there (offscreen) on the packaged example document.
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
for f in usr/bin/orlune usr/lib/orlune/libdvk.so usr/share/applications/org.orlune.Orlune.desktop \
         usr/share/mime/packages/org.orlune.Orlune.xml; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
# A document of the user's, beside the packaged example, which stays as shipped.
cp "$root/usr/lib/orlune/example.ozt" "$scratch/example.ozt"
start_and_wait_for_open "$root/usr/bin/orlune" "$scratch/example.ozt" "$scratch/orlune.log" || exit 1
exit 0
