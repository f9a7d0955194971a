#!/usr/bin/env python3
"""Writes the UI's nine-sliced sprites into Assets/UI as PNG files, and one
sprite asset per image (with its border) into Assets/Resources/UI.

    python3 scripts/make-ui-art.py [assets folder]

The shapes are drawn here from rounded rectangles, circles and strokes,
mostly white so that an image's colour tints them; sizes are powers of two,
so the textures are not padded. Standard library only.
"""
import json
import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per axis, for the anti-aliased edges


def rounded_box(px, py, x0, y0, x1, y1, radius):
    """Signed distance from (px, py) to a rounded box, negative inside."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - radius


def segment(px, py, ax, ay, bx, by, width):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - vx * t, py - ay - vy * t) - width / 2


def render(width, height, layers):
    """layers: (distance function of (x, y), (r, g, b, a)) painted in order.
    y runs downwards here, as PNG rows do."""
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0
            for distance, colour in layers:
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if distance(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES) <= 0:
                            hits += 1
                coverage = hits / (SAMPLES * SAMPLES) * colour[3]
                if coverage == 0:
                    continue
                # "over" with straight alpha
                out_a = coverage + a * (1 - coverage)
                r = (colour[0] * coverage + r * a * (1 - coverage)) / out_a
                g = (colour[1] * coverage + g * a * (1 - coverage)) / out_a
                b = (colour[2] * coverage + b * a * (1 - coverage)) / out_a
                a = out_a
            row.append(tuple(int(round(c * 255)) for c in (r, g, b, a)))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


WHITE = (1.0, 1.0, 1.0, 1.0)
RIM = (0.55, 0.57, 0.62, 1.0)


def framed(width, height, radius, rim, fill=WHITE):
    """A rounded box with a rim of `rim` pixels around a fill."""
    return [
        (lambda x, y: rounded_box(x, y, 0.5, 0.5, width - 0.5, height - 0.5, radius), RIM),
        (lambda x, y: rounded_box(x, y, 0.5 + rim, 0.5 + rim, width - 0.5 - rim, height - 0.5 - rim,
                                  max(radius - rim, 0.5)), fill),
    ]


# name: (width, height, layers, border left, bottom, right, top)
SPRITES = {
    "Panel": (32, 32, framed(32, 32, 8, 1.5, (0.94, 0.95, 0.97, 1.0)), (10, 10, 10, 10)),
    "Button": (64, 64, framed(64, 64, 14, 2.5), (20, 20, 20, 20)),
    "Toggle": (32, 32, framed(32, 32, 6, 2.5), (9, 9, 9, 9)),
    "Checkmark": (32, 32, [
        (lambda x, y: min(segment(x, y, 7, 16.5, 13.5, 24, 4.5), segment(x, y, 13.5, 24, 26, 8, 4.5)), WHITE),
    ], (0, 0, 0, 0)),
    "SliderTrack": (32, 16, framed(32, 16, 7.5, 1.5), (8, 7, 8, 7)),
    "SliderHandle": (32, 32, [
        (lambda x, y: math.hypot(x - 16, y - 16) - 15.5, RIM),
        (lambda x, y: math.hypot(x - 16, y - 16) - 13, WHITE),
    ], (0, 0, 0, 0)),
    "InputField": (32, 32, framed(32, 32, 4, 1.5), (8, 8, 8, 8)),
}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Assets")
    image_folder = os.path.join(assets, "UI")
    sprite_folder = os.path.join(assets, "Resources", "UI")
    os.makedirs(image_folder, exist_ok=True)
    os.makedirs(sprite_folder, exist_ok=True)
    for name, (width, height, layers, border) in SPRITES.items():
        write_png(os.path.join(image_folder, name + ".png"), render(width, height, layers))
        with open(os.path.join(image_folder, name + ".png.json"), "w") as f:
            json.dump({"fields": {"m_MipMap": False, "m_TextureSettings": {"m_WrapMode": 1}}}, f)
            f.write("\n")
        rect = {"x": 0, "y": 0, "width": width, "height": height}
        sprite = {
            "class": "Sprite",
            "name": name,
            "fields": {
                "m_Rect": rect,
                "m_Border": {"x": border[0], "y": border[1], "z": border[2], "w": border[3]},
                "m_PixelsToUnits": 100,
                "m_RD": {"texture": {"asset": "UI/" + name + ".png"}, "textureRect": rect},
            },
        }
        with open(os.path.join(sprite_folder, name + ".asset.json"), "w") as f:
            json.dump({"objects": [sprite]}, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
