#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it.

Every folder under src/ belongs to one library, and the libraries stack in rungs (lowest first):
    platform < core < res < sound | graphics (with graphics/fonts and imagelib) < anim < gui < app
    < gamestate < qe < game < services < showcase | main
A file may include headers of its own library, of the libraries on its rung that share its group, and of every
rung below. Sound and graphics share a rung but neither includes the other, and so do the showcase and the program
entry. Inside core the folders stack the
same way: misc (leaf helpers) < diag < fs < io < time | mt < settings < system; and so do the rooms of the game:
base < widgets < profile < scene < hud < play < minigames < frontend < app.

Usage: check-layers.py [src folder]    Prints each offending include line and exits 1 when there is one; a source
file in a folder of no library is an error as well, so that a new library gets its place in the order.
"""
import os
import re
import sys

# (folder under src/, rung, group): a file may include a folder of a lower rung, or of the same rung and group.
LIBRARIES = [
    ("platform", 0, "platform"),
    ("core", 1, "core"),
    ("res", 2, "res"),
    ("sound", 3, "sound"),
    ("graphics", 3, "graphics"),
    ("imagelib", 3, "graphics"),
    ("anim", 4, "anim"),
    ("gui", 5, "gui"),
    ("app", 6, "app"),
    ("gamestate", 7, "gamestate"),
    ("qe", 8, "qe"),
    ("game", 9, "game"),
    ("services", 10, "services"),
    ("showcase", 11, "showcase"),
    ("main", 11, "main"),
]
# The folders of core, ranked the same way within it.
CORE_LAYERS = [
    ("core/misc", 0, "misc"),
    ("core/diag", 1, "diag"),
    ("core/fs", 2, "fs"),
    ("core/io", 3, "io"),
    ("core/time", 4, "time"),
    ("core/mt", 4, "mt"),
    ("core/settings", 5, "settings"),
    ("core/system", 6, "system"),
]
# The rooms of the game library: a room reaches a higher one only through the interfaces of game/base.
GAME_LAYERS = [
    ("game/base", 0, "base"),
    # Small shared functions of the game's description, beside base.
    ("game/widgets", 1, "widgets"),
    ("game/profile", 2, "profile"),
    ("game/scene", 3, "scene"),
    ("game/hud", 4, "hud"),
    ("game/play", 5, "play"),
    ("game/minigames", 6, "minigames"),
    ("game/frontend", 7, "frontend"),
    ("game/app", 8, "app"),
]
# Libraries whose folders are layers of their own: (its table, what a folder of it is called).
INNER_LAYERS = {"core": (CORE_LAYERS, "folder of core"), "game": (GAME_LAYERS, "room of the game")}
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def library_of(path, table=LIBRARIES):
    """The entry of a path relative to src/ (longest folder prefix) in a table of layers, or None."""
    best = None
    for entry in table:
        folder = entry[0]
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = entry
    return best


def resolve(src, including_dir, name, quoted):
    """The included file as a path relative to src/, or None for a header from outside the project."""
    candidates = [os.path.join(including_dir, name)] if quoted else []
    candidates.append(os.path.join(src, name))
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(candidate):
            rel = os.path.relpath(candidate, src)
            return None if rel.startswith("..") else rel.replace(os.sep, "/")
    # A quoted include of a file not there (yet) still counts by its folder.
    if quoted and not os.path.isabs(name):
        return os.path.normpath(name).replace(os.sep, "/")
    return None


def against_order(own, other, what):
    """Why an include from layer own of layer other breaks the order, or None when it may."""
    if own is None or other is None or other[0] == own[0]:
        return None
    if other[1] > own[1]:
        return f"{own[0]} may not include {other[0]}, a {what} above it"
    if other[1] == own[1] and other[2] != own[2]:
        return f"{own[0]} and {other[0]} do not include each other"
    return None


def check(src):
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            shown = os.path.join(os.path.basename(os.path.normpath(src)), rel)
            own = library_of(rel)
            inner = INNER_LAYERS.get(own[0]) if own else None
            if own is None or (inner and library_of(rel, inner[0]) is None):
                problems.append(f"{shown}: its folder belongs to no library; give it a place in {__file__}")
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = resolve(src, root, match.group(2), match.group(1) == '"')
                    why = against_order(own, library_of(target) if target else None, "library")
                    if why is None and inner and target:
                        why = against_order(library_of(rel, inner[0]), library_of(target, inner[0]), inner[1])
                    if why:
                        problems.append(f"{shown}:{number}: {line.strip()}  ({why})")
    return problems


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src):
        print(f"check-layers: no folder {src}", file=sys.stderr)
        return 2
    problems = check(src)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the library order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
