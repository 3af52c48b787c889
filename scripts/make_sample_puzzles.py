#!/usr/bin/env python3
"""Draws the sample game's puzzles and writes, for each, its pictures, its scene and script, and its GUI template
(standard library only, with make_sample_pictures.py's PNG writer). Templates go into the GUI asset "minigames";
a puzzle without one adds nothing to it. The output is deterministic and kept in the source tree, so re-running
the script changes nothing unless a drawing or a scene changes.

The sliding puzzle: a lantern picture cut into 4 by 4 tiles of 88 units ("slide_01" to "slide_16" of the atlas
"sliding_tiles", the sixteenth the dark gap) on a cabinet's door, played in the close-up "mini_cabinet" off
scene_b (solving or skipping it opens the cabinet) and again in the finale's gallery room "gallery_sliding".

The hydra: a bronze hydra in five pieces (a body, two necks, two heads, each head held back until its neck is in)
dragged from a tray onto its carved outline, played in the close-up "mini_niche" off scene_a (where it lifts the
stone plate from the gold gem) and in the gallery room "gallery_hydra". The clock: a dial whose two hands turn
about its pin, to be set at half past twelve, in "gallery_clock". The planets: an orrery of three planets on
their rings and two gears turned by the inner one, each planet to be brought onto its golden mark, in
"gallery_planets".
The press puzzles have a gallery room each, over the cabinet's panels and drawn with the sample's gems: the tomb
("gallery_tomb": four symbols, the sun and the star to switch on), the globe ("gallery_globe": north, east and south
in turn, west a decoy), the hermits ("gallery_hermits": three figures joined by rays, either way round) and the fire
doll ("gallery_fire_doll": ten threads round the doll in five fixed pairs).
The lenses ("gallery_lenses": three lenses and a cube, rays lit by matching markers) and the weapon
("gallery_weapon": three weapons, two stuffs, one correct pair) have rooms of their own and no templates.
The mechanisms: the cash register ("gallery_cash_register", a whole scene, since the figure's pivots are fixed in
the puzzle's code at scene points up to x 1024): a jointed wooden figure posed limb by limb from a panel of keys; and
the gun ("gallery_gun"): three rings of eight studs turning about a hub, whose signal, passed from ring to ring
where the studs line up, lights the lamps round them; the room's script completes it when the second lamp lights.
The roller puzzles: the masks ("gallery_masks": light climbs through the turning trays of four rollers to three
masks, one stage each) and the drawer ("gallery_drawer": three rollers of digits set to 2 0 1).
The turning puzzles: the lens minigame ("gallery_lens": three rings of six pictures under their lenses, a target in
the niche and a gateway whose animation times every shuffle) and the king's coat of arms ("gallery_coat_of_arms":
nine medallions on four circles, each circle's places 120 degrees apart about its cap, the fourth through the
inner place of each row)."""
import math
import os

from make_sample_pictures import clamp, write_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "sample")
COL = os.path.join(ROOT, "assets", "main.col")
TILE = 88
SIDE = 4
BOARD = TILE * SIDE
PROFILES = ("cp", "ru")


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def image_xml(name, file_name):
    profiles = "".join(f'\t<profile id="{p}" file="{file_name}"/>\n' for p in PROFILES)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<Image id="{name}">\n{profiles}</Image>\n'


def atlas_xml(name, file_name):
    profiles = "".join(f'\t<profile id="{p}" file="{file_name}"/>\n' for p in PROFILES)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<Atlas id="{name}">\n{profiles}</Atlas>\n'


def atlas_image_xml(name, atlas, x, y, w, h):
    body = "".join(
        f'\t<profile id="{p}" atlas="{atlas}">\n\t\t<logical_size width="{w}" height="{h}"/>\n'
        f'\t\t<logical_pos x="{x}" y="{y}"/>\n\t</profile>\n' for p in PROFILES)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<Image id="{name}">\n{body}</Image>\n'


def lantern_picture(x, y):
    """The whole picture the tiles are cut from: a lantern glowing over a night-blue ground with stars; numbered
    corners would be a give-away, so only the drawing tells the tiles apart."""
    cx, cy = BOARD / 2, BOARD * 0.55
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = math.hypot(dx, dy)
    glow = max(0.0, 1.0 - r / 170.0) ** 1.6
    base = (20 + 235 * glow, 28 + 170 * glow, 60 + 20 * glow)
    star = ((x * 37 + y * 91) % 211 == 0) and glow < 0.2
    if star:
        base = (230, 230, 255)
    box = abs(dx) < 60 and abs(dy) < 80
    frame = box and (abs(dx) > 52 or abs(dy) > 72 or abs(dx) < 3)
    ring = abs(math.hypot(dx, dy + 102) - 20) < 4 and dy < -84
    flame = math.hypot(dx / 16.0, (dy + 8) / 30.0) < 1.0
    if frame or ring:
        base = (70, 46, 30)
    elif flame:
        base = (255, 236, 150)
    # A thin dark seam round every tile, so that the cuts show.
    tx, ty = x % TILE, y % TILE
    if tx < 2 or ty < 2 or tx >= TILE - 2 or ty >= TILE - 2:
        base = tuple(v * 0.55 for v in base)
    return tuple(clamp(v) for v in base) + (255,)


def sliding_tiles(x, y):
    """The atlas of the sixteen tiles in reading order; the last one is the gap, a dark hollow."""
    if x >= BOARD - TILE and y >= BOARD - TILE:
        tx, ty = x % TILE, y % TILE
        edge = min(tx, ty, TILE - 1 - tx, TILE - 1 - ty)
        v = 14 + min(edge, 10) * 1.5
        return (clamp(v), clamp(v * 0.9), clamp(v * 0.8), 255)
    return lantern_picture(x, y)


def cabinet_back(x, y):
    """The close-up of the cabinet, 600 x 400: dark wood panels round the door where the board lies."""
    grain = 0.5 + 0.5 * math.sin(y * 0.21 + math.sin(x * 0.05) * 2.0)
    wood = (92 + 26 * grain, 58 + 16 * grain, 34 + 8 * grain)
    inset = 124 <= x < 476 and 24 <= y < 376
    rim = 116 <= x < 484 and 16 <= y < 384 and not inset
    if rim:
        return (150, 110, 60, 255)
    if inset:
        return (30, 22, 16, 255)
    return tuple(clamp(v) for v in wood) + (255,)


def cabinet_inside(x, y):
    """The opened cabinet, 352 x 352: shelves in shadow with the lantern's glow on the middle one."""
    dx, dy = x + 0.5 - BOARD / 2, y + 0.5 - BOARD * 0.45
    glow = max(0.0, 1.0 - math.hypot(dx, dy) / 150.0) ** 1.5
    shelf = y % 118 < 10
    v = (40 + 200 * glow, 30 + 150 * glow, 22 + 40 * glow)
    if shelf:
        v = (110, 76, 44)
    return tuple(clamp(c) for c in v) + (255,)


def cabinet(x, y):
    """The closed cabinet standing in scene_b, 90 x 130: a wooden box with a small square door."""
    if x < 3 or y < 3 or x >= 87 or y >= 127:
        return (60, 38, 22, 255)
    door = 15 <= x < 75 and 20 <= y < 80
    if door:
        return lantern_picture(int((x - 15) * BOARD / 60), int((y - 20) * BOARD / 60))
    grain = 0.5 + 0.5 * math.sin(y * 0.4 + x * 0.03)
    return (clamp(110 + 30 * grain), clamp(70 + 18 * grain), clamp(40 + 8 * grain), 255)


def sliding_scene(scene_id, guid, back_scene, finish_commands, comment):
    """The puzzle's miniscene, 600 x 400: the board's tiles as the group "drawing" in reading order, each cell
    88 units wide, centred on the door."""
    left, top = 300 - BOARD // 2 + TILE // 2, 200 - BOARD // 2 + TILE // 2
    tiles = []
    for n in range(1, SIDE * SIDE + 1):
        row, column = (n - 1) // SIDE, (n - 1) % SIDE
        tiles.append(f'\t\t\t<image id="{n:02d}" guid="{guid}t{n}" image_id="slide_{n:02d}" '
                     f'offset="{left + column * TILE} {top + row * TILE}" size="{TILE} {TILE}" color="-1"/>\n')
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- Written by scripts/make_sample_puzzles.py. {comment} -->
<scene id="{scene_id}" guid="{guid}0" flags="2" size="600 400" packages="main_package">
	<objects>
		<!-- The fifteen puzzle: "16" is the gap. -->
		<group id="drawing" guid="{guid}g">
{"".join(tiles)}		</group>
		<clip id="move_sound" guid="{guid}s" clip_id="put_chime" offset="300 200" size="16 16" color="-1" animation_flags=""/>
		<image id="inside" guid="{guid}i" image_id="cabinet_inside" offset="300 200" size="{BOARD} {BOARD}" color="-1" object_flags="2"/>
		<area id="close" guid="{guid}c" offset="560 20" size="40 40" label="cursor_down">
			<point offset="540 0"/><point offset="580 0"/><point offset="580 40"/><point offset="540 40"/>
		</area>
		<image id="backdrop" guid="{guid}b" image_id="cabinet_back" offset="300 200" size="600 400" color="-1"/>
	</objects>
	<scripts>
		<scene_block guid="{guid}1" id="back" object="close" scene="{back_scene}">
			<postopen_commands><sleep time="100"/></postopen_commands>
		</scene_block>
		<minigame_block guid="{guid}2" id="sliding_game" minigame="sliding_puzzle" ignored_by_hint="true" pos="300 200">
			<arguments><argument key="empty_cell" value="16"/><argument key="say_hint" value="6301"/></arguments>
		</minigame_block>
		<!-- Solved or skipped: the door opens on the cabinet's inside. -->
		<auto_action_block guid="{guid}3" id="open_door">
			<unblock_inputs><input guid="{guid}2"/></unblock_inputs>
			<commands><parallel><hide object="drawing" time="400"/><show object="inside" time="400"/>{finish_commands}</parallel></commands>
		</auto_action_block>
	</scripts>
