#!/usr/bin/env python3
"""Draws the sample game's pictures and writes them as PNG files (standard library only: zlib for the
compressed image data). Run from anywhere; the pictures land in data/sample. The output is deterministic, so
re-running it changes nothing unless the drawing changes."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "sample")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255; writes an 8-bit RGBA PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def logo(x, y):
    """A lantern: a warm glow around a flame inside a dark frame with a handle, on a transparent ground."""
    w, h = 128, 128
    cx, cy = w / 2, h * 0.56
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = math.hypot(dx, dy)
    # Glow: transparent far away, warm near the flame.
    glow = max(0.0, 1.0 - r / 60.0) ** 2
    color = [255 * glow, 190 * glow, 60 * glow]
    alpha = 255 * glow
    # Frame: the outline of a rounded box, and a ring on top as the handle.
    inside_box = abs(dx) < 26 and abs(dy) < 34
    on_frame = inside_box and (abs(dx) > 22 or abs(dy) > 30)
    ring = abs(math.hypot(x + 0.5 - cx, y + 0.5 - (cy - 42)) - 9) < 2.2 and y + 0.5 < cy - 36
    if on_frame or ring:
        return (58, 40, 30, 255)
    # Flame: a teardrop, white at the core.
    fy = dy + 6
    flame = (dx / 9.0) ** 2 + (fy / 16.0) ** 2 * (1.6 if fy < 0 else 1.0)
    if flame < 1.0:
        core = 1.0 - flame
        return (255, clamp(200 + 55 * core), clamp(90 + 165 * core ** 2), 255)
    if inside_box:
        return (clamp(color[0] * 0.6 + 40), clamp(color[1] * 0.6 + 25), clamp(color[2] * 0.6 + 20), 255)
    return (clamp(color[0]), clamp(color[1]), clamp(color[2]), clamp(alpha))


def main():
    write_png(os.path.join(ROOT, "assets", "main.col", "logo.png"), 128, 128, logo)


if __name__ == "__main__":
    main()
