#!/usr/bin/env python3
"""Every guid in a level of the sample games is the level's only one: scripts, inputs and saved states find their
blocks and objects by guid, so a second one silently binds a block to another room's scene."""
import os
import sys
import xml.etree.ElementTree as ET

# A guid an element names as a reference rather than its own.
REFERENCES = {"input"}


def level_guids(folder):
    seen = {}
    clashes = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".xml"):
            continue
        for element in ET.parse(os.path.join(folder, name)).iter():
            guid = element.get("guid")
            if guid is None or element.tag in REFERENCES:
                continue
            if guid in seen:
                clashes.append(f"{folder}: guid {guid} in {seen[guid]} and {name} <{element.tag}>")
            else:
                seen[guid] = f"{name} <{element.tag}>"
    return clashes


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    clashes = []
    levels = 0
    for top, _, files in os.walk(root):
        if "level.xml" in files:
            levels += 1
            clashes += level_guids(top)
    for clash in clashes:
        print(clash)
    if levels == 0:
        print(f"no level under {root}")
        return 1
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
