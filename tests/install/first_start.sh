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
# Polls CONDITION for a minute (a loaded machine starts slowly).
wait_for() {
  tries=0
  while [ $tries -lt 600 ]; do
    kill -0 "$started" 2>/dev/null || fail "the program ended early"
    "$@" && return 0
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
}
windows() { xdotool search --onlyvisible --class Orlune 2>/dev/null; }
asks() { [ "$(windows | wc -l)" -ge 2 ]; }
wait_for asks || fail "the first-use question did not show"
question=$(windows | tail -n 1)
xdotool windowfocus --sync "$question" key Return
shows() {
  for w in $(windows); do
    [ "$(xdotool getwindowname "$w")" = "$document" ] && main=$w && return 0
  done
  return 1
}
wait_for shows || fail "the window does not show $document: $(for w in $(windows); do xdotool getwindowname "$w"; done)"
python3 "$here/close_window.py" "$main" || fail "could not close the window"
tries=0
while kill -0 "$started" 2>/dev/null; do
  [ $tries -lt 300 ] || fail "the program did not end when its window closed"
  tries=$((tries + 1))
  sleep 0.1
done
wait "$started" || fail "the program ended with status $?"
exit 0
