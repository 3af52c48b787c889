#!/usr/bin/env python3
"""Draws the sample's cursor pictures: the engine's pointer, hand, text beam and hourglass and the game's item,
gear, hand, fist, magnifier and arrow cursors, 48 x 48 with the hot spot in the middle (the engine centres a cursor
picture on the pointer). Standard library only, through the sample picture script's PNG writer; deterministic like
it. Writes the pictures and their descriptions into data/sample/assets/main.col."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_pictures import ROOT, clamp, write_png  # noqa: E402

SIZE = 48
C = SIZE / 2.0
OUTLINE = (20, 16, 24)
WHITE = (250, 248, 240)
GOLD = (236, 186, 70)
SKIN = (240, 200, 160)


def inside(poly, x, y):
    """Even-odd point-in-polygon test."""
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def edge_distance(poly, x, y):
    best = 1e9
    for i in range(len(poly)):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % len(poly)]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1.0)))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
    return best


def polygon(poly, fill):
    """A shape: fill inside, a dark outline 1.5 px wide around it."""
    def shape(x, y):
        d = edge_distance(poly, x, y)
        if inside(poly, x, y):
            return OUTLINE if d < 1.5 else fill
        return OUTLINE if d < 1.0 else None
    return shape


def circle(cx, cy, r, fill, ring=None):
    """A disc (or a ring of that width) with a dark outline."""
    def shape(x, y):
        d = math.hypot(x - cx, y - cy)
        if ring is not None:
            if abs(d - r) < ring / 2.0:
                return fill if abs(d - r) < ring / 2.0 - 1.5 else OUTLINE
            return None
        if d < r:
            return fill if d < r - 1.5 else OUTLINE
        return None
    return shape


def layers(*shapes):
    """The last shape that draws a point wins."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        color = None
        for shape in shapes:
            c = shape(px, py)
            if c is not None:
                color = c
        return (0, 0, 0, 0) if color is None else (clamp(color[0]), clamp(color[1]), clamp(color[2]), 255)
    return pixel


# The arrow pointer with its tip on the hot spot.
POINTER = [(C, C), (C, C + 20), (C + 5, C + 15), (C + 9, C + 23), (C + 12, C + 21), (C + 8, C + 13), (C + 15, C + 13)]
# A hand pointing up, the tip of its finger on the hot spot.
HAND = [(C - 3, C), (C + 3, C), (C + 3, C + 9), (C + 12, C + 10), (C + 12, C + 22), (C - 6, C + 22), (C - 9, C + 12),
        (C - 3, C + 12)]
FIST = [(C - 9, C - 6), (C + 9, C - 6), (C + 11, C + 2), (C + 9, C + 10), (C - 9, C + 10), (C - 11, C + 2)]


def arrow(direction):
    """A thick arrow through the hot spot, pointing left, right, up or down."""
    right = [(C - 14, C - 5), (C + 2, C - 5), (C + 2, C - 12), (C + 15, C), (C + 2, C + 12), (C + 2, C + 5),
             (C - 14, C + 5)]
    turns = {"right": 0, "down": 1, "left": 2, "up": 3}[direction]
    points = right
    for _ in range(turns):
        points = [(C - (y - C), C + (x - C)) for x, y in points]
    return polygon(points, GOLD)


def magnifier(glass):
    return layers(polygon([(C + 5, C + 3), (C + 8, C + 0), (C + 19, C + 12), (C + 16, C + 15)], (90, 60, 40)),
                  circle(C - 3, C - 3, 11, glass), circle(C - 3, C - 3, 11, (190, 190, 200), ring=5))


def hourglass():
    glass = [(C - 10, C - 16), (C + 10, C - 16), (C + 1.5, C), (C + 10, C + 16), (C - 10, C + 16), (C - 1.5, C)]
    sand_top = [(C - 6, C - 9), (C + 6, C - 9), (C, C - 1)]
    sand_bottom = [(C, C + 6), (C + 8, C + 14), (C - 8, C + 14)]
    return layers(polygon(glass, (200, 220, 240)), polygon(sand_top, GOLD), polygon(sand_bottom, GOLD),
                  polygon([(C - 13, C - 19), (C + 13, C - 19), (C + 13, C - 16), (C - 13, C - 16)], (90, 60, 40)),
                  polygon([(C - 13, C + 16), (C + 13, C + 16), (C + 13, C + 19), (C - 13, C + 19)], (90, 60, 40)))


def text_beam():
    return layers(polygon([(C - 6, C - 16), (C + 6, C - 16), (C + 6, C - 13), (C + 1.5, C - 13), (C + 1.5, C + 13),
                           (C + 6, C + 13), (C + 6, C + 16), (C - 6, C + 16), (C - 6, C + 13), (C - 1.5, C + 13),
                           (C - 1.5, C - 13), (C - 6, C - 13)], WHITE))


def gear(cx, cy):
    def shape(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        teeth = 7.5 if math.cos(8 * math.atan2(dy, dx)) > 0.2 else 6.0
        if d < 2.5:
            return None
        if d < teeth:
            return (160, 170, 180) if d < teeth - 1.3 and d > 3.8 else OUTLINE
        return None
    return shape


CURSORS = {
    "gui_cursors_pointer": layers(polygon(POINTER, WHITE)),
    "gui_cursors_hand": layers(polygon(HAND, SKIN)),
    "gui_cursors_text": text_beam(),
    "gui_cursors_hourglass": hourglass(),
    "gui_cursors_pointer_item": layers(polygon(POINTER, WHITE),
                                       polygon([(C + 10, C + 4), (C + 20, C + 4), (C + 20, C + 14), (C + 10, C + 14)],
                                               (170, 110, 60))),
    "gui_cursors_pointer_gear": layers(polygon(POINTER, WHITE), gear(C + 15, C + 8)),
    "gui_cursors_hand_point": layers(polygon(HAND, (250, 214, 170))),
    "gui_cursors_hand_fist": layers(polygon(FIST, SKIN)),
    "gui_cursors_magnifier": magnifier((170, 210, 240)),
    "gui_cursors_magnifier_puzzle": magnifier((120, 200, 120)),
    "gui_cursors_arrow_left": layers(arrow("left")),
    "gui_cursors_arrow_right": layers(arrow("right")),
    "gui_cursors_arrow_up": layers(arrow("up")),
    "gui_cursors_arrow_down": layers(arrow("down")),
}

DESCRIPTION = """<?xml version="1.0" encoding="UTF-8"?>
<Image id="{name}">
	<profile id="cp" file="{name}.png"/>
	<profile id="ru" file="{name}.png"/>
</Image>
"""


def main():
    col = os.path.join(ROOT, "assets", "main.col")
    for name, pixel in CURSORS.items():
        write_png(os.path.join(col, name + ".png"), SIZE, SIZE, pixel)
        with open(os.path.join(col, name + ".xml"), "w", encoding="utf-8", newline="\n") as f:
            f.write(DESCRIPTION.format(name=name))


if __name__ == "__main__":
    main()
