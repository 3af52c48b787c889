#!/usr/bin/env python3
"""Draws the pictures of the showcase's options page into its collection (data/showcase): the scroll bar's step
buttons and thumb (each four looks side by side: normal, over, pressed, disabled), the slider's track and thumb,
the combo box's drop button, the tab buttons and the panel behind them, and the sound table's grid lines and cell backs. Standard
library only, through the sample picture script's PNG writer; deterministic like it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_pictures import SHOWCASE_COL, clamp, write_png  # noqa: E402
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


TAB_W, TAB_H = 190, 52
# The panel behind the tabs; the selected tab (the disabled look) takes its fill so that it joins the panel.
PANEL_FILL = (40, 52, 72)
GOLD = (217, 169, 74)
TAB_LOOKS = [((58, 84, 124), GOLD), ((84, 122, 176), (245, 214, 140)), ((34, 50, 78), (190, 140, 60)),
             (PANEL_FILL, GOLD)]


def tab_button(x, y):
    """Four looks of TAB_W x TAB_H: rounded at the top, open at the bottom where the panel joins."""
    fill, rim = TAB_LOOKS[x // TAB_W]
    inside = rounded_distance(x % TAB_W, y, TAB_W, TAB_H + 20, 10)
    if inside < 0:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, inside + 0.5))
    return (rim if inside < 3 else fill) + (alpha,)


def tab_back(x, y):
    """96 x 96, drawn in nine parts: the panel with a gold rim."""
    inside = rounded_distance(x, y, 96, 96, 12)
    if inside < 0:
        return (0, 0, 0, 0)
    alpha = clamp(255 * min(1.0, inside + 0.5))
    return (GOLD + (alpha,)) if inside < 3 else PANEL_FILL + (min(alpha, 240),)


def solid(colour):
    return lambda x, y: colour


def main():
    col = SHOWCASE_COL
    write_png(os.path.join(col, "scroll_up.png"), 18 * 4, 18, framed(18, 18, 4, arrow(True, 18)))
    write_png(os.path.join(col, "scroll_down.png"), 18 * 4, 18, framed(18, 18, 4, arrow(False, 18)))
    write_png(os.path.join(col, "scroll_knob.png"), 14 * 4, 24, framed(14, 24, 5, lambda x, y: False))
    write_png(os.path.join(col, "slider_track.png"), 240, 12, slider_track)
    write_png(os.path.join(col, "slider_thumb.png"), 20, 28, slider_thumb)
    write_png(os.path.join(col, "combo_button.png"), 36 * 4, 36, framed(36, 36, 8, arrow(False, 36)))
    write_png(os.path.join(col, "tab_button.png"), TAB_W * 4, TAB_H, tab_button)
    write_png(os.path.join(col, "tab_back.png"), 96, 96, tab_back)
    # Fifteen line tiles of 3 x 3 on a pitch of 5 (the table drops a pixel on each side of every tile).
    write_png(os.path.join(col, "table_lines.png"), 75, 3, solid(GOLD + (255,)))
    write_png(os.path.join(col, "table_cell.png"), 64, 64, solid((24, 30, 42, 210)))
    write_png(os.path.join(col, "table_title.png"), 64, 64, solid((58, 84, 124, 255)))
    write_png(os.path.join(col, "table_selection.png"), 64, 64, solid((128, 96, 40, 255)))


if __name__ == "__main__":
    main()
