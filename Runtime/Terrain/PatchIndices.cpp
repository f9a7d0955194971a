/*
 * Builds the index lists that draw a heightmap patch, one per edge mask, on first request, and
 * keeps them in a static table. Stitched sides go in first as strips of larger triangles, then the
 * corner cells, then plain quads over the area those two leave. The three steps append to one
 * vector and must agree on which cells each covers, so a change to one range needs the matching
 * change in the others.
 */
#include "Runtime/Terrain/PatchIndices.h"
#include <mutex>

namespace
{
struct Corner
{
    int a, b;
};

class PatchTriangleList
{
public:
    explicit PatchTriangleList(std::vector<uint16_t>& out) : m_Out(out) {}
    void Add(Corner p, Corner q, Corner r)
    {
        // The largest index is 17 * 16 + 16 = 288, so the cast to 16 bits loses nothing.
        for (const Corner& c : {p, q, r})
            m_Out.push_back(static_cast<uint16_t>(17 * c.a + c.b));
    }

private:
    std::vector<uint16_t>& m_Out;
};

// Three triangles per stitched step along one side.
void StitchSides(int mask, PatchTriangleList& t)
{
    // Cells 0, 1, 14 and 15 along a side belong to AddCorners, hence 2 to 12. At c = 2 the middle
    // triangle runs from (0, 2) straight to (0, 4); border vertex (0, 3) is left out because a
    // coarser neighbour has no vertex there, and using it would open cracks.
    for (int c = 2; c <= 12; c += 2)
    {
        if ((mask & kPatchEdgeMinusX) == 0)
        {
            t.Add({1, c}, {0, c}, {1, c + 1});
            t.Add({0, c}, {0, c + 2}, {1, c + 1});
            t.Add({0, c + 2}, {1, c + 2}, {1, c + 1});
        }
    }
    for (int c = 2; c <= 12; c += 2)
    {
        if ((mask & kPatchEdgePlusX) == 0)
        {
            t.Add({15, c}, {15, c + 1}, {16, c});
            t.Add({16, c}, {15, c + 1}, {16, c + 2});
            t.Add({16, c + 2}, {15, c + 1}, {15, c + 2});
        }
    }
    for (int c = 2; c <= 12; c += 2)
    {
        if ((mask & kPatchEdgePlusY) == 0)
        {
            t.Add({c, 16}, {c + 1, 15}, {c, 15});
            t.Add({c + 1, 15}, {c, 16}, {c + 2, 16});
            t.Add({c + 2, 16}, {c + 2, 15}, {c + 1, 15});
        }
    }
    for (int c = 2; c <= 12; c += 2)
    {
        if ((mask & kPatchEdgeMinusY) == 0)
        {
            t.Add({c, 0}, {c, 1}, {c + 1, 1});
            t.Add({c + 1, 1}, {c + 2, 0}, {c, 0});
            t.Add({c + 2, 0}, {c + 1, 1}, {c + 2, 1});
        }
    }
}

// Corner cells: rows of the table for both sides stitched, only the x side
// regular, only the y side regular (three or four triangles each).
struct CornerPatterns
{
    int xBit, yBit;
    Corner both[12];
    Corner xRegular[9];
    Corner yRegular[9];
};

// Three entries make one triangle. A regular side keeps its odd border vertex: in the first row
// (1, 16) appears in yRegular but not in both.
const CornerPatterns kCorners[4] = {
    {kPatchEdgeMinusX, kPatchEdgePlusY,
     {{0, 14}, {1, 15}, {1, 14}, {1, 15}, {2, 16}, {2, 15}, {0, 16}, {1, 15}, {0, 14}, {2, 16}, {1, 15}, {0, 16}},
     {{0, 16}, {1, 15}, {0, 15}, {1, 15}, {2, 16}, {2, 15}, {2, 16}, {1, 15}, {0, 16}},
     {{1, 15}, {1, 14}, {0, 14}, {0, 16}, {1, 15}, {0, 14}, {1, 15}, {0, 16}, {1, 16}}},
    {kPatchEdgePlusX, kPatchEdgePlusY,
     {{15, 15}, {16, 14}, {15, 14}, {14, 16}, {15, 15}, {14, 15}, {15, 15}, {16, 16}, {16, 14}, {15, 15}, {14, 16}, {16, 16}},
     {{15, 15}, {16, 16}, {16, 15}, {14, 16}, {15, 15}, {14, 15}, {15, 15}, {14, 16}, {16, 16}},
     {{15, 14}, {15, 15}, {16, 14}, {15, 15}, {16, 16}, {16, 14}, {16, 16}, {15, 15}, {15, 16}}},
    {kPatchEdgeMinusX, kPatchEdgeMinusY,
     {{1, 1}, {0, 2}, {1, 2}, {2, 0}, {1, 1}, {2, 1}, {1, 1}, {0, 0}, {0, 2}, {1, 1}, {2, 0}, {0, 0}},
     {{1, 1}, {0, 0}, {0, 1}, {2, 0}, {1, 1}, {2, 1}, {1, 1}, {2, 0}, {0, 0}},
     {{1, 2}, {1, 1}, {0, 2}, {1, 1}, {0, 0}, {0, 2}, {0, 0}, {1, 1}, {1, 0}}},
    {kPatchEdgePlusX, kPatchEdgeMinusY,
     {{16, 2}, {15, 1}, {15, 2}, {15, 1}, {14, 0}, {14, 1}, {16, 0}, {15, 1}, {16, 2}, {14, 0}, {15, 1}, {16, 0}},
     {{16, 0}, {15, 1}, {16, 1}, {15, 1}, {14, 0}, {14, 1}, {14, 0}, {15, 1}, {16, 0}},
     {{15, 1}, {15, 2}, {16, 2}, {16, 0}, {15, 1}, {16, 2}, {15, 1}, {16, 0}, {15, 0}}},
};

void AddCorners(int mask, PatchTriangleList& t)
{
    for (const CornerPatterns& corner : kCorners)
    {
        const bool xSet = (mask & corner.xBit) != 0;
        const bool ySet = (mask & corner.yBit) != 0;
        // With neither side stitched the corner is ordinary cells, which the quad loop in
        // BuildPatchTriangles covers.
        if (xSet && ySet)
            continue;
        const Corner* list = !xSet && !ySet ? corner.both : (xSet ? corner.xRegular : corner.yRegular);
        const int count = !xSet && !ySet ? 4 : 3;
        for (int i = 0; i < count; ++i)
            t.Add(list[3 * i], list[3 * i + 1], list[3 * i + 2]);
    }
}

void BuildPatchTriangles(int mask, std::vector<uint16_t>& out)
{
    PatchTriangleList t(out);
    StitchSides(mask, t);
    AddCorners(mask, t);
    // A stitched side gives up its outermost strip of cells. Mask 14 stitches only minus x: a
    // starts at 1, so 15 x 16 cells give 480 triangles, the side adds 18 and its two corners 3
    // each, 504 in all.
    const int a0 = (mask & kPatchEdgeMinusX) ? 0 : 1, a1 = (mask & kPatchEdgePlusX) ? 16 : 15;
    const int b0 = (mask & kPatchEdgeMinusY) ? 0 : 1, b1 = (mask & kPatchEdgePlusY) ? 16 : 15;
    for (int b = b0; b < b1; ++b)
        for (int a = a0; a < a1; ++a)
        {
            // v + 17 is one step in a and v + 1 one step in b; both triangles share the diagonal
            // from v to v + 18.
            const int v = 17 * a + b;
            for (int i : {v, v + 1, v + 18, v, v + 18, v + 17})
                out.push_back(static_cast<uint16_t>(i));
        }
}
}

const std::vector<uint16_t>& GetPatchTriangles(int mask)
{
    static std::vector<uint16_t> s_Triangles[16];
    static std::once_flag s_Built[16];
    // Only the low four bits pick a list, so 16 gives the same one as 0. Concurrent first callers
    // wait in call_once until the list is complete.
    mask &= 15;
    std::call_once(s_Built[mask], [mask] { BuildPatchTriangles(mask, s_Triangles[mask]); });
    return s_Triangles[mask];
}
