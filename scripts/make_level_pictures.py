#!/usr/bin/env python3
"""Draws the pictures of the sample's level page: the leaf that falls through the demo scene. Standard library
only, through the sample picture script's PNG writer; deterministic like it."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_pictures import ROOT, clamp, write_png  # noqa: E402

SIZE = 48


def leaf(x, y):
    """An autumn leaf on a transparent ground: a pointed oval turned a little, orange to red along its length,
    with a darker midrib and a short stalk."""
    cx, cy = SIZE / 2.0, SIZE / 2.0
    angle = -0.6
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    # Along (u) and across (v) the leaf.
    u = dx * math.cos(angle) + dy * math.sin(angle)
    v = -dx * math.sin(angle) + dy * math.cos(angle)
    half_length, half_width = 19.0, 10.0
    t = u / half_length
    if abs(t) < 1.0:
        # Pointed at both ends: the width falls off faster than an ellipse's.
        width = half_width * (1.0 - t * t) ** 0.8
        edge = width - abs(v)
        if edge > -0.5:
            alpha = clamp(255 * min(1.0, edge + 0.5))
            shade = (t + 1.0) / 2.0
            r, g, b = 235 - 40 * shade, 150 - 110 * shade, 40 - 20 * shade
            if abs(v) < 0.9:
                r, g, b = r * 0.6, g * 0.55, b * 0.5
            return (clamp(r), clamp(g), clamp(b), alpha)
    # The stalk beyond the leaf's lower end.
    if -half_length - 6.0 < u <= -half_length + 1.0 and abs(v) < 1.0:
        return (120, 70, 30, 255)
    return (0, 0, 0, 0)


def main():
    col = os.path.join(ROOT, "assets", "main.col")
    write_png(os.path.join(col, "leaf.png"), SIZE, SIZE, leaf)


if __name__ == "__main__":
    main()
