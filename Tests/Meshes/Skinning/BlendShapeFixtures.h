#pragma once
#include <vector>

#include "Runtime/Meshes/Skinning/BlendShapeData.h"

// One channel of one frame, in full at weight 100, holding the given deltas.
inline BlendShapeData SingleFrameChannel(const char* name, const std::vector<BlendShapeVertex>& deltas,
                                         bool hasNormals = false, bool hasTangents = false)
{
    BlendShapeData shapes;
    shapes.shapes.push_back(MeshBlendShape{0, static_cast<uint32_t>(deltas.size()), hasNormals, hasTangents});
    shapes.vertices = deltas;
    shapes.fullWeights.push_back(100.0f);
    shapes.AddChannel(name, 1);
    return shapes;
}