</scene>
'''


# The hydra ---------------------------------------------------------------------------------------------------------

# id: (size, place in the outline, place in the tray, what it depends on)
HYDRA_PIECES = (
    ("head_left", (60, 44), (262, 135), (70, 60), "place_neck_left"),
    ("head_right", (60, 44), (398, 135), (155, 60), "place_neck_right"),
    ("neck_left", (36, 110), (290, 205), (60, 175), ""),
    ("neck_right", (36, 110), (370, 205), (150, 175), ""),
    ("body", (140, 70), (330, 300), (110, 325), ""),
)


def seg_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - t * vx, py - ay - t * vy)


def hydra_shape(piece, x, y):
    """Whether the pixel of the piece's picture lies on it, and its shade (0 to 1)."""
    px, py = x + 0.5, y + 0.5
    if piece == "body":
        d = math.hypot((px - 70) / 68.0, (py - 35) / 32.0)
        return d < 1.0, 1.0 - 0.5 * d
    if piece.startswith("neck"):
        top = 8 if piece == "neck_left" else 28
        d = seg_distance(px, py, 18, 106, top, 6)
        return d < 11, 1.0 - d / 16.0
    facing = -1 if piece == "head_left" else 1
    d = math.hypot((px - 30) / 26.0, (py - 24) / 16.0)
    snout = abs(py - 28) < 6 and 0 < (px - 30) * facing < 29
    return d < 1.0 or snout, 1.0 - 0.4 * min(d, 1.0)


def hydra_piece(piece):
    def pixel(x, y):
        inside, shade = hydra_shape(piece, x, y)
        if not inside:
            return (0, 0, 0, 0)
        if piece.startswith("head"):
            eye_x = 30 + (10 if piece == "head_right" else -10)
            if math.hypot(x + 0.5 - eye_x, y + 0.5 - 18) < 3.5:
                return (250, 210, 60, 255)
        scale = 0.85 + 0.15 * math.sin(x * 0.9) * math.sin(y * 0.9)
        return (clamp(70 * shade * scale + 30), clamp(140 * shade * scale + 20), clamp(90 * shade * scale + 10), 255)
    return pixel


def hydra_back(x, y):
    """The hydra's close-up, 600 x 400: a dark tray on the left where the pieces lie, and on the wall the carved
    outline of the whole hydra where they go."""
    if 20 <= x < 205 and 20 <= y < 385:
        edge = min(x - 20, y - 20, 204 - x, 384 - y)
        if edge < 4:
            return (150, 130, 95, 255)
        return (36, 32, 40, 255)
    for piece, (w, h), (cx, cy), _, _ in HYDRA_PIECES:
        lx, ly = x - (cx - w // 2), y - (cy - h // 2)
        if 0 <= lx < w and 0 <= ly < h and hydra_shape(piece, lx, ly)[0]:
            return (34, 44, 38, 255)
    course = y // 40
    joint = y % 40 < 3 or (x + (course % 2) * 45) % 90 < 3
    v = 74 + ((x // 90 + course * 7) % 5) * 5 - (24 if joint else 0)
    return (clamp(v + 6), clamp(v), clamp(v - 8), 255)


def hydra_scene(scene_id, guid, back_scene, extra_objects, finish_commands, comment):
    """The hydra's miniscene, 600 x 400: its pieces first (drawn over the rest), the places they are put in
    (hidden until then), the put sound, the way back, what the room adds and the wall."""
    pieces, places = [], []
    for n, (piece, (w, h), (px, py), (tx, ty), depend) in enumerate(HYDRA_PIECES):
        props = (f'\n\t\t\t<properties><property key="depend" value="{depend}"/></properties>\n\t\t'
                 if depend else "")
        close = f'>{props}</image>' if depend else '/>'
        pieces.append(f'\t\t<image id="{piece}" guid="{guid}p{n}" image_id="hydra_{piece}" offset="{tx} {ty}" '
                      f'size="{w} {h}" color="-1"{close}\n')
        places.append(f'\t\t<image id="place_{piece}" guid="{guid}q{n}" image_id="hydra_{piece}" offset="{px} {py}" '
                      f'size="{w} {h}" color="-1" object_flags="2"/>\n')
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- Written by scripts/make_sample_puzzles.py. {comment} -->
<scene id="{scene_id}" guid="{guid}0" flags="2" size="600 400" packages="main_package">
	<objects>
		<!-- The hydra's pieces; each head goes in only once its neck is in place. -->
{"".join(pieces)}		<!-- The pieces in the outline, shown as each is put in place. -->
{"".join(places)}		<clip id="put_sound" guid="{guid}s" clip_id="put_chime" offset="300 200" size="16 16" color="-1" animation_flags=""/>
		<area id="close" guid="{guid}c" offset="560 20" size="40 40" label="cursor_down">
			<point offset="540 0"/><point offset="580 0"/><point offset="580 40"/><point offset="540 40"/>
		</area>
{extra_objects}		<image id="backdrop" guid="{guid}b" image_id="hydra_back" offset="300 200" size="600 400" color="-1"/>
	</objects>
	<scripts>
		<scene_block guid="{guid}1" id="back" object="close" scene="{back_scene}">
			<postopen_commands><sleep time="100"/></postopen_commands>
		</scene_block>
		<minigame_block guid="{guid}2" id="hydra_game" minigame="hydra" ignored_by_hint="true" pos="300 200">
			<arguments><argument key="say_hint" value="6302"/></arguments>
		</minigame_block>
{finish_commands}	</scripts>
</scene>
'''


def hydra_template():
    drags = "".join(f'\t\t<drag id="{piece}" abs_pos="true" center="false" destination="place_{piece}"/>\n'
                    for piece, _, _, _, _ in HYDRA_PIECES)
    return ('\t<!-- The hydra: its five pieces dragged onto their places in the outline. -->\n'
            '\t<layout_widget id="hydra" stretch="true">\n' + drags + '\t</layout_widget>\n')


def hydra_rooms():
    for piece, (w, h), _, _, _ in HYDRA_PIECES:
        write_png(os.path.join(COL, f"hydra_{piece}.png"), w, h, hydra_piece(piece))
        write_text(os.path.join(COL, f"hydra_{piece}.xml"), image_xml(f"hydra_{piece}", f"hydra_{piece}.png"))
    write_png(os.path.join(COL, "hydra_back.png"), 600, 400, hydra_back)
    write_text(os.path.join(COL, "hydra_back.xml"), image_xml("hydra_back", "hydra_back.png"))
    TEMPLATES["hydra"] = hydra_template()
    plate = ('\t\t<!-- The stone plate, lifted once the hydra is whole, and the gold gem it hides. -->\n'
             '\t\t<image id="plate" guid="n5" image_id="niche_plate" offset="520 210" size="120 240" color="-1"/>\n'
             '\t\t<image id="reward" guid="n6" image_id="gem_gold" offset="520 210" size="64 64" color="-1" '
             'object_flags="2"/>\n')
    lift = ('\t\t<!-- The hydra whole: the plate goes and shows what it hid. -->\n'
            '\t\t<auto_action_block guid="n13" id="lift_plate">\n'
            '\t\t\t<unblock_inputs><input guid="n2"/></unblock_inputs>\n'
            '\t\t\t<commands><parallel><hide object="plate" time="600"/><show object="reward" time="400"/>'
            '</parallel></commands>\n\t\t</auto_action_block>\n')
    write_text(os.path.join(ROOT, "levels", "demo", "mini_niche.xml"),
               hydra_scene("mini_niche", "n", "scene_a", plate, lift,
                           "The niche in scene_a: the hydra on its wall lifts the stone plate."))
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_hydra.xml"),
               hydra_scene("gallery_hydra", "gh", "hall", "", "",
                           "The finale's gallery room of the hydra, to assemble it again."))


# The clock ---------------------------------------------------------------------------------------------------------

CLOCK_CENTER = (300, 200)
# id: (length, thickness, start angle in radians); the picture points along its x axis from the pin outwards, and
# its position lies halfway along it, so that its bearing from the pin is the hand's.
CLOCK_HANDS = (("hour_hand", 90, 14, 0.0), ("minute_hand", 130, 8, math.pi))


def clock_dial(x, y):
    """The dial, 300 x 300: a cream face in a brass rim with twelve hour marks."""
    dx, dy = x + 0.5 - 150, y + 0.5 - 150
    r = math.hypot(dx, dy)
    if r >= 148:
        return (0, 0, 0, 0)
    if r >= 136:
        return (clamp(170 + 40 * math.sin(r)), 130, 60, 255)
    a = (math.degrees(math.atan2(dy, dx)) + 360) % 30
    if 110 < r < 128 and (a < 2.5 or a > 27.5):
        return (40, 32, 30, 255)
    return (236, 226, 200, 255)


def clock_hand(length, thickness):
    def pixel(x, y):
        # The hand's inner half is hidden under the pin's shadow; the tip narrows.
        half = thickness / 2.0 * (1.0 - 0.6 * x / length)
        if abs(y + 0.5 - thickness / 2.0) > half:
            return (0, 0, 0, 0)
        return (30, 26, 34, 255)
    return pixel


def clock_pin(x, y):
    d = math.hypot(x + 0.5 - 10, y + 0.5 - 10)
    if d >= 10:
        return (0, 0, 0, 0)
    return (clamp(200 - 8 * d), clamp(160 - 8 * d), 70, 255)


def clock_scene():
    hands = []
    cx, cy = CLOCK_CENTER
    for n, (hand, length, thickness, angle) in enumerate(CLOCK_HANDS):
        hx, hy = cx + length / 2 * math.cos(angle), cy + length / 2 * math.sin(angle)
        hands.append(f'\t\t<image id="{hand}" guid="gkh{n}" image_id="clock_{hand}" offset="{hx:g} {hy:g}" '
                     f'size="{length} {thickness}" angle="{angle:.6f}" color="-1"/>\n')
    objects = (f'\t\t<image id="pin" guid="gkp" image_id="clock_pin" offset="{cx} {cy}" size="20 20" color="-1"/>\n'
               + "".join(hands)
               + f'\t\t<image id="dial" guid="gkd" image_id="clock_dial" offset="{cx} {cy}" size="300 300" color="-1"/>\n')
    return gallery_room("gallery_clock", "gk", "The finale's gallery room of the clock: set it at half past twelve.",
                        objects, "clock", [("center", "pin"), ("hour_pointer", "hour_hand"),
                                           ("minute_pointer", "minute_hand"), ("say_hint", "6303")],
                        ("release_sound",))


def clock_room():
    write_png(os.path.join(COL, "clock_dial.png"), 300, 300, clock_dial)
    write_png(os.path.join(COL, "clock_pin.png"), 20, 20, clock_pin)
    for hand, length, thickness, _ in CLOCK_HANDS:
        write_png(os.path.join(COL, f"clock_{hand}.png"), length, thickness, clock_hand(length, thickness))
    for name in ("clock_dial", "clock_pin") + tuple(f"clock_{hand[0]}" for hand in CLOCK_HANDS):
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_clock.xml"), clock_scene())


# The planets -------------------------------------------------------------------------------------------------------

ORRERY_CENTER = (300, 200)
# id: (ring radius, start angle, goal angle, colour) in degrees
PLANETS = (("planet_1", 70, 90, -90, (200, 90, 60)), ("planet_2", 120, 180, 0, (70, 130, 210)),
           ("planet_3", 170, -45, 135, (150, 200, 110)))
# id: (radius, angle in degrees, planet, how it turns)
GEARS = (("gear_1", 35, 180, "planet_1", "forward"), ("gear_2", 95, 90, "planet_2", "backward"))


def on_ring(radius, degrees):
    a = math.radians(degrees)
    return ORRERY_CENTER[0] + radius * math.cos(a), ORRERY_CENTER[1] + radius * math.sin(a)


def orrery_back(x, y):
    """The orrery, 600 x 400: a night-blue plate with the planets' three rings."""
    r = math.hypot(x + 0.5 - ORRERY_CENTER[0], y + 0.5 - ORRERY_CENTER[1])
    if any(abs(r - ring) < 1.5 for _, ring, _, _, _ in PLANETS):
        return (150, 130, 80, 255)
    v = 0.5 + 0.5 * math.sin(x * 0.02 + y * 0.013)
    return (clamp(16 + 10 * v), clamp(20 + 12 * v), clamp(44 + 20 * v), 255)


def disc(size, colour, rim=(0, 0, 0)):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        if d >= 1.0:
            return (0, 0, 0, 0)
        if d > 0.85:
            return rim + (255,)
        light = 1.15 - 0.5 * d
        return tuple(clamp(c * light) for c in colour) + (255,)
    return pixel


def gear(x, y):
    """A brass gear, 40 x 40, with eight teeth and a hole."""
    dx, dy = x + 0.5 - 20, y + 0.5 - 20
    r = math.hypot(dx, dy)
    teeth = 16 + 3 * (math.cos(8 * math.atan2(dy, dx)) > 0)
    if r >= teeth or r < 4:
        return (0, 0, 0, 0)
    return (clamp(190 - 3 * r), clamp(150 - 3 * r), 60, 255)


def planet_mark(x, y):
    """A goal mark, 16 x 16: a gold diamond ring."""
    d = abs(x + 0.5 - 8) + abs(y + 0.5 - 8)
    return (240, 200, 70, 255) if 5 <= d < 8 else (0, 0, 0, 0)


