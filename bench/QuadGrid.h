#pragma once
// What the drawing benchmarks share: quads on a grid of the back buffer.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"

const float kQuadGridCorners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
const uint16_t kQuadGridIndices[6] = {0, 1, 2, 2, 1, 3};

// The quads' world matrices: one quad per grid cell, 80% of the cell, row by row.
inline std::vector<Matrix4x4f> MakeQuadGridWorlds(int count, int columns, int rows)
{
    std::vector<Matrix4x4f> worlds(count);
    const float cellWidth = 2.0f / columns;
    const float cellHeight = 2.0f / rows;
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f& world = worlds[i];
        world.SetIdentity();
        world.GetPtr()[0] = cellWidth * 0.8f;
        world.GetPtr()[5] = cellHeight * 0.8f;
        world.GetPtr()[12] = -1.0f + cellWidth * (float(i % columns) + 0.5f);
        world.GetPtr()[13] = -1.0f + cellHeight * (float(i / columns) + 0.5f);
    }
    return worlds;
}
