#pragma once
#include <cstdint>
#include <vector>

// Edge-mask bits of a heightmap patch: a set bit draws that side at full
// density, a clear bit stitches it to a neighbour one level coarser.
enum PatchEdgeBits
{
    kPatchEdgeMinusX = 1,
    kPatchEdgePlusX = 2,
    kPatchEdgePlusY = 4,
    kPatchEdgeMinusY = 8,
};

// The triangles (three indices each, vertex (a, b) at 17 a + b) of a 17 x 17
// patch under an edge mask 0 to 15: 512 - 8 x stitched sides of them,
// covering all 16 x 16 cells with one winding. Built once per mask.
const std::vector<uint16_t>& GetPatchTriangles(int mask);
