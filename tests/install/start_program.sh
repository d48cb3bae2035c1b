# Sourced by the install tests. start_and_wait_for_open PROGRAM DOCUMENT LOG
# [DIR] starts PROGRAM offscreen on DOCUMENT (from DIR, default the current
# folder) and returns once the program holds the document open for writing:
# its writable open takes an exclusive lock, which shows in /proc/locks (a
# lock of our own to probe it could make the program's open fail). The
# program is stopped again; on failure what it printed is shown and the
# status is 1.
start_and_wait_for_open() {
  program=$1 document=$2 log=$3 dir=${4:-.}
  (cd "$dir" && exec env QT_QPA_PLATFORM=offscreen "$program" "$document") >"$log" 2>&1 &
  started=$!
  lock=$document
  case $lock in /*) ;; *) lock=$dir/$lock ;; esac
  inode=$(stat -c %i "$lock")
  tries=0
  while [ $tries -lt 600 ]; do  # a minute: a loaded machine starts slowly
    if ! kill -0 "$started" 2>/dev/null; then
      wait "$started"
      echo "$program ended with status $? on $document; it printed:"
      cat "$log"
      return 1
    fi
    if awk -v pid="$started" -v inode="$inode" \
           '$2 == "FLOCK" && $4 == "WRITE" && $5 == pid && $6 ~ (":" inode "$") { found = 1 } END { exit !found }' \
           /proc/locks; then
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
