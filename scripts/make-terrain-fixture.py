#!/usr/bin/env python3
"""Writes the images of the terrain fixture (Tests/Terrain/Assets/Terrains):
a 65 x 65 16-bit grey hill, two 4 x 4 layer textures and the 16 x 16
alphamap weighing them (grass below, rock towards the top), and the terrain
data asset (Terrains/Hill.asset.json) with the detail counts of its grass."""
import json, math, os, struct, zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Tests", "Terrain", "Assets", "Terrains")


def png(path, width, height, depth, colour, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hill(i, j):
    """The hill's height from 0 to 1 at sample (x i, z j): 0.5 at the centre."""
    return 0.5 * math.exp(-((i - 32) ** 2 + (j - 32) ** 2) / (2 * 12.0 ** 2))


os.makedirs(HERE, exist_ok=True)
png(os.path.join(HERE, "Hill.png"), 65, 65, 16, 0,
    [b"".join(struct.pack(">H", int(round(hill(i, j) * 65535))) for i in range(65)) for j in range(65)])
png(os.path.join(HERE, "Grass.png"), 4, 4, 8, 6, [bytes([60, 150, 40, 255] * 4)] * 4)
png(os.path.join(HERE, "Rock.png"), 4, 4, 8, 6, [bytes([130, 120, 110, 255] * 4)] * 4)
rows = []
for j in range(16):
    row = b""
    for i in range(16):
        rock = min(1.0, hill(i * 64 / 15, j * 64 / 15) * 2.4)
        row += bytes([int(round((1 - rock) * 255)), int(round(rock * 255)), 0, 0])
    rows.append(row)
png(os.path.join(HERE, "Weights.png"), 16, 16, 8, 6, rows)
# Grass on the low ground only: 32 x 32 cells, cell (x i, z j) at j * 32 + i.
counts = [3 if hill(i * 2 + 1, j * 2 + 1) < 0.2 else 0 for j in range(32) for i in range(32)]
terrain = {
    "resolution": 65, "size": [64, 16, 64], "heightmap": "Terrains/Hill.png",
    "splats": [{"texture": {"asset": "Terrains/Grass.png"}, "tileSize": [8, 8]},
               {"texture": {"asset": "Terrains/Rock.png"}, "tileSize": [8, 8]}],
    "alphamapResolution": 16, "alphamaps": ["Terrains/Weights.png"],
    "details": {"resolution": 32, "resolutionPerPatch": 8,
                "prototypes": [{"prototypeTexture": {"asset": "Terrains/Grass.png"}, "renderMode": 0}],
                "layers": [counts]},
    "trees": {"prototypes": [{"prefab": {"asset": "Prefabs/Tree.prefab.json"}}],
              "instances": [{"position": p, "prototype": 0} for p in ([0.2, 0.2], [0.8, 0.25], [0.25, 0.8], [0.75, 0.75])]},
}
with open(os.path.join(HERE, "Hill.asset.json"), "w") as out:
    out.write('{"objects": [{"class": "TerrainData", "name": "Hill", "terrain": ')
    out.write(json.dumps(terrain, separators=(", ", ": ")))
    out.write("}]}\n")
