#!/bin/sh
# The installed program, started as a user starts it on a real X server and
# driven by keys and clicks from outside, never loses a file:
#  - a note kept in an outside file that is the open document itself is
#    refused when it is stored, and the document stays whole;
#  - a note kept in an outside file on a full disk (a small tmpfs, where this
#    machine lets the test mount one) is refused and the file stays whole;
#  - a pipe, a /proc file or a file that is not a document is refused by name, at
#    once, and nothing is created or written.
# Each message box is told by its icon in a window dump (dialog_kind.py).
#   work_is_kept.sh BUILD_DIR
# With ORLUNE_TEST_SHOTS naming a folder, every message the test answers is
# dumped there (N.xwd) to be looked at.
# Status 77: no X server, xdotool or xwd here (bash scripts/setup.sh test
# installs them).
set -u
build=$1
here=$(dirname "$0")
. "$here/start_program.sh"
for tool in Xvfb xauth xdotool xwd python3 mcookie; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/setup.sh test installs it"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orlune-kept.XXXXXX")
xserver= program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
# On stderr: fail also ends the command substitutions that wait for windows.
fail() {
  echo "$*" >&2
  [ -s "$scratch/orlune.log" ] && { echo "the program printed:"; cat "$scratch/orlune.log"; } >&2
  exit 1
}
note() { echo "$*"; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
make_doc=$build/tools/make_outside_note_document
[ -x "$make_doc" ] || fail "$make_doc is not built"

# A new user: settings, temporary files and X authority of this run only.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_RUNTIME_DIR="$scratch/runtime" XAUTHORITY="$scratch/xauthority"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A display of our own: the server picks a free number and says which,
# through a pipe that ends when it has said it or ended.
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
mkfifo "$scratch/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x900x24 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xserver=$!
number=$(timeout 60 head -n 1 "$scratch/display")
case $? in
  0) [ -n "$number" ] || { cat "$scratch/xvfb.log"; echo "Xvfb did not start"; exit 77; } ;;
  124) fail "Xvfb named no display within 60 s" ;;
  *) cat "$scratch/xvfb.log"; echo "Xvfb did not start"; exit 77 ;;
esac
export DISPLAY=:$number
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

# Every wait below is on the X server's events or the program's end, and
# bounded: the steps of a slow machine, never a hang.
await() { python3 "$here/await_window.py" "$@"; }
# Waits for the main window of the program just started and gives it a known
# place and size; prints its id. The program takes the events that follow
# in their order, so what is sent next lands in the window as it is now.
main_window() {
  w=$(await 60) || fail "$step: no window within 60 s"
  xdotool windowmove --sync "$w" 0 0 windowsize --sync "$w" 900 650
  echo "$w"
}
# Waits for a message box over main window $1, painted, and prints "ID KIND".
next_dialog() {
  await 30 --kind --not "$1" || fail "$step: no message within 30 s"
}
shots=0
shoot() { [ -n "${ORLUNE_TEST_SHOTS:-}" ] && xwd -silent -id "$1" >"$ORLUNE_TEST_SHOTS/$2.xwd"; return 0; }
# Sends keys to window $1 (the focus goes there first: there is no window
# manager to give it).
keys() { w=$1; shift; xdotool windowfocus --sync "$w" key --delay 50 "$@"; }
# Clicks at x, y inside window $1.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Expects a message box of kind $2 over main window $1, answers it with
# keys $3..., and waits until it is gone.
answer() {
  main=$1 want=$2; shift 2
  found=$(next_dialog "$main") || exit 1
  set -- $found "$@"
  [ "$2" = "$want" ] || { shoot "$1" unexpected; fail "$step: a $2 message, not a $want"; }
  d=$1; shift 2
  shots=$((shots + 1))
  shoot "$d" "$shots-$want"
  keys "$d" "$@"
  await 10 --gone "$d" || fail "$step: the message did not close"
}
# Waits up to 20 s for the program to end.
wait_for_end() {
  python3 "$here/await_end.py" "$program" 20 || fail "$step: the program did not end"
  wait "$program" 2>/dev/null
  program=
}
# Opens the File menu of main window $1 and, once it shows, ends the
# program from it.
quit_from_menu() {
  keys "$1" alt+f
  await 10 --not "$1" >/dev/null || fail "$step: the File menu did not open"
  keys "$1" x
}
start() {
  "$@" >"$scratch/orlune.log" 2>&1 &
  program=$!
}
# Selects the first item (from the outline), types into its note and moves
# to the second item, which stores the note.
type_into_first_note_and_leave() {
  click "$1" 60 450 && keys "$1" Home
  click "$1" 600 300 && xdotool type --delay 30 "typed words"
  click "$1" 60 450 && keys "$1" Down
}
# Ends the program from its menu, not storing what the editor holds.
quit_without_storing() {
  quit_from_menu "$1"
  answer "$1" question alt+n  # "save the modifications?"
  wait_for_end
}

