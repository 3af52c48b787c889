#!/usr/bin/env python3
"""Saves the screen of an X display as a PNG (for playing the game on a virtual display).

Usage: screenshot.py <output.png> [display]    Reads `xwd -root` of the display (default $DISPLAY); 24/32-bit
TrueColor screens only, which is what Xvfb gives.
"""
import os
import struct
import subprocess
import sys
import zlib


def xwd_to_rgb(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = fields[0:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise SystemExit(f"screenshot: {bits_per_pixel} bits per pixel are not read here")
    pixels = data[header_size + ncolors * 12:]
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line: y * bytes_per_line + width * 4]
        values = struct.unpack(f"{order}{width}I", line)
        row = bytearray(b"\0")
        for v in values:
            row += bytes(((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs))
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def png(width, height, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    env = dict(os.environ)
    if len(sys.argv) > 2:
        env["DISPLAY"] = sys.argv[2]
    data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True, env=env).stdout
    with open(sys.argv[1], "wb") as out:
        out.write(png(*xwd_to_rgb(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
