#!/usr/bin/env python3
"""Draws the button's four looks side by side (normal, over, pressed, disabled), which the game's buttons use
(data/sample), the four looks of the main menu's round Quit button in the same order (data/sample), and the showcase widgets page's check box parts (box, mark and their grey variants) in one atlas
(data/showcase). Standard library only,
through the sample picture script's PNG writer; deterministic like it."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_pictures import ROOT, SHOWCASE_COL, clamp, write_png  # noqa: E402

FRAME_W, FRAME_H = 160, 48
# Fill (top colour) and rim of each look, in the order of the state mask "nopd".
LOOKS = [
    ((58, 84, 124), (217, 169, 74)),
    ((84, 122, 176), (245, 214, 140)),
    ((34, 50, 78), (190, 140, 60)),
    ((92, 92, 96), (150, 150, 150)),
]


def rounded_distance(x, y, w, h, r):
    """How far inside a rounded rectangle of w x h with corner radius r the pixel centre lies (negative outside)."""
    px, py = x + 0.5, y + 0.5
    dx = max(r - px, px - (w - r), 0.0)
    dy = max(r - py, py - (h - r), 0.0)
    if dx > 0 and dy > 0:
        return r - math.hypot(dx, dy)
    return min(px, py, w - px, h - py)


def button_strip(x, y):
    look = x // FRAME_W
    fill, rim = LOOKS[look]
    inside = rounded_distance(x % FRAME_W, y, FRAME_W, FRAME_H, 12)
    if inside < 0:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, inside + 0.5))
    if inside < 3:
        return rim + (alpha,)
    # A soft vertical light: brighter at the top, darker at the bottom (the pressed look the other way).
    t = y / (FRAME_H - 1)
    shade = 1.15 - 0.3 * t if look != 2 else 0.85 + 0.3 * t
    return tuple(clamp(c * shade) for c in fill) + (alpha,)


ROUND = 96


def quit_round(x, y):
    """Four discs of ROUND pixels, transparent around them, with a cross in the middle."""
    look = x // ROUND
    fill, rim = LOOKS[look]
    px, py = x % ROUND + 0.5 - ROUND / 2, y + 0.5 - ROUND / 2
    inside = ROUND / 2 - 1 - math.hypot(px, py)
    if inside < 0:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, inside + 0.5))
    if inside < 4:
        return rim + (alpha,)
    cross = min(abs(px - py), abs(px + py)) / math.sqrt(2)
    if cross < 4 and max(abs(px), abs(py)) < 20:
        return rim + (255,)
    shade = 1.15 - 0.3 * (y / (ROUND - 1)) if look != 2 else 0.85 + 0.3 * (y / (ROUND - 1))
    return tuple(clamp(c * shade) for c in fill) + (alpha,)


def check_parts(x, y):
    """Four 32 x 32 cells: box, mark, grey box, grey mark."""
    cell, cx, cy = x // 32, x % 32, y
    grey = cell >= 2
    if cell % 2 == 0:
        inside = rounded_distance(cx, cy, 32, 32, 6)
        if inside < 0:
            return (0, 0, 0, 0)
        if inside < 3:
            return (150, 150, 150, 255) if grey else (217, 169, 74, 255)
        return (24, 30, 42, 230)
    # The mark: two strokes of a tick.
    px, py = cx + 0.5, cy + 0.5

    def stroke(ax, ay, bx, by):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - (ax + t * vx), py - (ay + t * vy))

    d = min(stroke(8, 16, 14, 23), stroke(14, 23, 25, 9))
    if d > 3.2:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, 3.2 - d))
    return ((170, 170, 170) if grey else (120, 230, 110)) + (alpha,)


def main():
    col = os.path.join(ROOT, "assets", "main.col")
    write_png(os.path.join(col, "button_strip.png"), FRAME_W * 4, FRAME_H, button_strip)
    write_png(os.path.join(col, "quit_round.png"), ROUND * 4, ROUND, quit_round)
    write_png(os.path.join(SHOWCASE_COL, "check_parts.png"), 128, 32, check_parts)


if __name__ == "__main__":
    main()