# (a) The note's outside file is the open document itself.
step="a note kept in the open document"
mkdir "$scratch/a"
doc=$scratch/a/own.ozt
"$make_doc" "$doc" "$doc" || fail "cannot write $doc"
cp "$doc" "$scratch/a-before"
start "$prefix/bin/orlune" "$doc"
main=$(main_window) || exit 1
type_into_first_note_and_leave "$main"
answer "$main" error Return    # refused, naming the document
answer "$main" warning Return  # "leave and lose your changes?": no, stay
cmp -s "$doc" "$scratch/a-before" || fail "$step: leaving the item changed the document"
step="saving with a note kept in the open document"
keys "$main" ctrl+s
answer "$main" error Return
quit_without_storing "$main"
size=$(stat -c %s "$doc")
[ "$size" -ge "$(stat -c %s "$scratch/a-before")" ] || fail "$step: the document shrank to $size bytes"
python3 "$here/../../tools/dump_package.py" --quiet --strict "$doc" || fail "$step: the document is not well formed"
start_and_wait_for_open "$prefix/bin/orlune" "$doc" "$scratch/reopen.log" || fail "$step: the document does not open again"
note "(a) a note kept in the open document: refused twice, the document is whole ($size bytes) and opens"

# (b) The note's outside file on a full disk: a tmpfs in a mount namespace of
# the program's own, so nothing is left mounted whatever happens.
step="a note kept on a full disk"
mkdir -p "$scratch/b/disk"
disk=$scratch/b/disk
# A user namespace where the machine has them, else a mount namespace as root.
can_mount() { $1 sh -c 'mount -t tmpfs -o size=256k tmpfs "$1"' sh "$disk" 2>/dev/null; }
namespace="unshare -rm"
can_mount "$namespace" || namespace="unshare -m"
if can_mount "$namespace"; then
  doc=$scratch/b/notes.ozt
  "$make_doc" "$doc" "$disk/notes.txt" || fail "cannot write $doc"
  # Inside: a note file of some 60 KB, the rest of the disk filled, the
  # program; afterwards what the disk holds is copied out.
  start $namespace sh -c '
    disk=$1 out=$2; shift 2
    mount -t tmpfs -o size=256k tmpfs "$disk" || exit 90
    i=0
    while [ $i -lt 1500 ]; do echo "line $i of the notes kept on this disk"; i=$((i + 1)); done >"$disk/notes.txt"
    cp "$disk/notes.txt" "$out/notes-before.txt"
    dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
    "$@" & child=$!
    trap "kill $child" TERM
    wait $child; status=$?
    cp "$disk/notes.txt" "$out/notes-after.txt"
    ls -A "$disk" >"$out/disk-listing"
    exit $status' sh "$disk" "$scratch/b" "$prefix/bin/orlune" "$doc"
  main=$(main_window) || exit 1
  type_into_first_note_and_leave "$main"
  answer "$main" question Return  # "save your changes into the outside file?": yes
  answer "$main" error Return     # the disk is full
  answer "$main" warning Return   # stay
  quit_without_storing "$main"
  cmp -s "$scratch/b/notes-before.txt" "$scratch/b/notes-after.txt" ||
    fail "$step: the outside file changed: $(wc -c <"$scratch/b/notes-after.txt") bytes after, $(wc -c <"$scratch/b/notes-before.txt") before"
  [ "$(tr '\n' ' ' <"$scratch/b/disk-listing")" = "filler notes.txt " ] ||
    fail "$step: the disk holds $(tr '\n' ' ' <"$scratch/b/disk-listing")"
  note "(b) a note kept on a full disk: refused, the outside file is whole and nothing was left beside it"
else
  note "(b) skipped: this machine does not let the test mount a small tmpfs"
fi

# (c) A pipe, a /proc file and a file that is not a document, given on the command
# line: refused by name at once; the folder holding them is as it was.
mkdir "$scratch/c"
mkfifo "$scratch/c/pipe"
printf 'just some words\n' >"$scratch/c/words.txt"
for target in /proc/self/status "$scratch/c/pipe" "$scratch/c/words.txt"; do
  step="opening $target"
  ls -lA --time-style=full-iso "$scratch/c" >"$scratch/c-before"
  (cd "$scratch/c" && exec "$prefix/bin/orlune" "$target") >"$scratch/orlune.log" 2>&1 &
  program=$!
  main=$(main_window) || exit 1
  # Refused at once: no question offers to view it read-only first.
  answer "$main" error Return
  quit_from_menu "$main"
  wait_for_end
  ls -lA --time-style=full-iso "$scratch/c" >"$scratch/c-after"
  cmp -s "$scratch/c-before" "$scratch/c-after" ||
    fail "$step: the folder changed: $(diff "$scratch/c-before" "$scratch/c-after")"
  [ -p "$scratch/c/pipe" ] || fail "$step: the named pipe is gone"
  note "(c) $target: refused by name, nothing created or written"
done
exit 0
