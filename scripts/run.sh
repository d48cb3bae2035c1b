#!/usr/bin/env bash
# Builds Orlune and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting Orlune in a virtual X server (xvfb-run)."
  exec xvfb-run -a build/orlune "$@"
fi
exec build/orlune "$@"
