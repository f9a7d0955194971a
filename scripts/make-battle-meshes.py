#!/usr/bin/env python3
"""Writes the battle's meshes into Assets/Meshes as glTF files with embedded buffers.

    python3 scripts/make-battle-meshes.py [output folder]

Shapes are made in the engine's own axes (left-handed, y up) with flat faces;
each face is wound so that (b - a) x (c - a) points along its outward normal,
as the engine's built-in meshes are. The writer mirrors x and reverses each
triangle on the way out, which the data builder's glTF import undoes.

Tiles and obstacles are placed turned by (-90, 0, 0), so their local z is the
world's up and their local y the world's -z: their shapes are made upright and
then laid into those axes. Markers, walls, cover markers and units stand
unturned (y up).
"""

import base64
import json
import math
import os
import struct
import sys

# A hex of width 1 corner to corner along x, 0.866 flat to flat: the tiles'
# colliders (1 x 0.866) and their spacing (0.75 along x, 0.866 along z).
HEX_RADIUS = 0.5
TILE_HALF_THICKNESS = 0.05
# The top face is inset and bevelled down to the outline, so neighbouring
# tiles of one colour still read as separate tiles.
TILE_TOP_INSET = 0.92
TILE_BEVEL_DROP = 0.03


class Mesh:
    def __init__(self, name):
        self.name = name
        self.positions = []
        self.normals = []
        self.uvs = []
        self.indices = []

    def face(self, points, outward):
        """A convex polygon, fanned from its first point, facing `outward`."""
        a, b, c = points[0], points[1], points[2]
        n = cross(sub(b, a), sub(c, a))
        if dot(n, outward) < 0:
            points = [points[0]] + list(reversed(points[1:]))
        normal = normalize(outward)
        base = len(self.positions)
        for p in points:
            self.positions.append(p)
            self.normals.append(normal)
            self.uvs.append((p[0] + 0.5, p[2] + 0.5))
        for i in range(1, len(points) - 1):
            self.indices += [base, base + i, base + i + 1]

    def prism(self, outline, y0, y1, top=True, bottom=True):
        """An upright prism over a convex outline of (x, z) points."""
        if top:
            self.face([(x, y1, z) for x, z in outline], (0, 1, 0))
        if bottom:
            self.face([(x, y0, z) for x, z in outline], (0, -1, 0))
        self.sides(outline, y0, outline, y1)

    def sides(self, lower, y0, upper, y1):
        """Quads between two outlines of the same count (a band or a slope)."""
        count = len(lower)
        centre = (sum(p[0] for p in lower) / count, sum(p[1] for p in lower) / count)
        for i in range(count):
            j = (i + 1) % count
            quad = [(lower[i][0], y0, lower[i][1]), (lower[j][0], y0, lower[j][1]),
                    (upper[j][0], y1, upper[j][1]), (upper[i][0], y1, upper[i][1])]
            edge = sub(quad[1], quad[0])
            up = sub(quad[3], quad[0])
            n = cross(edge, up)
            mid = ((lower[i][0] + lower[j][0]) / 2 - centre[0], 0, (lower[i][1] + lower[j][1]) / 2 - centre[1])
            if dot(n, mid) < 0:
                n = (-n[0], -n[1], -n[2])
            self.face(quad, n)

    def ring(self, outer, inner, y):
        """A flat band between two outlines of the same count, facing up."""
        count = len(outer)
        for i in range(count):
            j = (i + 1) % count
            self.face([(outer[i][0], y, outer[i][1]), (outer[j][0], y, outer[j][1]),
                       (inner[j][0], y, inner[j][1]), (inner[i][0], y, inner[i][1])], (0, 1, 0))

    def lay_down(self):
        """Upright (y up) into the tile axes: local z up, local y toward the world's -z."""
        self.positions = [(x, -z, y) for x, y, z in self.positions]
        self.normals = [(x, -z, y) for x, y, z in self.normals]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(v):
    length = math.sqrt(dot(v, v))
    return (v[0] / length, v[1] / length, v[2] / length)


def polygon(sides, radius, start_degrees=0.0, scale_z=1.0):
    step = 2 * math.pi / sides
    start = math.radians(start_degrees)
    return [(radius * math.cos(start + i * step), radius * scale_z * math.sin(start + i * step)) for i in range(sides)]


def hexagon(radius):
    """Corners on the x axis, as the tiles lie."""
    return polygon(6, radius)


def square(half):
    return [(-half, -half), (half, -half), (half, half), (-half, half)]


def scaled(outline, factor):
    return [(x * factor, z * factor) for x, z in outline]


# --- tiles, obstacles, walls --------------------------------------------------

def tile(name, outline):
    m = Mesh(name)
    top = TILE_HALF_THICKNESS
    rim = top - TILE_BEVEL_DROP
    m.face([(x, top, z) for x, z in scaled(outline, TILE_TOP_INSET)], (0, 1, 0))
    m.sides(outline, rim, scaled(outline, TILE_TOP_INSET), top)
    m.prism(outline, -TILE_HALF_THICKNESS, rim, top=False)
    m.lay_down()
    return m


def block(name, outline):
    """Fills the unit box its prefab's collider has; the prefab scales it."""
    m = Mesh(name)
    m.prism(outline, -0.5, 0.5)
    return m


# --- markers (flat, just above a tile's top) ----------------------------------

MARKER_HEIGHT = 0.07


def outline_marker(name, outline, width):
    m = Mesh(name)
    m.ring(outline, scaled(outline, 1 - width / 0.5), MARKER_HEIGHT)
    return m