def planets_scene():
    objects = []
    for n, (planet, ring, start, _, _) in enumerate(PLANETS):
        px, py = on_ring(ring, start)
        objects.append(f'\t\t<image id="{planet}" guid="gpp{n}" image_id="orrery_{planet}" offset="{px:.1f} {py:.1f}" '
                       f'size="36 36" color="-1"/>\n')
    for n, (gear_id, radius, angle, _, _) in enumerate(GEARS):
        gx, gy = on_ring(radius, angle)
        objects.append(f'\t\t<image id="{gear_id}" guid="gpg{n}" image_id="orrery_gear" offset="{gx:.1f} {gy:.1f}" '
                       f'size="40 40" color="-1"/>\n')
    for n, (planet, ring, _, goal, _) in enumerate(PLANETS):
        mx, my = on_ring(ring, goal)
        objects.append(f'\t\t<image id="mark_{n + 1}" guid="gpm{n}" image_id="orrery_mark" offset="{mx:.1f} {my:.1f}" '
                       f'size="16 16" color="-1"/>\n')
    cx, cy = ORRERY_CENTER
    objects.append(f'\t\t<image id="sun" guid="gpu" image_id="orrery_sun" offset="{cx} {cy}" size="50 50" color="-1"/>\n')
    return gallery_room("gallery_planets", "gp", "The finale's gallery room of the orrery: each planet onto its mark.",
                        "".join(objects), "planets", [("say_hint", "6304")], ("rotate_sound", "end_sound"),
                        "orrery_back")


def planets_template():
    goals = "".join(f'\t\t\t<scene_object id="{planet}" abs_pos="true" objects="mark_{n + 1}"/>\n'
                    for n, (planet, _, _, _, _) in enumerate(PLANETS))
    planets = ""
    for planet, _, _, _, _ in PLANETS:
        links = "".join(f'\t\t\t<scene_object id="{how}" abs_pos="true" objects="{gear_id}"/>\n'
                        for gear_id, _, _, owner, how in GEARS if owner == planet)
        planets += (f'\t\t<planet id="{planet}" abs_pos="true" clickable="true">\n{links}\t\t</planet>\n' if links
                    else f'\t\t<planet id="{planet}" abs_pos="true" clickable="true"/>\n')
    return ('\t<!-- The orrery: the sun is the centre, the marks the goals; the inner planet turns its gear along, the '
            'middle one turns its gear against it. -->\n'
            '\t<layout_widget id="planets" stretch="true">\n\t\t<scene_object id="center" abs_pos="true" objects="sun"/>\n'
            '\t\t<layout_widget id="goal" abs_pos="true">\n' + goals + '\t\t</layout_widget>\n' + planets + '\t</layout_widget>\n')


def planets_room():
    write_png(os.path.join(COL, "orrery_back.png"), 600, 400, orrery_back)
    write_png(os.path.join(COL, "orrery_sun.png"), 50, 50, disc(50, (250, 200, 80), (200, 120, 40)))
    for planet, _, _, _, colour in PLANETS:
        write_png(os.path.join(COL, f"orrery_{planet}.png"), 36, 36, disc(36, colour, (20, 20, 30)))
    write_png(os.path.join(COL, "orrery_gear.png"), 40, 40, gear)
    write_png(os.path.join(COL, "orrery_mark.png"), 16, 16, planet_mark)
    names = ("orrery_back", "orrery_sun", "orrery_gear", "orrery_mark") + tuple(f"orrery_{p[0]}" for p in PLANETS)
    for name in names:
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    TEMPLATES["planets"] = planets_template()
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_planets.xml"), planets_scene())


def clip(id_, guid):
    return (f'\t\t<clip id="{id_}" guid="{guid}" clip_id="put_chime" offset="300 200" size="16 16" color="-1" '
            'animation_flags=""/>\n')


def gallery_room(scene_id, guid, comment, objects, minigame, arguments, clips, backdrop="cabinet_back",
                 close=(560, 20), scripts="", height=400):
    """A gallery room, 600 units wide (400 high unless given): its pictures, its sounds, the way back to the hall (at
    the top right unless told otherwise), the backdrop, the puzzle's block and what else the room's script does."""
    x, y = close
    args = "".join(f'<argument key="{k}" value="{v}"/>' for k, v in arguments)
    sounds = "".join(clip(id_, f"{guid}s{n + 1}") for n, id_ in enumerate(clips))
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Written by scripts/make_sample_puzzles.py. {comment} -->
<scene id="{scene_id}" guid="{guid}0" flags="2" size="600 {height}" packages="main_package">
	<objects>
{objects}{sounds}		<area id="close" guid="{guid}c" offset="{x} {y}" size="40 40" label="cursor_down">
			<point offset="{x - 20} {y - 20}"/><point offset="{x + 20} {y - 20}"/><point offset="{x + 20} {y + 20}"/><point offset="{x - 20} {y + 20}"/>
		</area>
		<image id="backdrop" guid="{guid}b" image_id="{backdrop}" offset="300 {height // 2}" size="600 {height}" color="-1"/>
	</objects>
	<scripts>
		<scene_block guid="{guid}1" id="back" object="close" scene="hall">
			<postopen_commands><sleep time="100"/></postopen_commands>
		</scene_block>
		<minigame_block guid="{guid}2" id="{minigame}_game" minigame="{minigame}" ignored_by_hint="true" pos="300 200">
			<arguments>{args}</arguments>
		</minigame_block>
{scripts}	</scripts>
</scene>
"""


def press_room(scene_id, guid, comment, objects, minigame, arguments, height=400):
    """A gallery room of a press puzzle over the cabinet's panels; solved or skipped, the room stays as the puzzle
    left it."""
    return gallery_room(scene_id, guid, comment, objects, minigame, arguments,
                        ("select_sound", "reset_sound", "deselect_sound", "press_sound"), height=height)


def picture(id_, guid, image, x, y, size, hidden=False):
    flags = ' object_flags="2"' if hidden else ""
    return (f'\t\t<image id="{id_}" guid="{guid}" image_id="{image}" offset="{x} {y}" size="{size} {size}" '
            f'color="-1"{flags}/>\n')


def spot(id_, guid, x, y, size):
    h = size // 2
    return (f'\t\t<area id="{id_}" guid="{guid}" offset="{x} {y}" size="{size} {size}">'
            f'<point offset="{x - h} {y - h}"/><point offset="{x + h} {y - h}"/>'
            f'<point offset="{x + h} {y + h}"/><point offset="{x - h} {y + h}"/></area>\n')


def bound(type_, id_, objects, hidden=False):
    extra = ' hidden="true"' if hidden else ""
    return f'<{type_} id="{id_}" objects="{objects}" abs_pos="true" center="false" use_alpha="false"{extra}/>'


TOMB_SYMBOLS = (("sun", 150), ("moon", 250), ("star", 350), ("crown", 450))


def tomb_room():
    """The tomb: four symbols on the lid, each switched on and off; the sun and the star switched on, and nothing
    else, open it. A lit symbol shows gold and its glow rises below it."""
    objects, layout = "", ""
    for n, (name, x) in enumerate(TOMB_SYMBOLS):
        objects += picture(f"{name}_glow", f"tg{n}", "gem_green", x, 300, 70, hidden=True)
        objects += picture(f"{name}_on", f"tn{n}", "gem_gold", x, 170, 64, hidden=True)
        objects += picture(f"{name}_off", f"tf{n}", "gem_blue", x, 170, 64)
        layout += (f'\t\t<switch_widget id="{name}" stretch="true" abs_pos="true">'
                   + bound("button", "enable", f"{name}_off") + bound("button", "disable", f"{name}_on", True)
                   + f'</switch_widget>\n\t\t{bound("glow", name, f"{name}_glow", True)}\n')
    TEMPLATES["tomb_puzzle"] = f'\t<layout_widget id="tomb_puzzle" stretch="true">\n{layout}\t</layout_widget>\n'
    return press_room("gallery_tomb", "gt", "The finale's gallery room of the tomb puzzle.", objects, "tomb_puzzle",
                      [("correct", "star sun"), ("say_hint", "6305")])


GLOBE_POINTS = (("north", 300, 90), ("east", 430, 200), ("south", 300, 310), ("west", 170, 200))


def globe_room():
    """The globe: four compass points round it, to press north, east and south in turn; west is a decoy. A pressed
    point turns red; a wrong one lets every point go again."""
    objects, layout = picture("globe", "gl", "logo", 300, 200, 150), ""
    for n, (name, x, y) in enumerate(GLOBE_POINTS):
        objects += spot(f"{name}_spot", f"ga{n}", x, y, 64)
        objects += picture(f"{name}_on", f"gn{n}", "gem_red", x, y, 56, hidden=True)
        objects += picture(f"{name}_off", f"gf{n}", "gem_blue", x, y, 56)
        looks = "".join(bound("scene_object", look, f"{name}_spot") for look in
                        ("state_normal", "state_over", "state_pressed", "state_disabled"))
        layout += (f'\t\t<button id="{name}" stretch="true" abs_pos="true" use_alpha="true">{looks}'
                   + bound("scene_object", "normal", f"{name}_off") + bound("scene_object", "pressed", f"{name}_on", True)
                   + '</button>\n')
    TEMPLATES["globe"] = f'\t<layout_widget id="globe" stretch="true">\n{layout}\t</layout_widget>\n'
    return press_room("gallery_globe", "gg", "The finale's gallery room of the globe.", objects, "globe",
                      [("sequence", "north east south"), ("say_hint", "6306")])


HERMITS = (("elder", 140, 130), ("monk", 300, 260), ("sage", 460, 130))


def hermits_room():
    """The hermits: three figures to join by rays of light, the elder, the monk and the sage, in that order or the
    other way round; the last one joined lets go again, and the stone at the bottom left clears every ray."""
    objects = picture("ray", "hr", "gem_gold", 300, 200, 12, hidden=True)
    layout = ""
    for n, (name, x, y) in enumerate(HERMITS):
        objects += picture(f"{name}_light", f"hl{n}", "gem_gold", x, y, 72, hidden=True)
        objects += picture(f"{name}_normal", f"hn{n}", "gem_blue", x, y, 72)
        layout += (f'\t\t<game_switch_widget id="{name}" stretch="true" abs_pos="true">'
                   + bound("button", "normal", f"{name}_normal") + bound("button", "light", f"{name}_light", True)
                   + '</game_switch_widget>\n')
    objects += picture("reset_stone", "hs", "gem_red", 70, 340, 48)
    layout += f'\t\t{bound("reset_button", "reset", "reset_stone")}\n'
    TEMPLATES["hermits_game"] = f'\t<layout_widget id="hermits_game" stretch="true">\n{layout}\t</layout_widget>\n'
    return press_room("gallery_hermits", "gm", "The finale's gallery room of the hermits game.", objects,
                      "hermits_game", [("sequence", "elder monk sage"), ("say_hint", "6307")])


def fire_doll_room():
    """The fire doll: ten threads round the doll, five pairs to join: 0 with 6, 1 with 9, 2 with 4, 3 with 8 and 5
    with 7. A picked thread glows red; a joined pair flashes its chime."""
    objects = '\t\t<group id="doll" guid="fd">\n' + picture("skin", "fds", "logo", 300, 200, 120) + '\t\t</group>\n'
    objects += '\t\t<group id="clips" guid="fc">\n'
    for n, pair in enumerate(("0-6", "1-9", "2-4", "3-8", "5-7")):
        objects += (f'\t\t\t<clip id="{pair}" guid="fc{n}" clip_id="put_chime" offset="300 200" size="16 16" '
                    f'color="-1" animation_flags=""/>\n')
    objects += '\t\t</group>\n'
    layout = '\t\t<layout_widget id="action_holder" abs_pos="true" x="0" y="0" width="0" height="0"/>\n'
    for i in range(10):
        angle = 2 * math.pi * i / 10
        x, y = int(300 + 190 * math.cos(angle)), int(200 + 150 * math.sin(angle))
        objects += (f'\t\t<group id="Thread{i}" guid="ft{i}">\n' + picture("active", f"fa{i}", "gem_red", x, y, 56, True)
                    + picture("primary", f"fp{i}", "gem_green", x, y, 48) + '\t\t</group>\n')
        layout += f'\t\t{bound("button", str(i), f"Thread{i}.primary")}\n'
    TEMPLATES["fire_doll"] = f'\t<layout_widget id="fire_doll" stretch="true">\n{layout}\t</layout_widget>\n'
    return press_room("gallery_fire_doll", "gd", "The finale's gallery room of the fire doll.", objects, "fire_doll",
                      [("say_hint", "6308")])


LENS_COLOURS = (("red", (225, 60, 50)), ("green", (70, 200, 90)), ("blue", (70, 120, 235)))
# Two-slot lenses down a diagonal: slot 0 faces down-right, slot 1 up-left (the markers' turn into their slots).
LENSES = (("lens_x", 190, 95, "lens_y _d1"), ("lens_y", 300, 205, "lens_z lens_x"), ("lens_z", 410, 315, "_d2 lens_y"))
LENS_CUBE = ("cube", 245, 150, "lens_x lens_y")


def lens_glass(x, y):
    """A lens, 100 x 100: pale glass with a brass rim and a bright spot."""
    d = math.hypot(x + 0.5 - 50, y + 0.5 - 50) / 50
    if d >= 1.0:
        return (0, 0, 0, 0)
    if d > 0.88:
        return (170, 130, 60, 255)
    spot = max(0.0, 1.0 - math.hypot(x - 36, y - 34) / 16)
    return (clamp(120 + 120 * spot), clamp(160 + 90 * spot), clamp(190 + 60 * spot), 235)


def lens_marker(colour):
    """A marker, 48 x 48: one coloured dot in the lower right quarter, so that it sits on the rim of its lens when
    the picture stands half its size off the lens's centre."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - 31, y + 0.5 - 31)
        if d >= 8:
            return (0, 0, 0, 0)
        light = 1.2 - 0.05 * d
        return tuple(clamp(c * light) for c in colour) + (255,)
    return pixel


