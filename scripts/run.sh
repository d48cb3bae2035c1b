#!/usr/bin/env bash
# Builds what the program needs (the program, the storage library and their
# data, not the tests) and starts Orlune; arguments go to the program, and a
# relative path in them is taken from the folder run.sh was started in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" orlune dvk orlune_data example_document
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
   command -v xvfb-run >/dev/null; then
  echo "No display found: starting Orlune in a virtual X server (xvfb-run)."
  exec xvfb-run -a "$root/build/orlune" "$@"
fi
exec "$root/build/orlune" "$@"
