#!/usr/bin/env python3
"""Draws the pictures of the sample's options page: the scroll bar's step buttons and thumb (each four looks side
by side: normal, over, pressed, disabled), the slider's track and thumb, and the combo box's drop button. Standard
library only, through the sample picture script's PNG writer; deterministic like it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_pictures import ROOT, clamp, write_png  # noqa: E402
from make_widget_pictures import rounded_distance  # noqa: E402

# Fill and rim of each look, in the order of the state mask "nopd".
LOOKS = [
    ((58, 84, 124), (217, 169, 74)),
    ((84, 122, 176), (245, 214, 140)),
    ((34, 50, 78), (190, 140, 60)),
    ((92, 92, 96), (150, 150, 150)),
]


def framed(size_w, size_h, radius, mark):
    """A strip of four rounded looks of size_w x size_h; mark(x, y) -> True paints the rim colour inside."""
    def pixel(x, y):
        look = x // size_w
        fill, rim = LOOKS[look]
        inside = rounded_distance(x % size_w, y, size_w, size_h, radius)
        if inside < 0:
            return (0, 0, 0, 0)
        alpha = clamp(255 * min(1.0, inside + 0.5))
        if inside < 2 or mark(x % size_w, y):
            return rim + (alpha,)
        return fill + (alpha,)
    return pixel


def arrow(up, size):
    """A triangle pointing up or down in a size x size cell."""
    def mark(x, y):
        cx = size / 2.0
        row = (y - 4) if up else (size - 5 - y)
        return 0 <= row <= size - 9 and abs(x + 0.5 - cx) <= row / 2.0 + 0.5
    return mark


def slider_track(x, y):
    """240 x 12: a dark groove with a light rim."""
    inside = rounded_distance(x, y, 240, 12, 6)
    if inside < 0:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, inside + 0.5))
    return ((217, 169, 74) if inside < 2 else (24, 30, 42)) + (alpha,)


def slider_thumb(x, y):
    """20 x 28: a light knob."""
    inside = rounded_distance(x, y, 20, 28, 6)
    if inside < 0:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, inside + 0.5))
    return ((190, 140, 60) if inside < 2 else (245, 214, 140)) + (alpha,)


def main():
    col = os.path.join(ROOT, "assets", "main.col")
    write_png(os.path.join(col, "scroll_up.png"), 18 * 4, 18, framed(18, 18, 4, arrow(True, 18)))
    write_png(os.path.join(col, "scroll_down.png"), 18 * 4, 18, framed(18, 18, 4, arrow(False, 18)))
    write_png(os.path.join(col, "scroll_knob.png"), 14 * 4, 24, framed(14, 24, 5, lambda x, y: False))
    write_png(os.path.join(col, "slider_track.png"), 240, 12, slider_track)
    write_png(os.path.join(col, "slider_thumb.png"), 20, 28, slider_thumb)
    write_png(os.path.join(col, "combo_button.png"), 36 * 4, 36, framed(36, 36, 8, arrow(False, 36)))


if __name__ == "__main__":
    main()
