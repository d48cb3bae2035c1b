# Sourced by the install tests. start_and_wait_for_open PROGRAM DOCUMENT LOG
# [DIR] starts PROGRAM offscreen on DOCUMENT (from DIR, default the current
# folder) and returns once the program holds the document open for writing:
# its writable open takes an exclusive lock. The program is stopped again;
# on failure what it printed is shown and the status is 1.
start_and_wait_for_open() {
  program=$1 document=$2 log=$3 dir=${4:-.}
  (cd "$dir" && exec env QT_QPA_PLATFORM=offscreen "$program" "$document") >"$log" 2>&1 &
  started=$!
  lock=$document
  case $lock in /*) ;; *) lock=$dir/$lock ;; esac
  tries=0
  while [ $tries -lt 600 ]; do  # a minute: a loaded machine starts slowly
    if ! kill -0 "$started" 2>/dev/null; then
      wait "$started"
      echo "$program ended with status $? on $document; it printed:"
      cat "$log"
      return 1
    fi
    flock -n -E 75 "$lock" true
    if [ $? -eq 75 ]; then
      kill "$started"; wait "$started" 2>/dev/null
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  kill "$started"; wait "$started" 2>/dev/null
  echo "$program did not open $document; it printed:"
  cat "$log"
  return 1
}
