#!/bin/sh
# Run inside xvfb-run: starts PROGRAM without a document, as on its first
# start; answers the first-use question ("view the example document?") with
# Yes; waits until the window's title is DOCUMENT, so the example opened
# from there for writing (a read-only document says so in the title); then
# closes the window as a window manager does and waits for the program to
# end normally, so it stores its settings as at any close.
#   first_start.sh PROGRAM DOCUMENT LOG
program=$1 document=$2 log=$3
here=$(dirname "$0")
# A sanitizer build reports leaks of its own code, not of the desktop's
# libraries it talks to.
LSAN_OPTIONS="suppressions=$(cd "$here" && pwd)/outside_leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
env -u QT_QPA_PLATFORM "$program" >"$log" 2>&1 &
started=$!
fail() {
  echo "$*; the program printed:"
  cat "$log"
  kill "$started" 2>/dev/null
  exit 1
}
# Every wait is on the X server's events or the program's end, bounded: a
# loaded machine starts slowly, and a minute is plenty.
await() { python3 "$here/await_window.py" "$@"; }
shown=$(await 60 --count 2) || fail "the first-use question did not show"
question=$(echo "$shown" | tail -n 1)
xdotool windowfocus --sync "$question" key Return
# The title as xdotool's pattern: the path's own characters, nothing more.
title=$(printf '%s' "$document" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
main=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)
[ -n "$main" ] || fail "the window does not show $document: $(for w in $(xdotool search --onlyvisible --class Orlune); do xdotool getwindowname "$w"; done)"
python3 "$here/close_window.py" "$main" || fail "could not close the window"
python3 "$here/await_end.py" "$started" 30 || fail "the program did not end when its window closed"
wait "$started"
status=$?
started=
[ $status -eq 0 ] || fail "the program ended with status $status"
exit 0
