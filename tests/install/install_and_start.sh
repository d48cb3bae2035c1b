#!/bin/sh
# Installs the build into a fresh prefix and starts the installed program
# there (offscreen) on the installed example document. It passes once the
# program holds the document open for writing: everything the program needs
# came with the install.
#   install_and_start.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orlune-install.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$prefix"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
for f in orlune libdvk.so example.ozt glyphs/leaf0.bmp; do
  [ -e "$prefix/$f" ] || { echo "the install lacks $f"; exit 1; }
done

QT_QPA_PLATFORM=offscreen HOME="$prefix" XDG_CONFIG_HOME="$prefix/config" "$prefix/orlune" "$prefix/example.ozt" >"$prefix/orlune.log" 2>&1 &
pid=$!
tries=0
while [ $tries -lt 600 ]; do  # a minute: a loaded machine starts slowly
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the installed program ended with status $?; it printed:"
    cat "$prefix/orlune.log"
    pid=
    exit 1
  fi
  # The program's writable open holds an exclusive lock on the document.
  flock -n -E 75 "$prefix/example.ozt" true
  if [ $? -eq 75 ]; then exit 0; fi
  tries=$((tries + 1))
  sleep 0.1
done
echo "the installed program did not open the example document; it printed:"
cat "$prefix/orlune.log"
exit 1
