#!/usr/bin/env python3
"""Waits, on the X server of $DISPLAY, until the program's windows show and
prints their ids: woken by the server's own map and paint events, never by a
clock, and bounded by SECONDS.

    await_window.py SECONDS [--count N] [--not ID]... [--kind]
    await_window.py SECONDS --gone ID

Prints the ids of the first N (default 1) visible windows of class "orlune"
not among the --not ones, one a line. With --kind it waits until the window
is painted and prints "ID KIND", KIND as dialog_kind.py tells it. With
--gone it waits until window ID is no longer visible. Status 1 when that did
not come within SECONDS.
"""
import ctypes
import os
import select
import subprocess
import sys
import time

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
x.XFree.argtypes = [ctypes.c_void_p]
x.XSetErrorHandler.restype = ctypes.c_void_p
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
damage = ctypes.cdll.LoadLibrary("libXdamage.so.1")
damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
damage.XDamageCreate.restype = ctypes.c_ulong
damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
DAMAGE_REPORT_RAW_RECTANGLES = 0

# A window that goes away between the listing and a look at it is no error.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]


x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
x.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ClassHint)]
IS_VIEWABLE = 2
SUBSTRUCTURE_NOTIFY = 1 << 19

args = sys.argv[1:]
if not args:
    sys.exit(__doc__)
deadline = time.monotonic() + float(args.pop(0))
count, excluded, kind, gone = 1, set(), False, None
while args:
    option = args.pop(0)
    if option == "--count":
        count = int(args.pop(0))
    elif option == "--not":
        excluded.add(int(args.pop(0)))
    elif option == "--gone":
        gone = int(args.pop(0))
    elif option == "--kind":
        kind = True
    else:
        sys.exit("await_window: unknown option " + option)

display = x.XOpenDisplay(None)
if not display:
    sys.exit("await_window: cannot open the display")
x.XSetErrorHandler(ERROR_HANDLER)
root = x.XDefaultRootWindow(display)
# Selected before the first look, so a window mapped after it wakes us.
x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
x.XSync(display, 0)


def program_windows():
    root_out, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(n)):
        return []
    ids = [children[i] for i in range(n.value)]
    if children:
        x.XFree(children)
    found = []
    for w in ids:
        if w in excluded:
            continue
        attributes = WindowAttributes()
        if not x.XGetWindowAttributes(display, w, ctypes.byref(attributes)) or attributes.map_state != IS_VIEWABLE:
            continue
        hint = ClassHint()
        if not x.XGetClassHint(display, w, ctypes.byref(hint)):
            continue
        names = [(hint.res_name or b"").lower(), (hint.res_class or b"").lower()]
        if b"orlune" in names:
            found.append(w)
    return found


def dump_kind(w):
    dump = subprocess.run(["xwd", "-silent", "-id", str(w)], capture_output=True).stdout
    here = os.path.dirname(os.path.abspath(__file__))
    return subprocess.run([sys.executable, os.path.join(here, "dialog_kind.py")], input=dump,
                          capture_output=True).stdout.decode().strip()


def wait_for_event():
    """Sleeps until the server sends an event; False at the deadline."""
    while True:
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref((ctypes.c_long * 24)()))
            return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        select.select([x.XConnectionNumber(display)], [], [], left)
        if not x.XPending(display):
            return time.monotonic() < deadline


watched = set()
while gone is not None:
    excluded.clear()
    if gone not in program_windows():
        sys.exit(0)
    if not wait_for_event():
        sys.exit(1)
while True:
    windows = program_windows()
    if len(windows) >= count:
        if not kind:
            print("\n".join(str(w) for w in windows[:count]))
            sys.exit(0)
        w = windows[0]
        if w not in watched:
            # Each paint of the program's into it wakes us: a window mapped
            # with nothing drawn yet reads as blank.
            event_base, error_base = ctypes.c_int(), ctypes.c_int()
            if not damage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
                sys.exit("await_window: the X server has no DAMAGE extension")
            damage.XDamageCreate(display, w, DAMAGE_REPORT_RAW_RECTANGLES)
            watched.add(w)
            x.XSync(display, 0)
        told = dump_kind(w)
        if told and told != "blank":
            print(w, told)
            sys.exit(0)
    if not wait_for_event():
        sys.exit(1)
