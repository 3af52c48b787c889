#!/usr/bin/env python3
"""Draws the sample game's intro pictures (the splash of data/sample/branches): a 16:9 title card and a 2:1 one,
whose sides the game's 4:3 and 16:9 screens cut off. Standard library only; deterministic."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_pictures import ROOT, clamp, write_png  # noqa: E402


def card(width, height, hue):
    def pixel(x, y):
        # A dusk gradient with a lantern glow in the middle.
        t = y / (height - 1)
        dx = (x - width / 2) / (height / 2)
        dy = (y - height / 2) / (height / 2)
        glow = max(0.0, 1.0 - math.sqrt(dx * dx + dy * dy) * 1.6)
        r = clamp(20 + 60 * t + 235 * glow * glow)
        g = clamp(16 + 30 * t + 190 * glow * glow)
        b = clamp(hue - 50 * t + 60 * glow)
        return (r, g, b, 255)
    return pixel


def main():
    out = os.path.join(ROOT, "branches")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "01_lantern.png"), 480, 270, card(480, 270, 110))
    write_png(os.path.join(out, "02_keep_wide.png"), 512, 256, card(512, 256, 150))


if __name__ == "__main__":
    main()
