#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/EngineString.h"

// A mesh's blend shapes as stored: the records are kept whole so a read and
// a write lose nothing; lookups and their use in skinning come with the
// skinned-mesh work.
struct BlendShapeVertex
{
    Vector3f vertex;  // position delta
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;   // the mesh vertex the deltas apply to

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One frame: 12 bytes stored (10 of fields, then padding).
struct MeshBlendShape
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    EngineString name;
    uint32_t nameHash;
    int32_t frameIndex;
    int32_t frameCount;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }

    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
