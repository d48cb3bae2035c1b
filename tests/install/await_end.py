#!/usr/bin/env python3
"""Waits until process PID has ended, woken by the kernel when it ends (a
process descriptor), bounded by SECONDS; status 1 when it still runs.

    await_end.py PID SECONDS
"""
import os
import select
import sys

if len(sys.argv) != 3:
    sys.exit(__doc__)
try:
    process = os.pidfd_open(int(sys.argv[1]))
except ProcessLookupError:
    sys.exit(0)
ended, _, _ = select.select([process], [], [], float(sys.argv[2]))
sys.exit(0 if ended else 1)
