#!/usr/bin/env python3
"""Draws the pictures of the game's options and profiles windows into the sample's collection (data/sample): the
volume sliders' track and knob, the name field and its caret, the list's scroll arrows (four looks side by side:
normal, over, pressed, disabled), the highlight of a profile line and the tile behind the profile list. Standard
library only, through the sample picture script's PNG writer; deterministic like it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_options_pictures import arrow, framed, slider_thumb, slider_track  # noqa: E402
from make_sample_pictures import ROOT, edit_caret, field, write_png  # noqa: E402

COL = os.path.join(ROOT, "assets", "main.col")


def line_highlight(x, y):
    """560 x 44: a soft gold bar behind the line under the pointer."""
    edge = min(x, y, 559 - x, 43 - y)
    return (217, 169, 74, 120 if edge >= 2 else 200)


def list_tile(x, y):
    """32 x 32, tiled behind the list: dark cloth with a faint diagonal weave."""
    weave = (x + y) % 16 < 2 or (x - y) % 16 < 2
    return (34, 44, 62, 255) if weave else (24, 30, 42, 255)


def main():
    write_png(os.path.join(COL, "menu_slider_track.png"), 240, 12, slider_track)
    write_png(os.path.join(COL, "menu_slider_thumb.png"), 20, 28, slider_thumb)
    write_png(os.path.join(COL, "menu_edit_back.png"), 394, 56, field(394, 56))
    write_png(os.path.join(COL, "menu_edit_caret.png"), 2, 24, edit_caret)
    write_png(os.path.join(COL, "menu_arrow_up.png"), 48 * 4, 48, framed(48, 48, 10, arrow(True, 48)))
    write_png(os.path.join(COL, "menu_arrow_down.png"), 48 * 4, 48, framed(48, 48, 10, arrow(False, 48)))
    write_png(os.path.join(COL, "menu_line_over.png"), 560, 44, line_highlight)
    write_png(os.path.join(COL, "profiles_tile.png"), 32, 32, list_tile)


if __name__ == "__main__":
    main()