def lens_ray(colour):
    """A ray, 32 x 8, stretched between two lenses: a soft bar of its colour."""
    def pixel(x, y):
        edge = abs(y + 0.5 - 4) / 4
        return tuple(clamp(c + (255 - c) * (1 - edge) * 0.5) for c in colour) + (clamp(255 * (1.0 - edge ** 2)),)
    return pixel


def lenses_room():
    """The lenses: three lenses down a diagonal, joined by two links, each lens with a decoy marker; the knob
    between the upper two is a cube that swaps them (it stays put on the easy difficulty). A link lights when the
    markers facing along it match."""
    write_png(os.path.join(COL, "lens_glass.png"), 100, 100, lens_glass)
    write_png(os.path.join(COL, "lens_knob.png"), 36, 36, disc(36, (230, 180, 60), (120, 80, 30)))
    names = ["lens_glass", "lens_knob"]
    for colour, rgb in LENS_COLOURS:
        write_png(os.path.join(COL, f"lens_marker_{colour}.png"), 48, 48, lens_marker(rgb))
        write_png(os.path.join(COL, f"lens_ray_{colour}.png"), 32, 8, lens_ray(rgb))
        names += [f"lens_marker_{colour}", f"lens_ray_{colour}"]
    for name in names:
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    cube, cx, cy, _ = LENS_CUBE
    objects = picture(cube, "lc", "lens_knob", cx, cy, 36)
    objects += '\t\t<group id="colors" guid="lk" object_flags="2">\n'
    for n, (colour, _) in enumerate(LENS_COLOURS):
        objects += "\t" + picture(colour, f"lk{n}", f"lens_marker_{colour}", 300, 200, 48)
    objects += '\t\t</group>\n'
    for n, (name, x, y, _) in enumerate(LENSES):
        objects += picture(name, f"ll{n}", "lens_glass", x, y, 100)
    objects += '\t\t<group id="rays" guid="lr" object_flags="2">\n'
    for n, (colour, _) in enumerate(LENS_COLOURS):
        objects += (f'\t\t\t<image id="{colour}" guid="lr{n}" image_id="lens_ray_{colour}" offset="300 200" '
                    f'size="32 8" color="-1"/>\n')
    objects += '\t\t</group>\n'
    objects += (f'\t\t<clip id="rotate_sound" guid="lss1" clip_id="put_chime" offset="300 200" size="16 16" '
                f'color="-1" animation_flags=""/>\n'
                f'\t\t<clip id="end_sound" guid="lss2" clip_id="put_chime" offset="300 200" size="16 16" '
                f'color="-1" animation_flags=""/>\n')
    arguments = [(name, words) for name, _, _, words in LENSES] + [(cube, LENS_CUBE[3]), ("say_hint", "6311"),
                                                                  ("say_easy_hint", "6312")]
    return press_room("gallery_lenses", "gl", "The finale's gallery room of the lenses.", objects, "lenses",
                      arguments)


WEAPONS = ("sword", "axe", "bow")
STUFFS = (("fire", (240, 110, 40)), ("ice", (140, 200, 250)))


def weapon_picture(weapon, glow):
    """One combination, 160 x 160: the weapon in dark iron over the glow of its stuff."""
    def pixel(x, y):
        dx, dy = x + 0.5 - 80, y + 0.5 - 80
        iron = (60, 60, 70, 255)
        if weapon == "sword" and ((abs(dx) < 7 and -70 < dy < 40) or (abs(dy - 40) < 5 and abs(dx) < 26)
                                  or (abs(dx) < 5 and 40 <= dy < 70)):
            return iron
        if weapon == "axe" and ((abs(dx) < 5 and -70 < dy < 70) or (dx > 0 and math.hypot(dx, dy + 40) < 38
                                                                     and math.hypot(dx - 30, dy + 40) > 18)):
            return iron
        if weapon == "bow" and ((abs(math.hypot(dx + 60, dy) - 90) < 5 and dx > -20)
                                or (abs(dx + 8) < 1.5 and abs(dy) < 86)):
            return iron
        r = math.hypot(dx, dy) / 80
        if r >= 1.0:
            return (0, 0, 0, 0)
        return tuple(clamp(c * (1.0 - r) + 30 * r) for c in glow) + (clamp(230 * (1.0 - r ** 3)),)
    return pixel


def weapon_room():
    """The weapon: a sword, an axe or a bow, with fire or ice; the green gem steps the weapon, the blue one the
    stuff, and the gold one takes what is shown. The axe of ice is the one; a wrong take rings the chime."""
    objects = (picture("weapon_stone", "ww", "gem_green", 130, 200, 72) + picture("stuff_stone", "ws", "gem_blue",
                                                                                470, 200, 72)
               + picture("take_stone", "wt", "gem_gold", 300, 340, 64))
    for s, (stuff, glow) in enumerate(STUFFS):
        objects += f'\t\t<group id="{stuff}" guid="wg{s}">\n'
        for w, weapon in enumerate(WEAPONS):
            name = f"weapon_{weapon}_{stuff}"
            write_png(os.path.join(COL, name + ".png"), 160, 160, weapon_picture(weapon, glow))
            write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
            objects += "\t" + picture(weapon, f"wp{s}{w}", name, 300, 170, 160, hidden=(s, w) != (0, 0))
        objects += '\t\t</group>\n'
    for n, clip in enumerate(("correct_weapon_sound", "change_weapon_sound", "change_stuff_sound")):
        objects += (f'\t\t<clip id="{clip}" guid="wc{n}" clip_id="put_chime" offset="300 200" size="16 16" '
                    f'color="-1" animation_flags=""/>\n')
    room = press_room("gallery_weapon", "gw", "The finale's gallery room of the weapon.", objects, "weapon",
                      [("weapon", " ".join(WEAPONS)), ("stuff", " ".join(s for s, _ in STUFFS)), ("correct", "2 2"),
                       ("weapon_area", "weapon_stone"), ("stuff_area", "stuff_stone"), ("take_area", "take_stone")])
    # The hint button helps here: the block is not passed over by the hint, and a wrong take rings the chime.
    room = room.replace(' ignored_by_hint="true"', '')
    return room.replace('</arguments>\n\t\t</minigame_block>',
                        '</arguments>\n\t\t\t<commands><play_sound sound="snd_click"/></commands>\n'
                        '\t\t</minigame_block>')


# The cash register -------------------------------------------------------------------------------------------------

# The figure's limbs at the points the puzzle's table fixes: (picture, inner point, outer point); a hanging part (foot
# or hand) has no outer point and hangs straight down from its joint. At angle 0 each picture lies along its segment.
FIGURE = (
    ("hip", (938, 286), (939, 346)), ("foot", (939, 346), None),
    ("hip2", (980, 286), (988, 348)), ("foot2", (988, 348), None),
    ("shoulder1", (930, 160), (892, 226)), ("hand1", (892, 226), None),
    ("shoulder2", (997, 170), (1024, 243)), ("hand2", (1024, 243), None),
)
HANGING = 56
HEAD = (964, 131)
# The pose each limb's row marks at the start (the puzzle wants 2, 4, 2, 2, 2) and the poses of each row.
REGISTER_START = (4, 2, 3, 1, 3)
REGISTER_POSES = (4, 4, 4, 4, 3)


def segment_picture(a, b, width, colour, end_blob=0):
    """A limb drawn from a to b inside its bounding box: (size, centre, pixel)."""
    pad = width // 2 + end_blob + 2
    x0, y0 = min(a[0], b[0]) - pad, min(a[1], b[1]) - pad
    w, h = abs(a[0] - b[0]) + 2 * pad, abs(a[1] - b[1]) + 2 * pad
    ax, ay, bx, by = a[0] - x0, a[1] - y0, b[0] - x0, b[1] - y0

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if end_blob and math.hypot(px - bx, py - by) < end_blob:
            return tuple(clamp(c * 0.8) for c in colour) + (255,)
        d = seg_distance(px, py, ax, ay, bx, by)
        if d >= width / 2:
            return (0, 0, 0, 0)
        shade = (1.0 - 0.4 * d / (width / 2)) * (0.9 + 0.1 * math.sin((px + py) * 0.7))
        return tuple(clamp(c * shade) for c in colour) + (255,)
    return (w, h), (x0 + w / 2, y0 + h / 2), pixel


def register_head(x, y):
    """The puppet's head, 54 x 60: a wooden ball with painted eyes and a smile, on its neck."""
    dx, dy = x + 0.5 - 27, y + 0.5 - 28
    if math.hypot(dx / 25.0, dy / 27.0) >= 1.0:
        return (150, 100, 60, 255) if abs(dx) < 6 and y >= 50 else (0, 0, 0, 0)
    if any(math.hypot(dx - ex, dy + 6) < 3.5 for ex in (-9, 9)):
        return (30, 30, 40, 255)
    if abs(math.hypot(dx, dy + 2) - 12) < 1.6 and dy > 4:
        return (170, 50, 40, 255)
    r = math.hypot(dx, dy)
    return (clamp(220 - r * 2), clamp(170 - r * 2), 110, 255)


def register_torso(x, y):
    """The body, 96 x 150: a painted jacket with gold buttons between the shoulders and the hips."""
    dx = abs(x + 0.5 - 48)
    half = 40 - (y / 150.0) * 14
    if dx >= half or y < 4 or y >= 146:
        return (0, 0, 0, 0)
    if dx < 3 and y % 22 < 6:
        return (230, 200, 80, 255)
    return (clamp(60 + 30 * (1 - dx / half)), clamp(80 + 30 * (1 - dx / half)), 150, 255)


def register_key(down):
    """A key of the panel, 44 x 44: ivory, or gold while it is down."""
    def pixel(x, y):
        d = max(abs(x + 0.5 - 22), abs(y + 0.5 - 22))
        if d >= 21:
            return (0, 0, 0, 0)
        if d >= 18:
            return (120, 90, 50, 255)
        return (240, 200, 90, 255) if down else (clamp(220 - d * 3), clamp(210 - d * 3), 180, 255)
    return pixel


