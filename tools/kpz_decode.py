#!/usr/bin/env python3
"""Decodes a stream of the storage library's own compression method (pack
method 255) into its original bytes.

Written from the stream layout alone, independently of the library's C++
decoder, so tests can check the encoder against a second reader.

Layout: "KPZ", a version byte 1, then one bit string packed into bytes from
the least significant bit up; a field of n bits is stored low bit first.
Each token starts with a 2-bit kind:
  1  literal run: length-1 (15 bits), then length bytes of 8 bits
  2  match: length-4 (8 bits), distance-1 (15 bits); copies length bytes
     from distance bytes back in the output, overlapping copies repeat
  0  end: Adler-32 (RFC 1950, start value 1) of the output (32 bits)
  3  invalid

Usage: kpz_decode.py INPUT OUTPUT   (exit status 0 on success, 1 when the
stream is damaged, with a message on stderr)
"""

import sys
import zlib


class DamagedStream(Exception):
    pass


class BitReader:
    def __init__(self, data, start):
        self.data = data
        self.pos = start * 8  # absolute bit position

    def read(self, n):
        if self.pos + n > len(self.data) * 8:
            raise DamagedStream("the stream ends inside a field at bit %d" % self.pos)
        value = 0
        for i in range(n):
            byte = self.data[(self.pos + i) >> 3]
            value |= ((byte >> ((self.pos + i) & 7)) & 1) << i
        self.pos += n
        return value

    def read_bytes(self, count):
        if self.pos + 8 * count > len(self.data) * 8:
            raise DamagedStream("a literal run is longer than the stream")
        shift = self.pos & 7
        first = self.pos >> 3
        if shift == 0:
            chunk = self.data[first:first + count]
        else:
            # Each output byte takes the high bits of one input byte and the
            # low bits of the next.
            raw = self.data[first:first + count + 1] + b"\x00"
            chunk = bytes(((raw[k] >> shift) | (raw[k + 1] << (8 - shift))) & 0xFF
                          for k in range(count))
        self.pos += 8 * count
        return chunk


def decode(data):
    if len(data) < 4 or data[:3] != b"KPZ" or data[3] != 1:
        raise DamagedStream("not a version 1 KPZ stream")
    bits = BitReader(data, 4)
    out = bytearray()
    while True:
        kind = bits.read(2)
        if kind == 1:
            length = bits.read(15) + 1
            out += bits.read_bytes(length)
        elif kind == 2:
            length = bits.read(8) + 4
            distance = bits.read(15) + 1
            if distance > len(out):
                raise DamagedStream("a match reaches before the first output byte")
            start = len(out) - distance
            for k in range(length):
                out.append(out[start + k])
        elif kind == 0:
            expected = bits.read(32)
            actual = zlib.adler32(bytes(out), 1)
            if expected != actual:
                raise DamagedStream("checksum %08x, the data give %08x" % (expected, actual))
            return bytes(out)
        else:
            raise DamagedStream("invalid token kind 3")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: kpz_decode.py INPUT OUTPUT\n")
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        result = decode(data)
    except DamagedStream as e:
        sys.stderr.write("kpz_decode: %s\n" % e)
        return 1
    with open(argv[2], "wb") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
