#!/usr/bin/env python3
"""Draws the sample game's pictures and writes them as PNG, GIF and JPEG files (standard library only, and
cjpeg from libjpeg-turbo-progs for the JPEG). Run from anywhere; the game's pictures land in data/sample, the
showcase's (its pages' fields, masks, portraits, texture containers, map and flame) in data/showcase. The output is
deterministic, so re-running it changes nothing unless the drawing changes.

The sample's bitmap font (its glyph atlas and geometry) is made from DejaVu Sans by the project's own tool,
lkfontatlas: build it first (make build), or name it with LK_FONT_ATLAS=path. Its output is kept in the source
tree, so a clean clone runs without FreeType's help and the reference pictures do not follow FreeType's version."""
import math
import os
import struct
import subprocess
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "sample")
# The showcase's own pictures: its package, laid over the game's folder.
SHOWCASE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "showcase")
SHOWCASE_COL = os.path.join(SHOWCASE_ROOT, "assets", "showcase.col")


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


def spark(x, y):
    """A soft white spot for particles: an opaque core fading to nothing at its rim; the particles tint it."""
    r = math.hypot(x + 0.5 - 16, y + 0.5 - 16) / 16
    a = max(0.0, 1.0 - r) ** 1.5
    return (255, 255, 255, clamp(a * 255))


def write_jpeg(path, width, height, pixel, quality=90):
    """pixel(x, y) -> (r, g, b); writes a baseline JPEG through cjpeg from a binary PPM."""
    ppm = bytearray(b"P6 %d %d 255\n" % (width, height))
    for y in range(height):
        for x in range(width):
            ppm.extend(pixel(x, y))
    jpeg = subprocess.run(["cjpeg", "-quality", str(quality), "-optimize"], input=bytes(ppm), stdout=subprocess.PIPE,
                          check=True).stdout
    with open(path, "wb") as f:
        f.write(jpeg)