def register_icon(x, y):
    """The hall's entry, 70 x 80: the puppet in small."""
    px, py = x + 0.5, y + 0.5
    if math.hypot(px - 35, py - 14) < 11:
        return (220, 170, 110, 255)
    if seg_distance(px, py, 35, 24, 35, 52) < 6:
        return (70, 90, 150, 255)
    if any(seg_distance(px, py, *seg) < 3.5 for seg in
           ((35, 30, 14, 44), (35, 30, 56, 44), (35, 52, 22, 76), (35, 52, 48, 76))):
        return (190, 140, 90, 255)
    return (0, 0, 0, 0)


def register_room():
    """The cash register: a wooden puppet whose limbs are posed from a panel of keys, one row per limb (left leg,
    right leg, left arm, right arm, head), one key per pose; the pressed key stays down."""
    figure = []
    for name, a, b in FIGURE:
        if b is None:
            size, centre, draw = segment_picture(a, (a[0], a[1] + HANGING), 16, (200, 150, 95), end_blob=9)
        else:
            size, centre, draw = segment_picture(a, b, 20, (200, 150, 95))
        write_png(os.path.join(COL, f"register_{name}.png"), size[0], size[1], draw)
        figure.append((name, centre, size))
    for name, w, h, draw in (("register_head", 54, 60, register_head), ("register_torso", 96, 150, register_torso),
                             ("register_key", 44, 44, register_key(False)),
                             ("register_key_down", 44, 44, register_key(True)),
                             ("register_icon", 70, 80, register_icon)):
        write_png(os.path.join(COL, name + ".png"), w, h, draw)
    for name in ["register_head", "register_torso", "register_key", "register_key_down", "register_icon"] + [
            f"register_{part[0]}" for part in FIGURE]:
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    parts = "".join(f'\t\t\t<image id="{name}" guid="crp{n}" image_id="register_{name}" offset="{c[0]:g} {c[1]:g}" '
                    f'size="{s[0]} {s[1]}" color="-1"/>\n' for n, (name, c, s) in enumerate(figure))
    parts += (f'\t\t\t<image id="head" guid="crh" image_id="register_head" offset="{HEAD[0]} {HEAD[1] - 28}" '
              f'size="54 60" color="-1"/>\n')
    keys, rows = "", ""
    for limb, poses in enumerate(REGISTER_POSES):
        row = ""
        for pose in range(1, poses + 1):
            x, y = 180 + (pose - 1) * 64, 180 + limb * 90
            start = REGISTER_START[limb] == pose
            keys += picture(f"key_{limb}_{pose}", f"crk{limb}{pose}", "register_key", x, y, 44, hidden=start)
            keys += picture(f"key_{limb}_{pose}_down", f"crd{limb}{pose}", "register_key_down", x, y, 44,
                            hidden=not start)
            looks = "".join(bound("scene_object", look, f"key_{limb}_{pose}")
                            for look in ("state_normal", "state_over", "state_pressed"))
            looks += bound("scene_object", "state_disabled", f"key_{limb}_{pose}_down")
            disabled = ' disabled="true"' if start else ""
            row += f'\t\t\t<button id="{pose}" stretch="true" abs_pos="true" use_alpha="true"{disabled}>{looks}</button>\n'
        rows += f'\t\t<layout_widget id="{limb}" stretch="true" abs_pos="true">\n{row}\t\t</layout_widget>\n'
    TEMPLATES["cash_register"] = ('\t<!-- The cash register: one row of keys per limb, named by the limb\'s number, '
                                  'one key per pose; the key laid out disabled is the pose the limb starts in. -->\n'
                                  '\t<layout_widget id="cash_register" stretch="true">\n' + rows + '\t</layout_widget>\n')
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Written by scripts/make_sample_puzzles.py. The finale's gallery room of the cash register: pose the puppet. -->
<scene id="gallery_cash_register" guid="cr0" flags="1" size="1366 768" work_area="0 0 1366 768" packages="main_package">
	<objects>
		<!-- The puppet's limbs, at the points the puzzle turns them about. -->
		<group id="dude_parts" guid="crg">
{parts}		</group>
		<image id="torso" guid="crt" image_id="register_torso" offset="964 222" size="96 150" color="-1"/>
		<!-- The panel's keys, up and down. -->
{keys}		<clip id="press_sound" guid="crs" clip_id="put_chime" offset="683 384" size="16 16" color="-1" animation_flags=""/>
		<area id="close" guid="crc" offset="1326 40" size="80 80" label="cursor_down">
			<point offset="1286 0"/><point offset="1366 0"/><point offset="1366 80"/><point offset="1286 80"/>
		</area>
		<image id="backdrop" guid="crb" image_id="background" offset="683 384" size="1366 768" color="#255 150 130 110"/>
	</objects>
	<scripts>
		<scene_block guid="cr1" id="back" object="close" scene="hall"/>
		<minigame_block guid="cr2" id="cash_register_game" minigame="cash_register" ignored_by_hint="true" pos="683 384"/>
	</scripts>
</scene>
"""


# The gun -----------------------------------------------------------------------------------------------------------

GUN_CENTER = (300, 200)
# Ring id: (radius, one turn in ms, turns in it: the sign is the direction)
GUN_RINGS = ((1, 62, 12000, 1), (2, 112, 16000, -1), (3, 160, 20000, 1))
GUN_STUDS = 8
# Half the angle a stud covers, radians; no stud lies across the negative x axis, where ranges do not wrap.
GUN_STUD_HALF = 0.16
# Lamp: its bearing from the hub in degrees; each sector covers 0.2 radians either side.
GUN_LAMPS = ((1, -90), (2, 30), (3, 150))
GUN_LAMP_RADIUS = 186


def annulus(radius, colour):
    size = 2 * (radius + 14)

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy)
        if abs(d - radius) >= 12:
            return (0, 0, 0, 0)
        notch = math.cos(GUN_STUDS * math.atan2(dy, dx)) > 0.96
        shade = (1.0 - abs(d - radius) / 16.0) * (0.75 if notch else 1.0)
        return tuple(clamp(c * shade) for c in colour) + (255,)
    return size, pixel


def gun_disc(size, inner, outer, rim_at=None):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        if d >= size / 2 - 1:
            return (0, 0, 0, 0)
        if rim_at is not None and d >= rim_at:
            return outer + (255,)
        t = d / (size / 2)
        return tuple(clamp(i * (1 - t) + o * t) for i, o in zip(inner, outer)) + (255,)
    return pixel


def gun_glow(x, y):
    d = math.hypot(x + 0.5 - 22, y + 0.5 - 22)
    if d >= 22:
        return (0, 0, 0, 0)
    return (255, 240, 120, clamp(230 * (1 - d / 22) ** 0.8))


def gun_back(x, y):
    v = 0.5 + 0.5 * math.sin(x * 0.03 + math.sin(y * 0.02) * 2.0)
    dark = 0.7 if math.hypot(x + 0.5 - GUN_CENTER[0], y + 0.5 - GUN_CENTER[1]) < 178 else 1.0
    return (clamp((48 + 14 * v) * dark), clamp((44 + 12 * v) * dark), clamp((52 + 10 * v) * dark), 255)


def gun_icon(x, y):
    """The hall's entry, 80 x 80: the hub and the three rings in small."""
    d = math.hypot(x + 0.5 - 40, y + 0.5 - 40)
    if d < 12:
        return (200, 70, 50, 255)
    for radius, colour in ((20, (180, 150, 110)), (29, (165, 140, 105)), (37, (150, 130, 100))):
        if abs(d - radius) < 3:
            return colour + (255,)
    return (0, 0, 0, 0)


def gun_room():
    """The gun: three rings of eight studs turning about the hub, ring 2 against the others. The hub lights every
    stud of ring 1; a lit stud, clicked, lights the studs of the next ring out that line up with it (a few of ring 2
    also light ring 1 again) and goes dark; a stud of ring 3 clicked over a lamp lights it, and the lamp at the lower
    right completes the gun."""
    cx, cy = GUN_CENTER
    pictures = [("gun_stud", 26, gun_disc(26, (230, 190, 110), (120, 90, 50))),
                ("gun_glow", 44, gun_glow), ("gun_hub", 44, gun_disc(44, (220, 80, 50), (90, 70, 50), rim_at=16)),
                ("gun_lamp_off", 28, gun_disc(28, (80, 70, 60), (40, 36, 32))),
                ("gun_lamp_on", 28, gun_disc(28, (255, 250, 190), (240, 150, 40))),
                ("gun_icon", 80, gun_icon)]
    for ring, radius, _, _ in GUN_RINGS:
        size, draw = annulus(radius, (150 + ring * 15, 130 + ring * 10, 100))
        pictures.append((f"gun_ring_{ring}", size, draw))
    for name, size, draw in pictures:
        write_png(os.path.join(COL, name + ".png"), size, size, draw)
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    write_png(os.path.join(COL, "gun_back.png"), 600, 400, gun_back)
    write_text(os.path.join(COL, "gun_back.xml"), image_xml("gun_back", "gun_back.png"))
    rings, studs, glows, areas, layout = "", "", "", "", ""
    for ring, radius, _, _ in GUN_RINGS:
        size = 2 * (radius + 14)
        rings += (f'\t\t\t<image id="{ring}" guid="gur{ring}" image_id="gun_ring_{ring}" offset="{cx} {cy}" '
                  f'size="{size} {size}" color="-1"/>\n')
        for n in range(GUN_STUDS):
            angle = (n + 0.5) * 2 * math.pi / GUN_STUDS
            x, y = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
            sid = f"{ring}_{n}"
            studs += (f'\t\t\t<image id="stud_{sid}" guid="gus{sid}" image_id="gun_stud" offset="{x:.1f} {y:.1f}" '
                      f'size="26 26" color="-1" label="{ring}"/>\n')
            glows += (f'\t\t\t<image id="glow_{sid}" guid="gug{sid}" image_id="gun_glow" offset="{x:.1f} {y:.1f}" '
                      f'size="44 44" color="-1" label="{ring}" object_flags="2"/>\n')
            # The stud's extent: an edge across its radius.
            half = radius * math.tan(GUN_STUD_HALF)
            ux, uy = math.cos(angle), math.sin(angle)
            areas += (f'\t\t<area id="extent_{sid}" guid="gua{sid}" offset="{x:.1f} {y:.1f}" size="2 2">'
                      f'<point offset="{x + uy * half:.2f} {y - ux * half:.2f}"/>'
                      f'<point offset="{x - uy * half:.2f} {y + ux * half:.2f}"/></area>\n')
            looks = "".join(f'<scene_object id="{look}" objects="buttons.stud_{sid}" abs_pos="true" center="false"/>'
                            for look in ("state_normal", "state_over", "state_pressed", "state_disabled"))
            directions = "forward backward" if ring == 2 and n % 4 == 1 else "forward"
            layout += (f'\t\t<button id="stud_{sid}" ring_id="{ring}" directions="{directions}" stretch="true" '
                       f'abs_pos="true" use_alpha="true">{looks}' + bound("scene_object", "area", f"extent_{sid}")
                       + bound("scene_object", "glow", f"button_glows.glow_{sid}", True) + '</button>\n')
    lamps, lamp_areas, events = "", "", ""
    for lamp, degrees in GUN_LAMPS:
        a = math.radians(degrees)
        x, y = cx + GUN_LAMP_RADIUS * math.cos(a), cy + GUN_LAMP_RADIUS * math.sin(a)
        lamps += picture(f"lamp_{lamp}_on", f"gul{lamp}", "gun_lamp_on", f"{x:.1f}", f"{y:.1f}", 28, hidden=True)
        lamps += picture(f"lamp_{lamp}", f"gum{lamp}", "gun_lamp_off", f"{x:.1f}", f"{y:.1f}", 28)
        points = "".join(f'<point offset="{cx + 170 * math.cos(b):.2f} {cy + 170 * math.sin(b):.2f}"/>'
                         for b in (a - 0.2, a + 0.2))
        lamp_areas += f'\t\t\t<area id="{lamp}" guid="gua{lamp}" offset="{x:.1f} {y:.1f}" size="2 2">{points}</area>\n'
        finish = '<complete_minigame minigame="gun"/>' if lamp == 2 else ""
        events += (f'\t\t<!-- Lamp {lamp} lit{": it completes the gun" if lamp == 2 else ""}. -->\n'
                   f'\t\t<external_event_block guid="gue{lamp}" id="light_{lamp}">\n'
                   f'\t\t\t<arguments><argument key="minigame" value="gun"/><argument key="light" value="{lamp}"/>'
                   '</arguments>\n\t\t</external_event_block>\n'
                   f'\t\t<auto_action_block guid="gux{lamp}" id="lamp_{lamp}_lit">\n'
                   f'\t\t\t<unblock_inputs><input guid="gue{lamp}"/></unblock_inputs>\n'
                   f'\t\t\t<commands><sequence><show object="lamp_{lamp}_on" time="200"/>{finish}</sequence></commands>\n'
                   '\t\t</auto_action_block>\n')
    TEMPLATES["gun"] = ('\t<!-- The gun: the hub sends the signal into ring 1; a lit stud passes it on to the next ring '
                        'where it lines up. -->\n\t<layout_widget id="gun" stretch="true">\n'
                        '\t\t<center_button id="hub" objects="hub" abs_pos="true" center="false"/>\n' + layout +
                        '\t</layout_widget>\n')
    args = [(f"{key}_{ring}", value) for ring, _, time, turns in GUN_RINGS
            for key, value in (("time", time), ("rotation", turns))]
    objects = (f'\t\t<image id="hub" guid="guh" image_id="gun_hub" offset="{cx} {cy}" size="44 44" color="-1"/>\n'
               f'{lamps}\t\t<group id="buttons" guid="gubt">\n{studs}\t\t</group>\n'
               f'\t\t<group id="button_glows" guid="gug">\n{glows}\t\t</group>\n'
               f'\t\t<group id="rings" guid="gurg">\n{rings}\t\t</group>\n'
               f'\t\t<group id="lamp_areas" guid="gula">\n{lamp_areas}\t\t</group>\n{areas}')
    return gallery_room("gallery_gun", "gu", "The finale's gallery room of the gun: light the lamp at the lower right.",
                        objects, "gun", args, ("click_center_sound", "click_button_sound"), "gun_back", scripts=events)
