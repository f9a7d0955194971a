#!/usr/bin/env python3
"""Writes the units' icons into Assets/UI/Units as PNG files, and one sprite
asset per icon into Assets/Resources/UI/Units, for the deployment panel, the
squad builder and the battle HUD.

    python3 scripts/make-unit-icons.py [assets folder]

Each icon is a round badge in the side's colour (the squad blue, the enemies
red, machines grey) with a white sign of the unit's role; drawn with the UI
art's shapes. Standard library only.
"""
import importlib.util
import json
import math
import os
import sys

_spec = importlib.util.spec_from_file_location("ui_art", os.path.join(os.path.dirname(__file__), "make-ui-art.py"))
ui_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui_art)
render, write_png, segment, rounded_box = ui_art.render, ui_art.write_png, ui_art.segment, ui_art.rounded_box

SIZE = 64
WHITE = (1.0, 1.0, 1.0, 1.0)
SQUAD = (0.16, 0.42, 0.82, 1.0)
ENEMY = (0.78, 0.2, 0.18, 1.0)
MACHINE = (0.42, 0.44, 0.48, 1.0)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def strokes(points, width):
    """A polyline of segments through the points."""
    pairs = list(zip(points, points[1:]))
    return lambda x, y: min(segment(x, y, a[0], a[1], b[0], b[1], width) for a, b in pairs)


def box(x0, y0, x1, y1, radius):
    return lambda x, y: rounded_box(x, y, x0, y0, x1, y1, radius)


# y runs downwards, as PNG rows do.
SIGNS = {
    "Soldier": lambda x, y: min(strokes([(18, 30), (32, 20), (46, 30)], 6)(x, y), strokes([(18, 44), (32, 34), (46, 44)], 6)(x, y)),
    "Scout": lambda x, y: min(ring(32, 32, 9, 5)(x, y), segment(x, y, 12, 32, 20, 32, 5), segment(x, y, 44, 32, 52, 32, 5)),
    "Ranger": lambda x, y: min(segment(x, y, 16, 48, 46, 18, 5), segment(x, y, 46, 18, 34, 19, 5), segment(x, y, 46, 18, 45, 30, 5)),
    "Guard": lambda x, y: max(box(18, 14, 46, 40, 4)(x, y), -box(23, 19, 41, 35, 2)(x, y)) if y < 40 else
    segment(x, y, 18, 38, 32, 50, 5) if x < 32 else segment(x, y, 46, 38, 32, 50, 5),
    "Gunner": lambda x, y: min(ring(32, 32, 13, 4)(x, y), segment(x, y, 32, 12, 32, 24, 4), segment(x, y, 32, 40, 32, 52, 4),
                               segment(x, y, 12, 32, 24, 32, 4), segment(x, y, 40, 32, 52, 32, 4)),
    "Medic": lambda x, y: min(box(27, 14, 37, 50, 2)(x, y), box(14, 27, 50, 37, 2)(x, y)),
    "Trooper": lambda x, y: min(box(16, 22, 48, 30, 2)(x, y), box(16, 36, 48, 44, 2)(x, y)),
    "Brute": circle(32, 32, 13),
    "Warlord": strokes([(16, 44), (16, 22), (24, 32), (32, 18), (40, 32), (48, 22), (48, 44), (16, 44)], 5),
    "Sniper": lambda x, y: min(ring(32, 32, 14, 3)(x, y), circle(32, 32, 4)(x, y)),
    "Crawler": lambda x, y: min(segment(x, y, 14, 24, 50, 40, 5), segment(x, y, 14, 40, 50, 24, 5), circle(32, 32, 7)(x, y)),
    "Drone": lambda x, y: min(ring(20, 20, 6, 4)(x, y), ring(44, 20, 6, 4)(x, y), ring(20, 44, 6, 4)(x, y),
                              ring(44, 44, 6, 4)(x, y), box(27, 27, 37, 37, 2)(x, y)),
    "Turret": lambda x, y: min(box(18, 34, 46, 48, 3)(x, y), segment(x, y, 32, 36, 48, 18, 6)),
    "Walker": lambda x, y: min(box(20, 16, 44, 30, 3)(x, y), segment(x, y, 24, 30, 18, 50, 5), segment(x, y, 40, 30, 46, 50, 5)),
}
SIDES = {"Soldier": SQUAD, "Scout": SQUAD, "Ranger": SQUAD, "Guard": SQUAD, "Gunner": SQUAD, "Medic": SQUAD,
         "Trooper": ENEMY, "Brute": ENEMY, "Warlord": ENEMY, "Sniper": ENEMY,
         "Crawler": MACHINE, "Drone": MACHINE, "Turret": MACHINE, "Walker": MACHINE}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Assets")
    image_folder = os.path.join(assets, "UI", "Units")
    sprite_folder = os.path.join(assets, "Resources", "UI", "Units")
    os.makedirs(image_folder, exist_ok=True)
    os.makedirs(sprite_folder, exist_ok=True)
    for name, sign in SIGNS.items():
        layers = [(circle(32, 32, 31), SIDES[name]), (ring(32, 32, 29, 2), (1, 1, 1, 0.5)), (sign, WHITE)]
        write_png(os.path.join(image_folder, name + ".png"), render(SIZE, SIZE, layers))
        with open(os.path.join(image_folder, name + ".png.json"), "w") as f:
            json.dump({"fields": {"m_MipMap": False, "m_TextureSettings": {"m_WrapMode": 1}}}, f)
            f.write("\n")
        rect = {"x": 0, "y": 0, "width": SIZE, "height": SIZE}
        sprite = {"class": "Sprite", "name": name, "fields": {
            "m_Rect": rect, "m_PixelsToUnits": 100,
            "m_RD": {"texture": {"asset": "UI/Units/" + name + ".png"}, "textureRect": rect}}}
        with open(os.path.join(sprite_folder, name + ".asset.json"), "w") as f:
            json.dump({"objects": [sprite]}, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
