#!/usr/bin/env python3
"""Writes the small skinned model the player's skinning test draws.

    python3 scripts/make-skinned-model.py [output file]

An upright bar 1 wide and 2 high in three rows of two vertices over a
two-joint skeleton: "Base" at the origin and its child "Tip" one unit up.
The bottom row follows Base, the top row Tip, the middle row both by half.
Written in glTF axes (right-handed); the bar is symmetric in x, so the
builder's mirroring leaves it where it is.
"""

import base64
import json
import os
import struct
import sys

DEFAULT_OUTPUT = os.path.join(os.path.dirname(__file__), "..", "Tests", "Common", "SkinnedAssets", "Meshes", "Bar.gltf")


def model():
    positions, joints, weights = [], [], []
    for row in range(3):
        for x in (-0.5, 0.5):
            positions.append((x, float(row), 0.0))
            if row == 0:
                joints.append((0, 0, 0, 0))
                weights.append((1.0, 0.0, 0.0, 0.0))
            elif row == 1:
                joints.append((0, 1, 0, 0))
                weights.append((0.5, 0.5, 0.0, 0.0))
            else:
                joints.append((1, 0, 0, 0))
                weights.append((1.0, 0.0, 0.0, 0.0))
    indices = [0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4]
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    tip_inverse = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]
    return positions, joints, weights, indices, [identity, tip_inverse]


def gltf():
    positions, joints, weights, indices, inverse_binds = model()
    blobs = [
        b"".join(struct.pack("<3f", *p) for p in positions),
        b"".join(struct.pack("<4B", *j) for j in joints),
        b"".join(struct.pack("<4f", *w) for w in weights),
        b"".join(struct.pack("<16f", *m) for m in inverse_binds),
        struct.pack("<%dH" % len(indices), *indices),
    ]
    buffer, views = b"", []
    for blob in blobs:
        buffer += b"\0" * (-len(buffer) % 4)
        views.append({"buffer": 0, "byteOffset": len(buffer), "byteLength": len(blob)})
        buffer += blob
    xs = [p[0] for p in positions]
    ys = [p[1] for p in positions]
    accessors = [
        {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3",
         "min": [min(xs), min(ys), 0.0], "max": [max(xs), max(ys), 0.0]},
        {"bufferView": 1, "componentType": 5121, "count": len(joints), "type": "VEC4"},
        {"bufferView": 2, "componentType": 5126, "count": len(weights), "type": "VEC4"},
        {"bufferView": 3, "componentType": 5126, "count": len(inverse_binds), "type": "MAT4"},
        {"bufferView": 4, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
    ]
    return {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1]}],
        "nodes": [
            {"name": "Bar", "mesh": 0, "skin": 0},
            {"name": "Base", "children": [2]},
            {"name": "Tip", "translation": [0.0, 1.0, 0.0]},
        ],
        "skins": [{"joints": [1, 2], "inverseBindMatrices": 3, "skeleton": 1}],
        "meshes": [{"name": "Bar", "primitives": [
            {"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 4, "mode": 4}]}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(buffer),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(buffer).decode("ascii")}],
    }


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    with open(output, "w") as f:
        json.dump(gltf(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