# The masks: the x of the three columns, the y of roller 1 (the others stand 85, 169 and 251 below it) and the
# trays: their connections (top points 0 to 2 join bottom points 3 to 5).
MASK_COLUMNS = (220, 300, 380)
ROLLER_Y = 100
ROLLER_GAPS = (0, 85, 169, 251)
TRAY_W, TRAY_H = 240, 72
TRAYS = (("1", "0-3 1-4 2-5"), ("2", "0-4 1-3 2-5"), ("3", "0-3 1-5 2-4"), ("4", "0-5 1-4 2-3"))
ROLLERS = ("2-3", "3 4", "2 4", "1-4")


def tray_lines(pairs, width):
    """The pixels within width of the straight lines from each top point to its bottom point."""
    lines = []
    for pair in pairs:
        a, b = int(pair[0]), int(pair[2])
        top, bottom = (a, b) if a < 3 else (b, a)
        lines.append((40 + 80 * top, 4, 40 + 80 * (bottom - 3), TRAY_H - 4))
    return lambda x, y: any(seg_distance(x + 0.5, y + 0.5, *line) < width for line in lines)


def tray_picture(connections):
    on = tray_lines(connections.split(), 5)
    def pixel(x, y):
        edge = x < 3 or y < 3 or x >= TRAY_W - 3 or y >= TRAY_H - 3
        if edge:
            return (90, 60, 36, 255)
        if on(x, y):
            return (150, 150, 160, 255)
        return (40, 34, 44, 255)
    return pixel


def glow_picture(pair):
    near = tray_lines([pair], 4)
    return lambda x, y: (255, 220, 90, 255) if near(x, y) else (0, 0, 0, 0)


def mask_picture(x, y):
    """A golden mask: an oval face with two dark eyes."""
    dx, dy = (x + 0.5 - 22) / 20.0, (y + 0.5 - 22) / 21.0
    if dx * dx + dy * dy > 1.0:
        return (0, 0, 0, 0)
    for ex in (-0.42, 0.42):
        if ((dx - ex) / 0.22) ** 2 + ((dy + 0.15) / 0.14) ** 2 < 1.0:
            return (30, 20, 10, 255)
    return (clamp(220 - 60 * dy), clamp(170 - 50 * dy), 60, 255)


def masks_room():
    """The masks: light from the lit eye at the bottom climbs through four rollers of trays to the row of masks; the
    stage's eye must reach the mask above it, three times in turn. The red stone left of a roller turns it back, the
    blue one right of it on; a turn shows a spin over it."""
    objects = ""
    for side, image, x in (("left", "gem_red", 120), ("right", "gem_blue", 480)):
        objects += f'\t\t<group id="{side}_buttons" guid="mb{side[0]}">\n'
        for i in range(1, 5):
            objects += picture(str(i), f"mb{side[0]}{i}", image, x, ROLLER_Y + ROLLER_GAPS[i - 1], 44)
        objects += '\t\t</group>\n'
    for stem, image, y, size, hidden in (("top_masks", "masks_mask", 36, 44, True), ("top_glow", "gem_green", 36, 64, True),
                                         ("bottom_eyes", "gem_blue", 444, 40, True),
                                         ("bottom_glow", "gem_green", 444, 60, True)):
        objects += f'\t\t<group id="{stem}" guid="m{stem[:2]}{stem[-2:]}">\n'
        for j, x in enumerate(MASK_COLUMNS, 1):
            objects += picture(str(j), f"m{stem[:2]}{stem[-2:]}{j}", image, x, y, size, hidden)
        objects += '\t\t</group>\n'
    objects += '\t\t<group id="glows" guid="mg">\n'
    for pair in sorted({p for _, c in TRAYS for p in c.split()}):
        objects += (f'\t\t\t<image id="{pair}" guid="mg{pair}" image_id="masks_glow_{pair[0]}{pair[2]}" '
                    f'offset="300 {ROLLER_Y}" size="{TRAY_W} {TRAY_H}" color="-1" object_flags="2"/>\n')
    objects += '\t\t</group>\n'
    for side in ("right", "left"):
        objects += f'\t\t<group id="spins_{side}" guid="ms{side[0]}">\n'
        for i in range(1, 5):
            objects += (f'\t\t\t<video id="{i}" guid="ms{side[0]}{i}" video_id="masks_spin_{side}" '
                        f'offset="300 {ROLLER_Y + ROLLER_GAPS[i - 1]}" size="{TRAY_W} {TRAY_H}" color="-1" '
                        f'object_flags="2" animation_flags=""/>\n')
        objects += '\t\t</group>\n'
    objects += '\t\t<group id="parts" guid="mp">\n'
    for number, _ in TRAYS:
        objects += (f'\t\t\t<image id="{number}" guid="mp{number}" image_id="masks_tray_{number}" '
                    f'offset="300 {ROLLER_Y}" size="{TRAY_W} {TRAY_H}" color="-1" object_flags="2"/>\n')
    objects += '\t\t</group>\n'
    for clip in ("mask_glow_sound", "rotate_sound"):
        objects += (f'\t\t<clip id="{clip}" guid="m{clip[:2]}" clip_id="put_chime" offset="300 240" size="16 16" '
                    f'color="-1" animation_flags=""/>\n')
    TEMPLATES["24_masks_glow"] = '\t<layout_widget id="24_masks_glow" fade_in="600" fade_out="600"/>\n'
    arguments = [(f"connections_{n}", c) for n, c in TRAYS] + [(f"roller_{i}", r) for i, r in enumerate(ROLLERS, 1)]
    arguments.append(("say_hint", "6313"))
    return press_room("gallery_masks", "gq", "The finale's gallery room of the masks.", objects, "masks", arguments,
                      height=480)


def masks_pictures():
    for number, connections in TRAYS:
        write_png(os.path.join(COL, f"masks_tray_{number}.png"), TRAY_W, TRAY_H, tray_picture(connections))
        write_text(os.path.join(COL, f"masks_tray_{number}.xml"),
                   image_xml(f"masks_tray_{number}", f"masks_tray_{number}.png"))
    for pair in sorted({p for _, c in TRAYS for p in c.split()}):
        name = f"masks_glow_{pair[0]}{pair[2]}"
        write_png(os.path.join(COL, name + ".png"), TRAY_W, TRAY_H, glow_picture(pair))
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    write_png(os.path.join(COL, "masks_mask.png"), 44, 44, mask_picture)
    write_text(os.path.join(COL, "masks_mask.xml"), image_xml("masks_mask", "masks_mask.png"))


# The drawer: three rollers of three digits each, to set to 2 0 1.
DRAWER_ROLLERS = (180, 300, 420)
DRAWER_DIGITS = 3
SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abged"}


def digit_picture(digit):
    """A seven-segment digit, light on a dark wheel."""
    on = SEGMENTS[digit]
    def pixel(x, y):
        boxes = {"a": (10, 4, 30, 9), "b": (30, 8, 35, 30), "c": (30, 34, 35, 56), "d": (10, 55, 30, 60),
                 "e": (5, 34, 10, 56), "f": (5, 8, 10, 30), "g": (10, 29, 30, 34)}
        lit = any(x0 <= x < x1 and y0 <= y < y1 for k, (x0, y0, x1, y1) in boxes.items() if k in on)
        return (250, 230, 160, 255) if lit else (36, 30, 40, 255)
    return pixel


def drawer_room():
    """The drawer: a click turns a roller to its next digit with a chime; the drawer opens on 2 0 1."""
    objects, layout = picture("drawer_front", "wf", "cabinet_inside", 300, 280, 200), ""
    for r, x in enumerate(DRAWER_ROLLERS):
        objects += spot(f"roller_{r}", f"wr{r}", x, 140, 60)
        states = ""
        for d in range(DRAWER_DIGITS):
            objects += (f'\t\t<clip id="turn_{r}_{d}" guid="wc{r}{d}" clip_id="put_chime" offset="{x} 140" '
                        f'size="16 16" color="-1" animation_flags=""/>\n')
            flags = ' object_flags="2"' if d else ""
            objects += (f'\t\t<image id="digit_{r}_{d}" guid="wd{r}{d}" image_id="drawer_digit_{d}" '
                        f'offset="{x} 140" size="40 64" color="-1"{flags}/>\n')
            states += bound("scene_object", str(d), f"turn_{r}_{d} digit_{r}_{d}", hidden=d != 0)
        layout += (f'\t\t<roller id="{r}" objects="roller_{r}" abs_pos="true" center="false" use_alpha="false">'
                   f'{states}</roller>\n')
    layout += f'\t\t{bound("scene_object", "front", "drawer_front")}\n'
    TEMPLATES["drawer_with_roller"] = (f'\t<layout_widget id="drawer_with_roller" stretch="true">\n{layout}'
                                       '\t</layout_widget>\n')
    return press_room("gallery_drawer", "gx", "The finale's gallery room of the drawer with roller.", objects,
                      "drawer_with_roller", [("sequence", "2 0 1"), ("say_hint", "6314")])


def drawer_pictures():
    for d in range(DRAWER_DIGITS):
        name = f"drawer_digit_{d}"
        write_png(os.path.join(COL, name + ".png"), 40, 64, digit_picture(str(d)))
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))


# The lens minigame -------------------------------------------------------------------------------------------------

LENS_CENTER = (300, 205)
# The rings' radii, inside out.
LENS_RINGS = (60, 105, 150)
# The six pictures: their shape and colour; value k is picture k + 1.
LENS_SYMBOLS = (("disc", (220, 70, 60)), ("square", (70, 120, 220)), ("triangle", (80, 190, 90)),
                ("diamond", (240, 200, 60)), ("cross", (170, 90, 200)), ("star", (80, 210, 220)))