def target_marker(name, outline):
    m = outline_marker(name, outline, 0.06)
    m.face([(x, MARKER_HEIGHT, z) for x, z in scaled(outline, 0.35)], (0, 1, 0))
    return m


def cover_marker(name, height):
    """An upright plate across the cover's direction, standing on the tile."""
    m = Mesh(name)
    m.prism([(-0.25, -0.03), (0.25, -0.03), (0.25, 0.03), (-0.25, 0.03)], TILE_HALF_THICKNESS,
            TILE_HALF_THICKNESS + height)
    return m


# --- unit stand-ins (inside the units' 0.5 x 1 x 0.5 colliders, feet at 0) -------

def unit(name, body_sides, body_radius, body_height, head_size, base_radius=None, head_sides=4):
    """A body prism (tapering when the base is wider), a head above it."""
    m = Mesh(name)
    lower = polygon(body_sides, base_radius or body_radius, 45 if body_sides == 4 else 0)
    upper = polygon(body_sides, body_radius, 45 if body_sides == 4 else 0)
    m.face([(x, 0.0, z) for x, z in lower], (0, -1, 0))
    m.face([(x, body_height, z) for x, z in upper], (0, 1, 0))
    m.sides(lower, 0.0, upper, body_height)
    if head_size > 0:
        # A nose toward +z shows which way the unit faces.
        head = polygon(head_sides, head_size / 2, 45 if head_sides == 4 else 0)
        m.prism(head, body_height + 0.02, body_height + 0.02 + head_size)
        nose = [(x, z + body_radius) for x, z in square(0.04)]
        m.prism(nose, body_height * 0.7, body_height * 0.7 + 0.08)
    return m


def meshes():
    hex_outline = hexagon(HEX_RADIUS)
    # Obstacles fill their unit box: the hex is inscribed in it.
    hex_block = block("HexObstacle", hexagon(0.5))
    hex_block.lay_down()
    square_block = block("SquareObstacle", square(0.5))
    square_block.lay_down()
    return [
        tile("HexTile", hex_outline),
        tile("SquareTile", square(0.5)),
        hex_block,
        square_block,
        block("Wall", square(0.5)),
        outline_marker("HexHoverMarker", hex_outline, 0.04),
        outline_marker("HexSelectionMarker", hex_outline, 0.1),
        target_marker("HexTargetMarker", hex_outline),
        outline_marker("SquareHoverMarker", square(0.5), 0.04),
        outline_marker("SquareSelectionMarker", square(0.5), 0.1),
        target_marker("SquareTargetMarker", square(0.5)),
        cover_marker("HalfCoverMarker", 0.3),
        cover_marker("FullCoverMarker", 0.6),
        # The unit templates.
        unit("Soldier", 4, 0.2, 0.65, 0.22),
        unit("Scout", 6, 0.14, 0.7, 0.18, base_radius=0.2),
        # The enemies.
        unit("Trooper", 4, 0.19, 0.62, 0.2, base_radius=0.22),
        unit("Sniper", 8, 0.12, 0.78, 0.16, base_radius=0.16),
        unit("Brute", 4, 0.24, 0.55, 0.28),
        unit("Warlord", 8, 0.17, 0.72, 0.24, base_radius=0.24, head_sides=8),
        unit("Drone", 8, 0.22, 0.3, 0.14, base_radius=0.05),
        unit("Walker", 6, 0.23, 0.5, 0.2, base_radius=0.12),
        unit("Turret", 8, 0.13, 0.45, 0.24, base_radius=0.23, head_sides=8),
        unit("Crawler", 6, 0.15, 0.22, 0.12, base_radius=0.24),
        # The body of arc and missile shots.
        unit("Shot", 8, 0.07, 0.14, 0),
    ]


def gltf(mesh):
    """The mesh as glTF: x mirrored and triangles reversed (glTF is right-handed)."""
    positions = [(-x, y, z) for x, y, z in mesh.positions]
    normals = [(-x, y, z) for x, y, z in mesh.normals]
    uvs = [(u, 1.0 - v) for u, v in mesh.uvs]
    indices = []
    for i in range(0, len(mesh.indices), 3):
        a, b, c = mesh.indices[i:i + 3]
        indices += [a, c, b]

    def pack(fmt, rows):
        return b"".join(struct.pack(fmt, *row) for row in rows)

    def rounded(rows):
        return [tuple(round(v, 6) + 0.0 for v in row) for row in rows]

    positions, normals, uvs = rounded(positions), rounded(normals), rounded(uvs)
    chunks = [pack("<3f", positions), pack("<3f", normals), pack("<2f", uvs),
              struct.pack("<%dH" % len(indices), *indices)]
    views, offset = [], 0
    for chunk in chunks:
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(chunk)})
        offset += (len(chunk) + 3) & ~3
    data = b"".join(chunk + b"\0" * (((len(chunk) + 3) & ~3) - len(chunk)) for chunk in chunks)
    count = len(positions)
    return {
        "asset": {"version": "2.0", "generator": "scripts/make-battle-meshes.py"},
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode("ascii")}],
        "bufferViews": views,
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3",
             "min": [min(p[k] for p in positions) for k in range(3)],
             "max": [max(p[k] for p in positions) for k in range(3)]},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
        "meshes": [{"name": mesh.name, "primitives": [
            {"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "mode": 4}]}],
    }


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Assets", "Meshes")
    os.makedirs(folder, exist_ok=True)
    for mesh in meshes():
        with open(os.path.join(folder, mesh.name + ".gltf"), "w") as out:
            json.dump(gltf(mesh), out, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main()