def lzw_literals(indexes):
    """GIF LZW data of 8-bit indexes sent as literals only: 9-bit codes with a clear code before the table
    would need wider ones. Larger than real compression, but simple and valid."""
    clear, end = 256, 257
    codes = []
    for i, index in enumerate(indexes):
        if i % 250 == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    out = bytearray()
    bits = 0
    count = 0
    for code in codes:
        bits |= code << count
        count += 9
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(path, width, height, palette, frames, delay):
    """frames: lists of width x height palette indexes; palette: 256 RGB triples. Loops forever."""
    gif = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0))
    for r, g, b in palette:
        gif.extend((r, g, b))
    gif.extend(b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00")
    for frame in frames:
        gif.extend(b"\x21\xF9\x04" + struct.pack("<BHBB", 0x08, delay, 0, 0))
        gif.extend(b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08")
        data = lzw_literals(frame)
        for at in range(0, len(data), 255):
            block = data[at:at + 255]
            gif.append(len(block))
            gif.extend(block)
        gif.append(0)
    gif.append(0x3B)
    ensure_folder(path)
    with open(path, "wb") as f:
        f.write(gif)


def background(x, y):
    """Dusk over a keep: a sky darkening upwards, stars, a moon and the wall and towers in silhouette."""
    w, h = 1366, 768
    t = y / h
    sky = (int(20 + 60 * t), int(24 + 50 * t), int(60 + 50 * t))
    # Stars on a fixed pseudo-random pattern in the upper half.
    if t < 0.5 and ((x * 7919 + y * 104729) % 997) == 0:
        sky = (230, 230, 210)
    mx, my = x - 1050, y - 170
    if mx * mx + my * my < 55 * 55:
        sky = (235, 228, 190)
    ground = h * 0.78 + 12 * math.sin(x / 90.0)
    wall = h * 0.55
    towers = ((260, 360), (620, 700), (980, 1060))
    in_tower = any(a <= x < b for a, b in towers) and y > h * 0.40
    crenel = y > wall - 18 and (x // 24) % 2 == 0
    if y > ground:
        return (22, 34, 24)
    if (y > wall or in_tower or crenel) and 150 < x < 1220:
        # Lit windows in the towers.
        for a, b in towers:
            if a + 30 <= x < a + 50 and h * 0.46 < y < h * 0.52:
                return (250, 190, 80)
        return (30, 28, 38)
    return sky


def hall(x, y):
    """Inside the keep, scene_b: a wall of stone blocks, a window on the dusk with the moon, the arch back out on
    the left, a wooden chest on the floor and a shelf under the wall's screen. As wide as the scene, which pans."""
    w, h = 1600, 768
    floor = h * 0.74
    # The arch back to scene_a: the dusk outside, seen through the wall.
    ax, ay = x - 70, y - 330
    if 10 <= x < 130 and (y >= 330 and y < 560 or ax * ax + (ay * 2) ** 2 < 60 * 60 and y < 330):
        return (int(30 + 40 * y / h), int(30 + 30 * y / h), int(70 + 30 * y / h))
    # The chest: a box with a lid, bands and a lock.
    if 505 <= x < 695 and 470 <= y < 600:
        if 590 <= x < 610 and 500 <= y < 530:
            return (220, 190, 90)
        if (x - 505) % 60 < 8 or 500 <= y < 508:
            return (90, 70, 50)
        grain = 8 * math.sin(y / 3.0 + x / 40.0)
        return (clamp(120 + grain), clamp(78 + grain), 40)
    if y > floor:
        # Flagstones, darker towards the front.
        t = (y - floor) / (h - floor)
        joint = int(y - floor) % 48 < 2 or (x + (int((y - floor) // 48) % 2) * 60) % 120 < 2
        v = 60 - int(25 * t) - (18 if joint else 0)
        return (v, v - 4, v - 10)
    # A window on the dusk with the moon, high on the right.
    if 1040 <= x < 1240 and 90 <= y < 300:
        mx, my = x - 1160, y - 170
        if mx * mx + my * my < 40 * 40:
            return (235, 228, 190)
        t = y / h
        return (int(20 + 60 * t), int(24 + 50 * t), int(60 + 50 * t))
    # Stone blocks in courses, with mortar; a warm light in the middle of the hall.
    course = int(y // 40)
    joint = int(y) % 40 < 3 or (x + (course % 2) * 45) % 90 < 3
    dx, dy = (x - 683) / w, (y - 300) / h
    light = max(0.0, 1.0 - 2.2 * math.sqrt(dx * dx + dy * dy))
    shade = ((x // 90 + course * 7) % 5) * 4
    v = 52 + shade + int(48 * light) - (22 if joint else 0)
    return (clamp(v + 8), clamp(v), clamp(v - 10))


ATLAS_COLOURS = ((220, 70, 60), (70, 170, 90), (70, 110, 220), (230, 200, 70))


def atlas(x, y):
    """Four 32 x 32 gems in a 64 x 64 atlas: a diamond of each colour, lighter towards its top left."""
    cell = (y // 32) * 2 + x // 32
    r, g, b = ATLAS_COLOURS[cell]
    dx, dy = x % 32 - 15.5, y % 32 - 15.5
    if abs(dx) + abs(dy) > 14:
        return (0, 0, 0, 0)
    light = 1.0 + 0.4 * max(0.0, -(dx + dy) / 28.0)
    return (clamp(r * light), clamp(g * light), clamp(b * light), 255)


def flame_frames():
    """Eight 32 x 48 frames of a flickering flame on a dark ground, palette: 0 dark, 1..255 warm ramp."""
    palette = [(16, 12, 20)] + [(clamp(60 + i * 0.8), clamp(i * 0.75), clamp(max(0, i - 170) * 2.5))
                                for i in range(1, 256)]
    frames = []
    for f in range(8):
        sway = 3.0 * math.sin(f * math.pi / 4)
        frame = []
        for y in range(48):
            for x in range(32):
                up = (47 - y) / 40.0
                cx = 16 + sway * up
                width = 10 * (1 - up) ** 0.7 if up < 1 else 0
                d = abs(x + 0.5 - cx)
                heat = max(0.0, 1 - d / width) * max(0.0, 1 - up * 0.9) if width > 0 else 0
                frame.append(min(255, int(heat * 300)))
        frames.append(frame)
    return palette, frames


def panel_frame(x, y):
    """A window frame drawn in nine parts: a light rim, a darker band, an opaque middle (nothing under a dialog
    shows through it)."""
    edge = min(x, y, 95 - x, 95 - y)
    if edge < 3:
        return (235, 215, 160, 255)
    if edge < 10:
        return (120, 90, 60, 255)
    return (40, 50, 70, 255)


def field(width, height):
    """The field of an edit box: a light rim around a dark, slightly blue inside."""
    def pixel(x, y):
        if min(x, y, width - 1 - x, height - 1 - y) < 2:
            return (235, 215, 160, 255)
        return (18, 24, 36, 240)
    return pixel


def scroll_back(x, y):
    """The track of a scroll bar, 14 x 14: a dark groove with a thin rim."""
    if min(x, y, 13 - x, 13 - y) < 1:
        return (120, 90, 60, 255)
    return (30, 36, 48, 255)


def scroll_thumb(x, y):
    """The thumb of a scroll bar, 14 x 14: a light block, the same when stretched along the bar."""
    return (235, 215, 160, 255)


def edit_caret(x, y):
    """The caret, a light bar 2 x 24."""
    return (250, 240, 215, 255)


# The characters the sample's texts use, in English and German: printable ASCII and the German letters.
FONT_CHARACTERS = "".join(chr(c) for c in range(33, 127)) + "ÄÖÜäöüß„“–’…"
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_PIXEL_HEIGHT = 18
# The game's large font "font_hog_35": the sample's characters and the Russian alphabet, at 35 pixels.
HOG_FONT_CHARACTERS = FONT_CHARACTERS + "".join(chr(c) for c in range(0x410, 0x450)) + "ЁёÉé«»"
HOG_FONT_PIXEL_HEIGHT = 35
# "font_hog": the words of a search's list, and the developer overlay's two lines, at 24 pixels.
HOG_LIST_FONT_PIXEL_HEIGHT = 24


def effect_mask(x, y):
    """The render mask of the effects page: a disc that fades out at its rim, cut by clear slats."""
    r = math.hypot(x + 0.5 - 64, y + 0.5 - 64)
    alpha = 255 * max(0.0, min(1.0, (60 - r) / 16.0))
    if y % 16 < 4:
        alpha = 0
    return (255, 255, 255, clamp(alpha))


def effect_emblem(x, y):
    """The picture of the effects page: a faceted hexagonal gem with hard edges and a hole in its middle, on a
    clear ground, so that outlines, shadows and blurs have edges to work on."""
    dx, dy = x + 0.5 - 64, y + 0.5 - 64
    angle = math.atan2(dy, dx)
    # Distance to the hexagon's edge along this direction (flat sides at 30 degrees steps).
    sector = (angle + math.pi / 6) % (math.pi / 3) - math.pi / 6
    r = math.hypot(dx, dy) * math.cos(sector)
    if r > 52 or math.hypot(dx, dy) < 11:
        return (0, 0, 0, 0)
    facet = int(((angle + math.pi) / (math.pi / 3)) % 6)
    shade = 0.55 + 0.08 * facet
    if r < 28:
        shade += 0.25
    return (clamp(60 * shade), clamp(200 * shade), clamp(190 * shade), 255)


def portrait_frame(x, y):
    """The frame of the portraits' image boxes, 48 x 48 in nine parts: a gilded rim, a dark wooden band and a
    clear middle where the portrait shows."""
    edge = min(x, y, 47 - x, 47 - y)
    if edge < 3:
        return (240, 205, 110, 255)
    if edge < 5:
        return (160, 120, 50, 255)
    if edge < 14:
        shade = 1.0 - 0.04 * (edge - 5)
        return (clamp(96 * shade), clamp(62 * shade), clamp(36 * shade), 255)
    return (0, 0, 0, 0)


def portrait(sky, coat):
    """A portrait of 160 x 200: a bust (head and shoulders) before a sky that darkens upwards."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        t = py / 200.0
        color = [c * (0.55 + 0.45 * t) for c in sky]
        if ((px - 80) / 34.0) ** 2 + ((py - 78) / 42.0) ** 2 < 1.0:
            light = 1.0 - 0.35 * max(0.0, (px - 80) / 34.0)
            color = [232 * light, 190 * light, 160 * light]
        elif py > 118 and ((px - 80) / 74.0) ** 2 + ((py - 205) / 82.0) ** 2 < 1.0:
            color = list(coat)
        return (clamp(color[0]), clamp(color[1]), clamp(color[2]), 255)
    return pixel


def spotlight_mask(x, y):
    """The spotlight's mask, 300 x 200: a round light with a soft rim on a clear ground."""
    r = math.hypot(x + 0.5 - 150, y + 0.5 - 100)
    return (255, 255, 255, clamp(255 * max(0.0, min(1.0, (78 - r) / 22.0))))


def spotlight_stage(x, y):
    """What the spotlight falls on, 340 x 200: a wall of warm bricks in courses of 20 pixels, dark joints."""
    row = y // 20
    shift = 20 if row % 2 else 0
    in_joint = y % 20 < 2 or (x + shift) % 40 < 2
    if in_joint:
        return (60, 40, 30, 255)
    grain = ((x * 7 + y * 13 + row * 31) % 17) / 17.0
    return (clamp(190 + 30 * grain), clamp(110 + 20 * grain), clamp(70 + 15 * grain), 255)


def progress_frame(x, y):
    """The progress bar's frame, 30 x 24 in nine parts: a light rim around a dark groove."""
    edge = min(x, y, 29 - x, 23 - y)
    if edge < 2:
        return (235, 215, 160, 255)
    return (24, 30, 44, 255)


def progress_fill(x, y):
    """The progress bar's filling, 30 x 24 in nine parts: a warm band inside the frame's rim, lighter on top."""
    edge = min(x, y, 29 - x, 23 - y)
    if edge < 3:
        return (0, 0, 0, 0)
    light = 1.0 - 0.03 * y
    return (clamp(250 * light), clamp(170 * light), clamp(60 * light), 255)


def write_frames_page_pictures(col):
    """The pictures of the image boxes, the spotlight and the progress bar."""
    write_png(os.path.join(col, "portrait_frame.png"), 48, 48, portrait_frame)
    write_png(os.path.join(col, "portrait_a.png"), 160, 200, portrait((120, 160, 220), (60, 70, 130)))
    write_png(os.path.join(col, "portrait_b.png"), 160, 200, portrait((220, 150, 110), (40, 100, 70)))
    write_png(os.path.join(col, "spotlight_mask.png"), 300, 200, spotlight_mask)
    write_png(os.path.join(col, "spotlight_stage.png"), 340, 200, spotlight_stage)
    write_png(os.path.join(col, "progress_frame.png"), 30, 24, progress_frame)
    write_png(os.path.join(col, "progress_fill.png"), 30, 24, progress_fill)


LEAF_SIZE = 96


def leaf(x, y):
    """The motions page's autumn leaf on a transparent ground, 96 x 96: a pointed oval turned a little, orange to red
    along its length, with a darker midrib and a short stalk towards the lower left corner, about which it turns."""
    cx, cy = LEAF_SIZE / 2.0, LEAF_SIZE / 2.0
    angle = -0.6
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    # Along (u) and across (v) the leaf.
    u = dx * math.cos(angle) + dy * math.sin(angle)
    v = -dx * math.sin(angle) + dy * math.cos(angle)
    half_length, half_width = 38.0, 20.0
    t = u / half_length
    if abs(t) < 1.0:
        # Pointed at both ends: the width falls off faster than an ellipse's.
        width = half_width * (1.0 - t * t) ** 0.8
        edge = width - abs(v)
        if edge > -0.5:
            alpha = clamp(255 * min(1.0, edge + 0.5))
            shade = (t + 1.0) / 2.0
            r, g, b = 235 - 40 * shade, 150 - 110 * shade, 40 - 20 * shade
            if abs(v) < 1.6:
                r, g, b = r * 0.6, g * 0.55, b * 0.5
            return (clamp(r), clamp(g), clamp(b), alpha)
    # The stalk beyond the leaf's lower end.
    if -half_length - 10.0 < u <= -half_length + 2.0 and abs(v) < 1.8:
        return (120, 70, 30, 255)
    return (0, 0, 0, 0)


def font_atlas_tool():
    tool = os.environ.get("LK_FONT_ATLAS")
    if tool:
        return tool
    for folder in ("build", "build-test"):
        candidate = os.path.join(ROOT, "..", "..", folder, "tools", "lkfontatlas")
        if os.access(candidate, os.X_OK):
            return candidate
    raise SystemExit("make_sample_pictures: lkfontatlas is not built (make build), or set LK_FONT_ATLAS")


def write_font(col, name, pixel_height, characters):
    """A bitmap font: <name>_tex.png (glyph atlas) and <name>_geometry.xml."""
    subprocess.run([font_atlas_tool(), FONT_FILE, str(pixel_height), characters,
                    os.path.join(col, name + "_tex.png"), os.path.join(col, name + "_geometry.xml")],
                   stdout=subprocess.DEVNULL, check=True)


def write_pvr(path, pixel_type, width, height, data):
    """A PowerVR texture container, version 2 header, of one level."""
    bits = {16: 16, 17: 16, 54: 4}[pixel_type]
    header = struct.pack("<IIIIIII", 52, height, width, 0, pixel_type, len(data), bits) + bytes(16) + b"PVR!" + \
        struct.pack("<I", 1)
    with open(path, "wb") as f:
        f.write(header + bytes(data))


def glass(x, y):
    """A round pane of coloured glass in a lead ring, translucent, on nothing: (r, g, b, a) 0..255."""
    dx, dy = x + 0.5 - 32, y + 0.5 - 32
    r = math.hypot(dx, dy)
    if r > 31:
        return (0, 0, 0, 0)
    if r > 27 or abs(dx) < 1.5 or abs(dy) < 1.5:
        return (40, 36, 44, 255)
    hue = (math.atan2(dy, dx) / (2 * math.pi)) % 1.0
    quarter = int(hue * 4)
    colours = [(220, 60, 50), (240, 190, 60), (60, 160, 90), (70, 110, 220)]
    return colours[quarter] + (190,)


def key(x, y):
    """A gold key: a ring with a hole, a shaft and two teeth; every other pixel clear."""
    ring = math.hypot(x + 0.5 - 16, y + 0.5 - 32)
    on = 6 < ring < 13 or (28 <= x < 58 and 29 <= y < 35) or ((44 <= x < 48 or 52 <= x < 56) and 35 <= y < 43)
    return (230, 180, 60, 255) if on else (0, 0, 0, 0)


def mosaic(bx, by):
    """The colour of 4 x 4 block (bx, by) of a floor of warm and cool tiles of 8 x 8 pixels."""
    tx, ty = bx // 2, by // 2
    if (tx + ty) % 2 == 0:
        return (200, 110 + 10 * (tx % 4), 60)
    return (60, 90 + 10 * (ty % 4), 150)


def etc1_flat_block(r, g, b):
    """One ETC1 block of a single colour: differential mode, no difference, the smallest modifier (+2)."""
    def five(v):
        return max(0, min(31, int(round((v - 2) * 31 / 255.0))))
    word = five(r) << 59 | five(g) << 51 | five(b) << 43 | 1 << 33
    return struct.pack(">Q", word)


def write_pvr_pictures(col):
    """The sample's texture containers: RGBA 4444, RGBA 5551 and ETC1, each 64 x 64."""
    def packed(pixel, pack):
        out = bytearray()
        for y in range(64):
            for x in range(64):
                out.extend(struct.pack("<H", pack(*pixel(x, y))))
        return out
    write_pvr(os.path.join(col, "glass.pvr"), 16, 64, 64,
              packed(glass, lambda r, g, b, a: (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4))
    write_pvr(os.path.join(col, "key.pvr"), 17, 64, 64,
              packed(key, lambda r, g, b, a: (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (1 if a else 0)))
    blocks = bytearray()
    for by in range(16):
        for bx in range(16):
            blocks.extend(etc1_flat_block(*mosaic(bx, by)))
    write_pvr(os.path.join(col, "mosaic.pvr"), 54, 64, 64, blocks)


def sample_map(x, y):
    """A large map for the view page: parchment with a grid, a winding river, a road, forests and towns."""
    w, h = 1600, 1200
    tint = 12 * math.sin(x / 170.0) * math.cos(y / 130.0)
    colour = (clamp(222 + tint), clamp(204 + tint), clamp(160 + tint))
    if x < 16 or y < 16 or x >= w - 16 or y >= h - 16:
        return (90, 60, 40)
    if x % 200 < 2 or y % 200 < 2:
        colour = (180, 160, 120)
    river = h * 0.5 + 220 * math.sin(x / 260.0) + 60 * math.sin(x / 70.0)
    if abs(y - river) < 14 + 6 * math.sin(x / 50.0):
        return (70, 120, 190)
    road = w * 0.35 + 160 * math.sin(y / 300.0)
    if abs(x - road) < 5:
        return (150, 110, 70)
    for i in range(9):
        fx, fy = 180 + (i * 577) % 1240, 150 + (i * 331) % 900
        if math.hypot(x - fx, y - fy) < 70 and ((x // 9 + y // 9) % 3) == 0:
            return (60, 110, 60)
    for tx, ty in ((300, 260), (820, 900), (1300, 340), (1150, 1020), (560, 560)):
        d = math.hypot(x - tx, y - ty)
        if d < 26:
            return (170, 50, 40) if d < 20 else (60, 30, 20)
    return colour


def study(x, y):
    """The hidden-object room off scene_b: a panelled study in lamplight, a bookcase on the right with three
    shelves, a long table on the left and floorboards; the way back is the dark doorway at the bottom edge."""
    w, h = 1366, 768
    floor = 600
    # The doorway back to the hall, a dark opening in the middle of the lower edge.
    if 583 <= x < 783 and y >= 700:
        return (20, 18, 24)
    if y >= floor:
        board = int(y - floor) // 28
        joint = int(y - floor) % 28 < 2 or (x + board * 170) % 340 < 2
        v = 92 - int(30 * (y - floor) / (h - floor)) - (20 if joint else 0)
        return (clamp(v + 20), clamp(v), clamp(v - 20))
    # The bookcase: a dark frame, three shelves and rows of spines.
    if 1000 <= x < 1280 and 120 <= y < floor:
        if x < 1012 or x >= 1268 or y < 132:
            return (70, 44, 28)
        for top in (250, 370, 490):
            if top <= y < top + 10:
                return (110, 72, 44)
        if y >= 500:
            return (48, 32, 22)
        shelf = max(t for t in (132, 260, 380) if t <= y)
        spine = (x - 1012) // 18
        tall = 70 + (spine * 37 + shelf) % 40
        if y >= shelf + 110 - tall and (spine * 7 + shelf // 10) % 5 != 0:
            colours = ((120, 40, 40), (40, 80, 60), (60, 60, 120), (140, 110, 50), (90, 50, 90))
            r, g, b = colours[(spine + shelf // 7) % 5]
            edge = 12 if (x - 1012) % 18 < 2 else 0
            return (clamp(r - edge), clamp(g - edge), clamp(b - edge))
        return (48, 32, 22)
    # The table: a thick top and two legs.
    if 140 <= x < 860:
        if 532 <= y < 552:
            grain = 6 * math.sin(x / 23.0)
            return (clamp(130 + grain), clamp(84 + grain), 46)
        if 552 <= y < floor and (160 <= x < 190 or 810 <= x < 840):
            return (96, 60, 34)
    # Panelled walls: frames around darker panels, lit from a lamp above the table.
    dx, dy = (x - 480) / w, (y - 260) / h
    light = max(0.0, 1.0 - 2.0 * math.sqrt(dx * dx + dy * dy))
    px, py = x % 160, (y - 40) % 180
    frame = px < 12 or px >= 148 or py < 12 or py >= 168 or y < 40
    v = (78 if frame else 62) + int(60 * light)
    return (clamp(v + 18), clamp(v), clamp(v - 16))


HOG_ITEM_SIZE = 64


def hog_items(x, y):
    """The four things to find in the study, 64 x 64 each in a row: a cup, a key, a book and a quill, on a clear
    ground."""
    cell, cx, cy = x // HOG_ITEM_SIZE, x % HOG_ITEM_SIZE + 0.5, y + 0.5
    clear = (0, 0, 0, 0)
    if cell == 0:
        # A blue cup with a handle on its right.
        if 14 <= cx < 44 and 20 <= cy < 54 and abs(cx - 29) < 15 - max(0.0, cy - 46):
            shade = 1.0 - 0.4 * (cx - 14) / 30
            return (clamp(70 * shade), clamp(130 * shade), clamp(210 * shade), 255)
        if 6 < math.hypot(cx - 46, cy - 34) < 11 and cx > 44:
            return (60, 110, 190, 255)
        return clear
    if cell == 1:
        # An iron key lying across the cell.
        ring = math.hypot(cx - 16, cy - 32)
        on = 6 < ring < 13 or (28 <= cx < 58 and 29 <= cy < 35) or ((44 <= cx < 48 or 52 <= cx < 56) and 35 <= cy < 43)
        return (150, 160, 175, 255) if on else clear
    if cell == 2:
        # A red book seen from the front, with a gold band.
        if 12 <= cx < 52 and 8 <= cy < 58:
            if cx < 17:
                return (90, 20, 20, 255)
            if 28 <= cy < 34:
                return (220, 180, 70, 255)
            return (170, 40, 40, 255)
        return clear
    # A white quill: a feather slanting up to the right over a dark shaft.
    t = (cx - 8) / 48
    if 0 <= t <= 1:
        shaft = 56 - 48 * t
        if abs(cy - shaft) < 1.5:
            return (60, 50, 40, 255)
        width = 9 * math.sin(math.pi * min(1.0, t * 1.3)) if t > 0.25 else 0
        if width > 0 and abs(cy - shaft + 3) < width:
            return (225, 215, 180, 255)
    return clear


def hog_door(x, y):
    """The study's door in scene_b's wall: planks under a round arch with an iron ring, clear around the arch."""
    w, h = 100, 190
    cx = w / 2
    if y < cx and math.hypot(x + 0.5 - cx, y + 0.5 - cx) > cx:
        return (0, 0, 0, 0)
    if math.hypot(x + 0.5 - cx, y + 0.5 - cx) > cx - 6 and y < cx or x < 6 or x >= w - 6:
        return (64, 56, 54, 255)
    if 4 < math.hypot(x + 0.5 - 76, y + 0.5 - 110) < 8:
        return (40, 40, 44, 255)
    plank = 10 if (x - 6) % 22 < 2 else 0
    grain = 6 * math.sin(y / 5.0 + x)
    return (clamp(120 + grain - plank), clamp(80 + grain - plank), clamp(44 - plank), 255)


def portal(x, y):
    """The way on to the finale: a glowing violet ring, bright at its rim, fading out and in its middle."""
    r = math.hypot(x + 0.5 - 80, y + 0.5 - 80)
    ring = max(0.0, 1.0 - abs(r - 56) / 22)
    core = max(0.0, 1.0 - r / 60) * 0.35
    a = max(ring, core)
    return (clamp(180 + 70 * ring), clamp(110 + 120 * ring), 255, clamp(255 * a))


def painting(x, y):
    """scene_b's painting, which lives in a package of its own: a moonlit hill in a gilt frame."""
    w, h = 160, 120
    edge = min(x, y, w - 1 - x, h - 1 - y)
    if edge < 8:
        # The frame: gilt, lighter towards its inner edge.
        shade = 0.6 + 0.05 * edge
        return (clamp(200 * shade), clamp(150 * shade), clamp(60 * shade), 255)
    u, v = (x + 0.5) / w, (y + 0.5) / h
    # Sky: deep blue at the top, a violet glow at the horizon.
    color = [30 + 90 * v, 30 + 40 * v, 80 + 60 * v]
    moon = math.hypot(u - 0.72, v - 0.3)
    if moon < 0.09:
        color = [235, 230, 200]
    elif moon < 0.16:
        glow = (0.16 - moon) / 0.07
        color = [c + (200 - c) * glow * 0.4 for c in color]
    hill = 0.72 - 0.18 * math.sin(math.pi * u) ** 2
    if v > hill:
        color = [25, 45 + 30 * (1 - v), 35]
    return (clamp(color[0]), clamp(color[1]), clamp(color[2]), 255)


NICHE_TRAY = (40, 50, 420, 370)
NICHE_SOCKETS = ((340, 140), (340, 280))


def niche_back(x, y):
    """The close-up of the niche in scene_a's wall, 600 x 400: stone courses round a sunken tray on the left, with
    two diamond sockets for the gems on its right side, and a recess on the right where the stone plate stands."""
    left, top, right, bottom = NICHE_TRAY
    for sx, sy in NICHE_SOCKETS:
        d = abs(x + 0.5 - sx) + abs(y + 0.5 - sy)
        if d < 26:
            return (14, 12, 18, 255)
        if d < 30:
            return (150, 130, 95, 255)
    if left <= x < right and top <= y < bottom:
        edge = min(x - left, y - top, right - 1 - x, bottom - 1 - y)
        if edge < 4:
            return (150, 130, 95, 255)
        v = 34 + int(6 * math.sin(x / 23.0) * math.sin(y / 17.0))
        return (v, v - 2, v + 6, 255)
    if 440 <= x < 560 and 80 <= y < 340:
        return (20, 18, 26, 255)
    course = y // 40
    joint = y % 40 < 3 or (x + (course % 2) * 45) % 90 < 3
    v = 70 + ((x // 90 + course * 7) % 5) * 5 - (24 if joint else 0)
    return (clamp(v + 6), clamp(v), clamp(v - 8), 255)


def niche_plate(x, y):
    """The niche's stone plate, 120 x 240: a light rim, a carved lantern in its middle."""
    w, h = 120, 240
    edge = min(x, y, w - 1 - x, h - 1 - y)
    if edge < 4:
        return (200, 190, 160, 255)
    cx, cy = w / 2, h / 2
    dx, dy = abs(x + 0.5 - cx), y + 0.5 - cy
    carved = (dx < 26 and abs(dy) < 40 and (dx > 20 or abs(dy) > 34)) or (dx < 6 and -56 < dy < -40)
    if carved:
        return (70, 66, 60, 255)
    v = 130 + int(8 * math.sin(x / 7.0 + y / 11.0))
    return (clamp(v), clamp(v - 4), clamp(v - 14), 255)


def butler(talking):
    """The butler of the intro dialogue, 200 x 300: a bald head over a black tailcoat and a white shirt front; the
    talking pose opens his mouth."""

    def pixel(x, y):
        cx = 100
        px, py = x + 0.5, y + 0.5
        head = math.hypot(px - cx, py - 70)
        if head < 44:
            mouth = abs(px - cx) < 14 and (abs(py - 92) < (5 if talking else 1.5))
            eye = any(math.hypot(px - ex, py - 62) < 4 for ex in (84, 116))
            if mouth or eye:
                return (50, 30, 30, 255)
            return (clamp(225 - head), clamp(185 - head), clamp(150 - head), 255)
        if py > 118:
            half = 40 + (py - 118) * 0.35
            if abs(px - cx) < half:
                if abs(px - cx) < 12 + (py - 118) * 0.05 and py < 240:
                    return (240, 240, 235, 255)
                return (28, 26, 32, 255)
        return (0, 0, 0, 0)

    return pixel
# The things of the amulet, the candle, the workshop's tools and the pond's finds, 64 x 64 each, four to a row.
ITEM_NAMES = ("amulet_1", "amulet_2", "amulet_3", "amulet", "candle", "saw", "saw_outline", "hammer",
              "hammer_outline", "pond_fish", "pond_lily", "pond_shell", "pond_frog")
ITEM_SIZE = 64


def amulet_piece(cx, cy, parts):
    """A round golden amulet with a red stone, cut into three wedges; parts says which wedges are there."""
    dx, dy = cx - 32, cy - 32
    r = math.hypot(dx, dy)
    if r > 26:
        return None
    wedge = int(((math.atan2(dy, dx) + math.pi) / (2 * math.pi)) * 3) % 3
    if wedge not in parts:
        return None
    if r < 8:
        return (200, 30, 40, 255)
    seam = len(parts) < 3 and any(abs(math.sin(math.atan2(dy, dx) - k * 2 * math.pi / 3 - math.pi)) < 0.05 for k in range(3))
    rim = r > 22
    v = 0.75 if rim else 1.0
    if seam:
        v = 0.5
    return (clamp(230 * v), clamp(180 * v), clamp(50 * v), 255)


def tool(cx, cy, kind, outline):
    """A saw (a toothed blade on a handle) or a hammer (a head on a shaft); the outline is its dashed edge only."""
    if kind == "saw":
        inside = (10 <= cx < 50 and 24 <= cy < 38 - (cx - 10) * 0.1) or (46 <= cx < 58 and 20 <= cy < 44)
        teeth = 10 <= cx < 50 and 38 - (cx - 10) * 0.1 <= cy < 42 - (cx - 10) * 0.1 and int(cx) % 6 < 3
        inside = inside or teeth
        metal = cx < 46
    else:
        inside = (14 <= cx < 50 and 12 <= cy < 26) or (28 <= cx < 36 and 26 <= cy < 58)
        metal = cy < 26
    if not inside:
        return None
    if outline:
        near = False
        for ox, oy in ((-2, 0), (2, 0), (0, -2), (0, 2)):
            if tool(cx + ox, cy + oy, kind, False) is None:
                near = True
        return (240, 240, 240, 200) if near else None
    return (150, 155, 165, 255) if metal else (120, 80, 40, 255)


def pond_thing(cx, cy, kind):
    if kind == "pond_fish":
        if ((cx - 28) / 18) ** 2 + ((cy - 32) / 9) ** 2 < 1:
            return (230, 130, 40, 255) if math.hypot(cx - 38, cy - 30) > 2 else (20, 20, 20, 255)
        if 8 <= cx < 14 and abs(cy - 32) < (14 - cx) * 1.2:
            return (210, 110, 30, 255)
    elif kind == "pond_lily":
        r = math.hypot(cx - 32, cy - 32)
        if r < 6:
            return (250, 220, 80, 255)
        petal = abs(math.sin(3 * math.atan2(cy - 32, cx - 32)))
        if r < 10 + 12 * petal:
            return (250, 200, 220, 255)
    elif kind == "pond_shell":
        if cy > 20 and math.hypot(cx - 32, cy - 52) < 30 and cy < 52:
            ridge = int(math.degrees(math.atan2(cy - 52, cx - 32))) % 20 < 3
            return (200, 170, 140, 255) if ridge else (245, 225, 200, 255)
    else:
        if ((cx - 32) / 20) ** 2 + ((cy - 38) / 14) ** 2 < 1:
            return (60, 150, 60, 255)
        for ex in (24, 40):
            if math.hypot(cx - ex, cy - 24) < 6:
                return (20, 20, 20, 255) if math.hypot(cx - ex, cy - 24) < 3 else (230, 230, 200, 255)
    return None


def items(x, y):
    cell = (y // ITEM_SIZE) * 4 + x // ITEM_SIZE
    cx, cy = x % ITEM_SIZE + 0.5, y % ITEM_SIZE + 0.5
    if cell >= len(ITEM_NAMES):
        return (0, 0, 0, 0)
    name = ITEM_NAMES[cell]
    if name.startswith("amulet"):
        parts = (0, 1, 2) if name == "amulet" else (int(name[-1]) - 1,)
        got = amulet_piece(cx, cy, parts)
    elif name == "candle":
        got = None
        if 24 <= cx < 40 and 26 <= cy < 58:
            got = (240, 230, 200, 255)
        elif 18 <= cx < 46 and 56 <= cy < 62:
            got = (160, 120, 60, 255)
        else:
            flame = ((cx - 32) / 5) ** 2 + ((cy - 17) / 9) ** 2
            if flame < 1:
                got = (255, clamp(200 + 55 * (1 - flame)), 80, 255)
    elif name.startswith("saw") or name.startswith("hammer"):
        got = tool(cx, cy, name.split("_")[0], name.endswith("outline"))
    else:
        got = pond_thing(cx, cy, name)
    return got if got is not None else (0, 0, 0, 0)


def workshop(x, y):
    """The workshop: plank walls, a workbench across the middle and a window of daylight at the top right."""
    if 960 <= x < 1220 and 90 <= y < 300:
        return (190, 215, 235) if (x - 960) % 130 > 6 and (y - 90) % 105 > 6 else (70, 50, 30)
    if 400 <= y < 430:
        return (120, 80, 45)
    if y >= 430:
        v = 70 + 10 * math.sin(x / 40.0)
        return (clamp(v + 20), clamp(v), clamp(v - 20))
    plank = (x % 90) < 3
    v = 95 + 12 * math.sin(y / 9.0 + (x // 90)) - (30 if plank else 0)
    return (clamp(v + 30), clamp(v + 5), clamp(v - 25))


def pond(x, y):
    """The pond: dark water with ripples, a grassy bank at the top and reeds at the sides."""
    if y < 180 - 30 * math.sin(x / 200.0):
        v = 90 + 20 * math.sin(x / 13.0 + y / 7.0)
        return (clamp(v - 40), clamp(v + 40), clamp(v - 50))
    if (x < 120 or x > 1246) and int(x / 9) % 3 == 0:
        return (70, 110, 50)
    ripple = 12 * math.sin(math.hypot(x - 683, y - 450) / 14.0)
    return (clamp(30 + ripple), clamp(70 + ripple), clamp(100 + ripple))


def ensure_folder(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def main():
    col = os.path.join(ROOT, "assets", "main.col")
    write_png(os.path.join(col, "logo.png"), 128, 128, logo)
    write_png(os.path.join(col, "gems.png"), 64, 64, atlas)
    write_png(os.path.join(col, "panel_frame.png"), 96, 96, panel_frame)
    write_png(os.path.join(col, "effect_emblem.png"), 128, 128, effect_emblem)
    write_png(os.path.join(col, "spark.png"), 32, 32, spark)
    write_png(os.path.join(col, "painting.png"), 160, 120, painting)


    write_png(os.path.join(col, "niche_back.png"), 600, 400, niche_back)
    write_png(os.path.join(col, "niche_plate.png"), 120, 240, niche_plate)
    write_jpeg(os.path.join(col, "background.jpg"), 1366, 768, background)
    write_jpeg(os.path.join(col, "background_b.jpg"), 1600, 768, hall)
    write_jpeg(os.path.join(col, "background_hog.jpg"), 1366, 768, study)
    write_png(os.path.join(col, "hog_items.png"), 4 * HOG_ITEM_SIZE, HOG_ITEM_SIZE, hog_items)
    write_png(os.path.join(col, "hog_door.png"), 100, 190, hog_door)
    write_png(os.path.join(col, "portal.png"), 160, 160, portal)
    write_png(os.path.join(col, "butler_idle.png"), 200, 300, butler(False))
    write_png(os.path.join(col, "butler_talk.png"), 200, 300, butler(True))
    write_png(os.path.join(col, "items.png"), 4 * ITEM_SIZE, 4 * ITEM_SIZE, items)
    write_jpeg(os.path.join(col, "background_workshop.jpg"), 1366, 768, workshop)
    write_jpeg(os.path.join(col, "background_pond.jpg"), 1366, 768, pond)
    write_font(col, "sample_font", FONT_PIXEL_HEIGHT, FONT_CHARACTERS)
    write_font(col, "font_hog_35", HOG_FONT_PIXEL_HEIGHT, HOG_FONT_CHARACTERS)
    write_font(col, "font_hog", HOG_LIST_FONT_PIXEL_HEIGHT, HOG_FONT_CHARACTERS)
    show = SHOWCASE_COL
    write_png(os.path.join(show, "edit_back.png"), 394, 56, field(394, 56))
    write_png(os.path.join(show, "notes_back.png"), 788, 281, field(788, 281))
    write_png(os.path.join(show, "scroll_back.png"), 14, 14, scroll_back)
    write_png(os.path.join(show, "scroll_thumb.png"), 14, 14, scroll_thumb)
    write_png(os.path.join(show, "edit_caret.png"), 2, 24, edit_caret)
    write_png(os.path.join(show, "effect_mask.png"), 128, 128, effect_mask)
    write_frames_page_pictures(show)
    write_png(os.path.join(show, "leaf.png"), LEAF_SIZE, LEAF_SIZE, leaf)
    write_pvr_pictures(show)
    write_jpeg(os.path.join(show, "sample_map.jpg"), 1600, 1200, sample_map, 85)
    palette, frames = flame_frames()
    write_gif(os.path.join(SHOWCASE_ROOT, "pictures", "flame.gif"), 32, 48, palette, frames, 8)


if __name__ == "__main__":
    main()