def symbol_inside(shape, u, v):
    """Whether the point (u, v), both -1 to 1 from the picture's middle, lies on the symbol."""
    if shape == "disc":
        return u * u + v * v < 0.72
    if shape == "square":
        return abs(u) < 0.68 and abs(v) < 0.68
    if shape == "triangle":
        return v < 0.7 and v > -0.85 + 2.2 * abs(u)
    if shape == "diamond":
        return abs(u) + abs(v) < 0.9
    if shape == "cross":
        return (abs(u) < 0.26 and abs(v) < 0.85) or (abs(v) < 0.26 and abs(u) < 0.85)
    a = math.atan2(v, u) + math.pi / 2
    r = math.hypot(u, v)
    return r < 0.42 + 0.46 * abs(math.cos(2.5 * a)) ** 3


def symbol_picture(shape, colour, size, rim=True):
    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        if not symbol_inside(shape, u, v):
            return (0, 0, 0, 0)
        edge = not all(symbol_inside(shape, u + du, v + dv) for du, dv in ((0.09, 0), (-0.09, 0), (0, 0.09), (0, -0.09)))
        if edge and rim:
            return (30, 24, 20, 255)
        light = 1.1 - 0.3 * (u + v)
        return tuple(clamp(c * light) for c in colour) + (255,)
    return pixel


def lens_ring(radius):
    """A ring's band, 32 units wide, of dark bronze with twelve rivets, so that a turn shows."""
    size = 2 * (radius + 18)

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = math.hypot(dx, dy)
        if abs(r - radius) >= 16:
            return (0, 0, 0, 0)
        if abs(r - radius) >= 14:
            return (60, 40, 24, 255)
        a = math.atan2(dy, dx)
        step = 2 * math.pi / 12
        nearest = round(a / step) * step
        if math.hypot(dx - radius * math.cos(nearest), dy - radius * math.sin(nearest)) < 3.5:
            return (220, 190, 120, 255)
        grain = 0.5 + 0.5 * math.sin(a * radius * 0.5)
        return (clamp(120 + 20 * grain), clamp(84 + 14 * grain), clamp(46 + 8 * grain), 255)
    return size, pixel


def lens_ring_glass(x, y):
    """The lens, 34 x 34: a pale glass over the picture, brighter at its rim."""
    d = math.hypot(x + 0.5 - 17, y + 0.5 - 17)
    if d >= 17:
        return (0, 0, 0, 0)
    if d >= 15:
        return (200, 220, 240, 230)
    shine = 90 if math.hypot(x + 0.5 - 11, y + 0.5 - 11) < 4 else 0
    return (clamp(200 + shine), clamp(220 + shine), 255, 40 + shine)


def lens_frame(glow):
    """The lens's frame, 44 x 44, the ring's select button: bronze, or golden and glowing while it is locked; the
    glass inside is tinted just enough to take a click."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - 22, y + 0.5 - 22)
        if d < 16:
            return (210, 225, 255, 96)
        if glow:
            if d < 22:
                return (255, clamp(230 - (d - 16) * 10), 90, clamp(255 - (d - 19) * 60) if d > 19 else 255)
            return (0, 0, 0, 0)
        return (150, 110, 60, 255) if d < 20 else (0, 0, 0, 0)
    return pixel


def lens_arrow(facing, lit):
    """A turn button, 22 x 22: a triangle pointing along the ring, left (-1) or right (1)."""
    def pixel(x, y):
        u, v = (x + 0.5 - 11) * facing, abs(y + 0.5 - 11)
        if u > 8 or v > (8 - u) * 0.8:
            return (0, 0, 0, 0)
        return (255, 220, 120, 255) if lit else (190, 150, 90, 255)
    return pixel


def lens_gateway_frames(x, y):
    """The gateway, eight frames of 80 x 80 in a row: an arch whose light swirls once round."""
    frame, fx, fy = x // 80, x % 80 + 0.5 - 40, y + 0.5 - 44
    r = math.hypot(fx, fy)
    if r >= 36 or fy > 34:
        return (0, 0, 0, 0)
    if r >= 30:
        return (110, 90, 70, 255)
    a = math.atan2(fy, fx) - frame * math.pi / 4
    swirl = 0.5 + 0.5 * math.cos(3 * a + r * 0.2)
    return (clamp(40 + 120 * swirl), clamp(60 + 150 * swirl), clamp(120 + 120 * swirl), 255)


def animated_image_xml(name, file_name, width, height, frames, delay):
    body = (f'\t\t<frames width="{width}" height="{height}">' +
            "".join(f'<frame x="{i * width}" y="0"/>' for i in range(frames)) +
            '</frames>\n\t\t<sequence type="loop">' +
            "".join(f'<frame number="{i}" delay="{delay}"/>' for i in range(frames)) + '</sequence>\n')
    profiles = "".join(f'\t<profile id="{p}" file="{file_name}">\n{body}\t</profile>\n' for p in PROFILES)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<AnimatedImage.2 id="{name}">\n{profiles}</AnimatedImage.2>\n'


def lens_back(x, y):
    """The lens room, 600 x 400: dark stone, with the target's niche at the top left and the gateway's at the top
    right."""
    for cx, cy in ((60, 60), (540, 60)):
        edge = max(abs(x + 0.5 - cx), abs(y + 0.5 - cy))
        if edge < 44:
            return (24, 20, 30, 255) if edge < 40 else (150, 120, 70, 255)
    v = 0.5 + 0.5 * math.sin(x * 0.05 + math.sin(y * 0.03) * 3.0)
    return (clamp(40 + 12 * v), clamp(36 + 10 * v), clamp(44 + 12 * v), 255)


def lens_place(radius, degrees, along=0.0):
    a = math.radians(degrees) + along / radius
    return LENS_CENTER[0] + radius * math.cos(a), LENS_CENTER[1] + radius * math.sin(a)


def lens_scene():
    cx, cy = LENS_CENTER
    top, icons, buttons, rings = [], [], [], []
    for n, radius in enumerate(LENS_RINGS, start=1):
        lx, ly = lens_place(radius, -90)
        top.append(f'\t\t<image id="lens{n}" guid="gln{n}l" image_id="lens_ring_glass" offset="{lx:.1f} {ly:.1f}" '
                   f'size="34 34" color="-1"/>\n')
        pictures = "".join(f'\t\t\t<image id="{k + 1}" guid="gln{n}i{k}" image_id="lens_icon_{k + 1}" '
                           f'offset="{lx:.1f} {ly:.1f}" size="26 26" color="-1"/>\n' for k in range(6))
        icons.append(f'\t\t<group id="icons_{n}" guid="gln{n}g">\n{pictures}\t\t</group>\n')
        parts = ""
        for part, image, along, lit in (("normal_c", "lens_frame", 0, False), ("overed_c", "lens_frame_lit", 0, True),
                                        ("normal_l", "lens_arrow_l", -34, False), ("overed_l", "lens_arrow_l_lit", -34, True),
                                        ("normal_r", "lens_arrow_r", 34, False), ("overed_r", "lens_arrow_r_lit", 34, True)):
            px, py = lens_place(radius, -90, along)
            size = 44 if part.endswith("_c") else 22
            angle = along / radius
            flags = ' object_flags="2"' if lit else ""
            parts += (f'\t\t\t<image id="{part}" guid="gln{n}b{part}" image_id="{image}" offset="{px:.1f} {py:.1f}" '
                      f'size="{size} {size}" angle="{angle:.6f}" color="-1"{flags}/>\n')
        buttons.append(f'\t\t<group id="buttons_{n}" guid="gln{n}b">\n{parts}\t\t</group>\n')
        size = 2 * (radius + 18)
        rings.append(f'\t\t<image id="circle{n}" guid="gln{n}c" image_id="lens_ring_{n}" offset="{cx} {cy}" '
                     f'size="{size} {size}" color="-1"/>\n')
    targets = "".join(f'\t\t<image id="target_{k + 1}" guid="glnt{k}" image_id="lens_target_{k + 1}" offset="60 60" '
                      f'size="56 56" color="-1"/>\n' for k in range(6))
    args = [("X", cx), ("Y", cy), ("gateway", "gateway")]
    args += [(f"main_icon{k + 1}", f"target_{k + 1}") for k in range(6)]
    for n in range(1, 4):
        args += [(f"circle{n}", f"circle{n}"), (f"lens{n}", f"lens{n}"), (f"vavle{n}", f"vavle{n}")]
    valves = "".join(f'\t\t<clip id="vavle{n}" guid="glnv{n}" clip_id="put_chime" offset="300 200" size="16 16" '
                     f'color="-1" animation_flags=""/>\n' for n in range(1, 4))
    objects = ("".join(buttons) + "".join(top) + "".join(icons) + "".join(rings) + targets
               + '\t\t<image id="gateway" guid="glnw" image_id="lens_gateway" offset="540 60" size="80 80" color="-1"/>\n'
               + valves)
    # Ten seconds with the lenses, and a word of advice.
    remark = ('\t\t<external_event_block guid="gln3" id="lens_reminder">\n'
              '\t\t\t<arguments><argument key="minigame" value="lens"/></arguments>\n\t\t</external_event_block>\n'
              '\t\t<auto_action_block guid="gln4" id="lens_remark">\n'
              '\t\t\t<unblock_inputs><input guid="gln3"/></unblock_inputs>\n'
              '\t\t\t<commands><say text="6310"/></commands>\n\t\t</auto_action_block>\n')
    return gallery_room("gallery_lens", "gln", "The finale's gallery room of the lens minigame: three stages of "
                        "turning each ring until its lens shows the picture in the niche, and locking it there.",
                        objects, "lens_minigame", args, ("shuffle_sound", "select_sound"), "lens_back", (560, 380),
                        remark)


def lens_look(look, objects, hidden=False):
    extra = ' hidden="true"' if hidden else ""
    return f'<scene_object id="{look}" objects="{objects}" abs_pos="true" center="false"{extra}/>'


def lens_template():
    layout = '\t\t<layout_widget id="action_holder" abs_pos="true" x="0" y="0" width="0" height="0"/>\n'
    for n in range(1, 4):
        for kind, id_, normal, over in (("rotate_button", f"{n}L", "normal_l", "overed_l"),
                                        ("rotate_button", f"{n}R", "normal_r", "overed_r"),
                                        ("select_button", f"{n}", "normal_c", "overed_c")):
            g = f"buttons_{n}"
            # The disabled look shares the normal picture: bound first, so that the normal look shows it.
            looks = (lens_look("state_disabled", f"{g}.{normal}", True) + lens_look("state_normal", f"{g}.{normal}")
                     + lens_look("state_over", f"{g}.{over}", True) + lens_look("state_pressed", f"{g}.{over}", True))
            layout += f'\t\t<{kind} id="{id_}" stretch="true" use_alpha="true">{looks}</{kind}>\n'
    return ('\t<!-- The lenses: each ring\'s two turn buttons and its select button, their looks the pictures of its '
            'buttons group. -->\n\t<layout_widget id="lens_minigame" stretch="true">\n' + layout + '\t</layout_widget>\n')


def lens_room():
    for n, radius in enumerate(LENS_RINGS, start=1):
        size, pixel = lens_ring(radius)
        write_png(os.path.join(COL, f"lens_ring_{n}.png"), size, size, pixel)
    for k, (shape, colour) in enumerate(LENS_SYMBOLS, start=1):
        write_png(os.path.join(COL, f"lens_icon_{k}.png"), 26, 26, symbol_picture(shape, colour, 26))
        write_png(os.path.join(COL, f"lens_target_{k}.png"), 56, 56, symbol_picture(shape, colour, 56))
    write_png(os.path.join(COL, "lens_ring_glass.png"), 34, 34, lens_ring_glass)
    write_png(os.path.join(COL, "lens_frame.png"), 44, 44, lens_frame(False))
    write_png(os.path.join(COL, "lens_frame_lit.png"), 44, 44, lens_frame(True))
    for side, facing in (("l", -1), ("r", 1)):
        write_png(os.path.join(COL, f"lens_arrow_{side}.png"), 22, 22, lens_arrow(facing, False))
        write_png(os.path.join(COL, f"lens_arrow_{side}_lit.png"), 22, 22, lens_arrow(facing, True))
    write_png(os.path.join(COL, "lens_back.png"), 600, 400, lens_back)
    names = (tuple(f"lens_ring_{n}" for n in range(1, 4)) + tuple(f"lens_icon_{k}" for k in range(1, 7))
             + tuple(f"lens_target_{k}" for k in range(1, 7))
             + ("lens_ring_glass", "lens_frame", "lens_frame_lit", "lens_arrow_l", "lens_arrow_l_lit", "lens_arrow_r",
                "lens_arrow_r_lit", "lens_back"))
    for name in names:
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    write_png(os.path.join(COL, "lens_gateway.png"), 8 * 80, 80, lens_gateway_frames)
    write_text(os.path.join(COL, "lens_gateway.xml"),
               animated_image_xml("lens_gateway", "lens_gateway.png", 80, 80, 8, 110))
    TEMPLATES["lens_minigame"] = lens_template()
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_lens.xml"), lens_scene())


# The king's coat of arms -------------------------------------------------------------------------------------------

ARMS_MIDDLE = (300, 215)
ARMS_INNER = 45
ARMS_RADIUS = 55
# Each row's circle lies at this bearing from the middle; its places, in 120-degree steps from the one facing the
# middle, are in the order the circles carry them: every circle's turn moves each of its pieces onto the next place.
ARMS_ROW_BEARING = (-90, 30, 150)
ARMS_ROW_STEPS = ((1, 2, 0), (0, 1, 2), (2, 0, 1))
ARMS_ROW_COLOURS = ((230, 190, 70), (90, 130, 220), (200, 70, 60))
ARMS_CHARGES = ("cross", "star", "disc", "diamond", "triangle", "square", "star", "cross", "diamond")


def arms_along(point, degrees, distance):
    a = math.radians(degrees)
    return point[0] + distance * math.cos(a), point[1] + distance * math.sin(a)


def arms_pivot(circle):
    return ARMS_MIDDLE if circle == 3 else arms_along(ARMS_MIDDLE, ARMS_ROW_BEARING[circle], ARMS_INNER + ARMS_RADIUS)


def arms_place(row, column):
    return arms_along(arms_pivot(row), ARMS_ROW_BEARING[row] + 180 + 120 * ARMS_ROW_STEPS[row][column], ARMS_RADIUS)


def arms_piece(row, column, faint=False):
    """A piece, 56 x 56: a medallion in its row's colour with its charge; faint, the mark of its place."""
    colour, charge = ARMS_ROW_COLOURS[row], ARMS_CHARGES[row * 3 + column]

    def pixel(x, y):
        u, v = (x + 0.5) / 28 - 1, (y + 0.5) / 28 - 1
        r = math.hypot(u, v)
        if r >= 1:
            return None
        if r >= 0.88:
            rim = (90, 70, 40)
        elif symbol_inside(charge, u * 1.45, v * 1.45):
            rim = (250, 245, 230)
        else:
            rim = tuple(clamp(c * (1.05 - 0.25 * r)) for c in colour)
        return rim
    if faint:
        return pixel

    def solid(x, y):
        p = pixel(x, y)
        return (0, 0, 0, 0) if p is None else p + (255,)
    return solid


