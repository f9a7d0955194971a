#include "Runtime/Meshes/Skinning/BlendShapeData.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/StoredArray.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex", kMetaFlagVectorValue);
    transfer.Transfer(normal, "normal", kMetaFlagVectorValue);
    transfer.Transfer(tangent, "tangent", kMetaFlagVectorValue);
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents", kMetaFlagAlignBytes);
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", kMetaFlagAlignBytes);
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

INSTANTIATE_OBJECT_TRANSFER(BlendShapeVertex)
INSTANTIATE_OBJECT_TRANSFER(MeshBlendShape)
INSTANTIATE_OBJECT_TRANSFER(MeshBlendShapeChannel)
INSTANTIATE_OBJECT_TRANSFER(BlendShapeData)

void BlendShapeData::Clear()
{
    // Swapping with empty lists frees the storage, not just the size.
    std::vector<BlendShapeVertex>().swap(vertices);
    std::vector<MeshBlendShape>().swap(shapes);
    std::vector<MeshBlendShapeChannel>().swap(channels);
    std::vector<float>().swap(fullWeights);
}

const char* BlendShapeData::GetChannelName(int index) const
{
    if (index < 0 || index >= GetChannelCount())
        return "";
    return channels[index].name.c_str();
}

int BlendShapeData::GetChannelIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (strcmp(channels[i].name.c_str(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int BlendShapeData::GetChannelIndexByHash(uint32_t hash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].nameHash == hash)
            return static_cast<int>(i);
    }
    return -1;
}

void BlendShapeData::AddChannel(const char* name, int frameCount)
{
    MeshBlendShapeChannel channel;
    channel.name.assign(name, kMemGeometry);
    channel.nameHash = ComputeCRC32(name, strlen(name));
    channel.frameIndex = static_cast<int32_t>(shapes.size()) - frameCount;
    channel.frameCount = frameCount;
    channels.push_back(channel);
}

namespace
{
const float kBlendShapeEpsilon = 0.0001f;

bool FrameIsInside(const BlendShapeData& data, uint32_t frame)
{
    if (frame >= data.shapes.size() || frame >= data.fullWeights.size())
        return false;
    const MeshBlendShape& shape = data.shapes[frame];
    return shape.firstVertex <= data.vertices.size() && shape.vertexCount <= data.vertices.size() - shape.firstVertex;
}

void AddFrame(BlendShapeFrameWeights& result, const BlendShapeData& data, int frame, float weight)
{
    if (!(weight > kBlendShapeEpsilon) || !FrameIsInside(data, static_cast<uint32_t>(frame)))
        return;
    result.frames[result.count] = frame;
    result.weights[result.count] = std::min(weight, 1.0f);
    ++result.count;
}
}

BlendShapeFrameWeights SelectBlendShapeFrames(const BlendShapeData& data, int channel, float weight)
{
    BlendShapeFrameWeights result = {{0, 0}, {0.0f, 0.0f}, 0};
    if (channel < 0 || channel >= data.GetChannelCount() || !(weight > kBlendShapeEpsilon))
        return result;
    const MeshBlendShapeChannel& c = data.channels[channel];
    const int64_t first = c.frameIndex;
    const int64_t count = c.frameCount;
    // The whole frame range must lie inside shapes and fullWeights.
    const int64_t frames = static_cast<int64_t>(std::min(data.shapes.size(), data.fullWeights.size()));
    if (first < 0 || count <= 0 || first + count > frames)
        return result;

    const float* fullWeights = data.fullWeights.data() + first;
    if (count == 1 || weight < fullWeights[0])
    {
        AddFrame(result, data, static_cast<int>(first), weight / fullWeights[0]);
        return result;
    }
    int64_t k = 1;
    while (k < count - 1 && fullWeights[k] < weight)
        ++k;
    const float span = fullWeights[k] - fullWeights[k - 1];
    // Equal full weights would divide by zero: the later frame applies whole.
    const float t = span > 0.0f ? (weight - fullWeights[k - 1]) / span : 1.0f;
    AddFrame(result, data, static_cast<int>(first + k - 1), 1.0f - t);
    AddFrame(result, data, static_cast<int>(first + k), t);
    return result;
}

void AddBlendShapeFrame(const BlendShapeData& data, int frame, float weight, unsigned char* destination, int stride,
                        int vertexCount, int normalOffset, int tangentOffset)
{
    if (frame < 0 || !FrameIsInside(data, static_cast<uint32_t>(frame)))
        return;
    const MeshBlendShape& shape = data.shapes[frame];
    const bool normals = normalOffset >= 0 && shape.hasNormals;
    const bool tangents = normals && tangentOffset >= 0 && shape.hasTangents;
    const BlendShapeVertex* deltas = data.vertices.data() + shape.firstVertex;
    for (uint32_t i = 0; i < shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = deltas[i];
        if (delta.index >= static_cast<uint32_t>(vertexCount))
            continue;
        unsigned char* vertex = destination + static_cast<size_t>(delta.index) * stride;
        float* position = reinterpret_cast<float*>(vertex);
        position[0] += weight * delta.vertex.x;
        position[1] += weight * delta.vertex.y;
        position[2] += weight * delta.vertex.z;
        if (normals)
        {
            float* normal = reinterpret_cast<float*>(vertex + normalOffset);
            normal[0] += weight * delta.normal.x;
            normal[1] += weight * delta.normal.y;
            normal[2] += weight * delta.normal.z;
        }
        if (tangents)
        {
            float* tangent = reinterpret_cast<float*>(vertex + tangentOffset);
            tangent[0] += weight * delta.tangent.x;
            tangent[1] += weight * delta.tangent.y;
            tangent[2] += weight * delta.tangent.z;
        }
    }
}
