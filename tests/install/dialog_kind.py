#!/usr/bin/env python3
"""Tells from a window dump (xwd, 24-bit) what kind of message box it shows,
by the colour of the icon in its upper left corner: "error" (red), "warning"
(yellow), "question" (anything else drawn), "blank" (not painted yet).

    xwd -id WINDOW | dialog_kind.py
"""
import struct
import sys

data = sys.stdin.buffer.read()
if len(data) < 100:
    print("blank")
    sys.exit(0)
fields = struct.unpack(">25I", data[:100])
header_size, width, height = fields[0], fields[4], fields[5]
byte_order, bits_per_pixel, bytes_per_line, colours = fields[7], fields[11], fields[12], fields[19]
if bits_per_pixel != 32:
    sys.exit("dialog_kind: a %d-bit dump; the test's X server runs at 24 bits" % bits_per_pixel)
pixels = data[header_size + colours * 12:]
red = yellow = drawn = 0
first = None
for y in range(4, min(height, 56)):
    for x in range(4, min(width, 56)):
        at = y * bytes_per_line + 4 * x
        b, g, r = pixels[at], pixels[at + 1], pixels[at + 2]
        if byte_order:  # most significant byte first
            r, g, b = pixels[at + 1], pixels[at + 2], pixels[at + 3]
        if first is None:
            first = (r, g, b)
        if (r, g, b) != first:
            drawn += 1
        if r > 170 and g < 90 and b < 90:
            red += 1
        elif r > 190 and g > 160 and b < 110:
            yellow += 1
if red > 40:
    print("error")
elif yellow > 40:
    print("warning")
elif drawn > 40:
    print("question")
else:
    print("blank")