def arms_back(x, y):
    """The coat of arms' room, 600 x 400: a dark shield with every piece's faint mark where it belongs."""
    for row in range(3):
        for column in range(3):
            px, py = arms_place(row, column)
            lx, ly = int(x - px + 28), int(y - py + 28)
            if 0 <= lx < 56 and 0 <= ly < 56:
                p = arms_piece(row, column, True)(lx, ly)
                if p is not None:
                    return tuple(clamp(24 + c * 0.22) for c in p) + (255,)
    sx, sy = (x + 0.5 - 300) / 230, (y + 0.5 - 190) / 190
    shield = abs(sx) < 1 and -1 < sy < 1 and (sy < 0.2 or sx * sx + (sy - 0.2) ** 2 * 1.6 < 1)
    if shield:
        return (46, 36, 52, 255)
    v = 0.5 + 0.5 * math.sin(x * 0.04 + y * 0.02)
    return (clamp(30 + 10 * v), clamp(26 + 8 * v), clamp(24 + 8 * v), 255)


def arms_top(x, y):
    """A circle's cap, 32 x 32, its button: a bronze boss with a notch that shows its turn."""
    u, v = x + 0.5 - 16, y + 0.5 - 16
    r = math.hypot(u, v)
    if r >= 16:
        return (0, 0, 0, 0)
    if v < -8 and abs(u) < 3:
        return (40, 30, 20, 255)
    return (clamp(200 - 4 * r), clamp(160 - 4 * r), 80, 255)


def arms_arrow(x, y):
    """The arrow on a cap, 32 x 32: a curved stroke turning clockwise with its head."""
    u, v = x + 0.5 - 16, y + 0.5 - 16
    r, a = math.hypot(u, v), math.degrees(math.atan2(v, u))
    if 8 <= r < 11 and -60 < a < 150:
        return (60, 40, 20, 255)
    hx, hy = 16 + 9.5 * math.cos(math.radians(150)), 16 + 9.5 * math.sin(math.radians(150))
    if abs(x + 0.5 - hx) + abs(y + 0.5 - hy) < 4.5:
        return (60, 40, 20, 255)
    return (0, 0, 0, 0)


def arms_scene():
    pieces, args = [], []
    for row in range(3):
        for column in range(3):
            px, py = arms_place(row, column)
            name = f"Part{row + 1}_{column + 1}"
            pieces.append(f'\t\t<image id="piece_{row + 1}_{column + 1}" guid="gka{row}{column}" '
                          f'image_id="arms_piece_{row + 1}_{column + 1}" offset="{px:.2f} {py:.2f}" size="56 56" '
                          f'color="-1"/>\n')
            args.append((name, f"piece_{row + 1}_{column + 1}"))
    groups = ""
    for group, stem, image, size in (("arrows", "arrow_", "arms_arrow", 32), ("circles_top", "circle_top_", "arms_top", 32),
                                     ("cc", "cc_circle_top_", None, 8)):
        children = ""
        for n in range(1, 5):
            x, y = arms_pivot(n - 1)
            if image:
                children += (f'\t\t\t<image id="{stem}{n:02d}" guid="gka{group}{n}" image_id="{image}" '
                             f'offset="{x:.2f} {y:.2f}" size="{size} {size}" color="-1"/>\n')
            else:
                h = size // 2
                children += (f'\t\t\t<area id="{stem}{n:02d}" guid="gka{group}{n}" offset="{x:.2f} {y:.2f}" '
                             f'size="{size} {size}"><point offset="{x - h:.2f} {y - h:.2f}"/>'
                             f'<point offset="{x + h:.2f} {y - h:.2f}"/><point offset="{x + h:.2f} {y + h:.2f}"/>'
                             f'<point offset="{x - h:.2f} {y + h:.2f}"/></area>\n')
        groups += f'\t\t<group id="{group}" guid="gka{group}">\n{children}\t\t</group>\n'
    return gallery_room("gallery_coat_of_arms", "gka", "The finale's gallery room of the king's coat of arms: nine "
                        "pieces on four turning circles, each to be brought onto its own mark.", groups + "".join(pieces),
                        "king_coat_of_arms", args, ("rotate_sound", "end_sound"), "arms_back")


def arms_template():
    buttons = "".join(f'\t\t<scene_button id="{n}" objects="circles_top.circle_top_{n:02d}" abs_pos="true" '
                      f'center="false"/>\n' for n in range(1, 5))
    return ('\t<!-- The coat of arms: each circle turned by a press on its cap. -->\n'
            '\t<layout_widget id="king_coat_of_arms" stretch="true">\n'
            '\t\t<layout_widget id="action_holder" abs_pos="true" x="0" y="0" width="0" height="0"/>\n'
            + buttons + '\t</layout_widget>\n')


def arms_room():
    names = []
    for row in range(3):
        for column in range(3):
            name = f"arms_piece_{row + 1}_{column + 1}"
            write_png(os.path.join(COL, name + ".png"), 56, 56, arms_piece(row, column))
            names.append(name)
    write_png(os.path.join(COL, "arms_back.png"), 600, 400, arms_back)
    write_png(os.path.join(COL, "arms_top.png"), 32, 32, arms_top)
    write_png(os.path.join(COL, "arms_arrow.png"), 32, 32, arms_arrow)
    for name in names + ["arms_back", "arms_top", "arms_arrow"]:
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))
    TEMPLATES["king_coat_of_arms"] = arms_template()
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_coat_of_arms.xml"), arms_scene())


def gui_asset():
    profiles = "".join(
        f'\t<profile id="{p}" file="minigames_layout.xml" templates_file="minigames_templates.xml"/>\n'
        for p in PROFILES)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<Gui id="minigames">\n{profiles}</Gui>\n'


# Each puzzle's GUI template, by its registered name; the sliding puzzle has none.
TEMPLATES = {}


def main():
    write_png(os.path.join(COL, "sliding_tiles.png"), BOARD, BOARD, sliding_tiles)
    write_text(os.path.join(COL, "sliding_tiles.xml"), atlas_xml("sliding_tiles", "sliding_tiles.png"))
    for n in range(1, SIDE * SIDE + 1):
        row, column = (n - 1) // SIDE, (n - 1) % SIDE
        write_text(os.path.join(COL, f"slide_{n:02d}.xml"),
                   atlas_image_xml(f"slide_{n:02d}", "sliding_tiles", column * TILE, row * TILE, TILE, TILE))
    for name, size, draw in (("cabinet_back", (600, 400), cabinet_back),
                             ("cabinet_inside", (BOARD, BOARD), cabinet_inside), ("cabinet", (90, 130), cabinet)):
        write_png(os.path.join(COL, name + ".png"), size[0], size[1], draw)
        write_text(os.path.join(COL, name + ".xml"), image_xml(name, name + ".png"))

    write_text(os.path.join(ROOT, "levels", "demo", "mini_cabinet.xml"),
               sliding_scene("mini_cabinet", "sc", "scene_b", "",
                             "The cabinet in scene_b, locked by a sliding puzzle."))
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_sliding.xml"),
               sliding_scene("gallery_sliding", "gs", "hall", "",
                             "The finale's gallery room of the sliding puzzle, to play it again."))

    hydra_rooms()
    clock_room()
    planets_room()
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_tomb.xml"), tomb_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_globe.xml"), globe_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_hermits.xml"), hermits_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_fire_doll.xml"), fire_doll_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_lenses.xml"), lenses_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_weapon.xml"), weapon_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_cash_register.xml"), register_room())
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_gun.xml"), gun_room())
    masks_pictures()
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_masks.xml"), masks_room())
    drawer_pictures()
    write_text(os.path.join(ROOT, "levels", "finale", "gallery_drawer.xml"), drawer_room())
    lens_room()
    arms_room()

    write_text(os.path.join(COL, "minigames.xml"), gui_asset())
    layout = "".join(TEMPLATES[name] for name in sorted(TEMPLATES))
    write_text(os.path.join(COL, "minigames_layout.xml"),
               '<?xml version="1.0" encoding="UTF-8"?>\n<!-- Written by scripts/make_sample_puzzles.py: one template '
               'per puzzle that has one, named like the puzzle. -->\n<GUI>\n' + layout + '</GUI>\n')
    write_text(os.path.join(COL, "minigames_templates.xml"),
               '<?xml version="1.0" encoding="UTF-8"?>\n<GUITemplates/>\n')


if __name__ == "__main__":
    main()
