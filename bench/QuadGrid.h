#pragma once
// What the drawing benchmarks share: quads on a grid of the back buffer,
// and GL shader stages compiled directly for the peer side.
#include <vector>

#include "Platform/UIKit/OrvixGLES.h"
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

// 0 when the stage does not compile.
inline GLuint CompileGLStage(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}
