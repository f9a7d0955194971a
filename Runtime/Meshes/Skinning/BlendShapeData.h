#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Strings/SharedNameString.h"

// A mesh's blend shapes: named channels, each a run of frames, each frame a
// run of sparse per-vertex deltas. Reads take the records as stored; the
// relations between them (frame ranges inside vertices, channel ranges inside
// shapes, vertex indices below the mesh's count) are checked where the
// frames are applied, never assumed.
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
    SharedNameString name;
    uint32_t nameHash; // CRC-32 of name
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
    std::vector<float> fullWeights; // one per frame, same index as shapes

    void Clear();

    int GetChannelCount() const { return static_cast<int>(channels.size()); }
    // "" when the index is outside the channels.
    const char* GetChannelName(int index) const;
    // First channel whose name equals `name` byte for byte, else -1.
    int GetChannelIndex(const char* name) const;
    // First channel whose nameHash equals `hash`, else -1.
    int GetChannelIndexByHash(uint32_t hash) const;
    // Appends a channel of `frameCount` frames taking the last frames of
    // shapes/fullWeights (the builder appends the frames first).
    void AddChannel(const char* name, int frameCount);

    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Which frames a channel weight applies and how strongly (at most two).
struct BlendShapeFrameWeights
{
    int frames[2];    // indices into shapes
    float weights[2]; // above 0.0001, at most 1
    int count;
};

// The frames of channel `channel` at weight `weight`; frames whose range lies
// outside shapes/fullWeights/vertices are left out.
BlendShapeFrameWeights SelectBlendShapeFrames(const BlendShapeData& data, int channel, float weight);

// Adds `weight` x the deltas of frame `frame` to vertices of `vertexCount`
// vertices at `destination` (position at offset 0; normal and tangent at
// their offsets, negative when the layout lacks them). Deltas whose index is
// not below vertexCount are skipped.
void AddBlendShapeFrame(const BlendShapeData& data, int frame, float weight, unsigned char* destination, int stride,
                        int vertexCount, int normalOffset, int tangentOffset);
