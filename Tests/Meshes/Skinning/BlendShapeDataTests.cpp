/*
 * Checks blend shape data from lookup to use: finding channels by name or hash, choosing frames
 * for a weight, writing and reading the records, and adding the deltas to vertices. The data is a
 * chain of indices: a channel names a range of frames, a frame a range of deltas, and a delta the
 * mesh vertex it moves. The tests build these arrays by hand, some with links that lead out of
 * range, and the apply tests hand them to the kernel through a SkinMeshInfo filled by one helper.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Skinning/BlendShapeData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace blend_shape_data_tests
{
namespace
{
// One channel of frames with the given full weights; frame k moves vertex 0
// by (k + 1) along x.
BlendShapeData ChannelWithFullWeights(const char* name, const std::vector<float>& fullWeights)
{
    BlendShapeData data;
    // Shapes and full weights run in parallel, one of each per frame. Frame k owns the single
    // delta at position k, so its range starts at k and has length 1.
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        data.shapes.push_back(MeshBlendShape{static_cast<uint32_t>(k), 1, true, true});
        data.vertices.push_back(BlendShapeVertex{Vector3f(float(k + 1), 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0});
        data.fullWeights.push_back(fullWeights[k]);
    }
    data.AddChannel(name, static_cast<int>(fullWeights.size()));
    return data;
}

uint32_t Crc(const char* text)
{
    // Hashes the characters without the terminating zero, which is what the channels' stored
    // nameHash is compared with.
    return ComputeCRC32(text, strlen(text));
}

TEST(BlendShapeLookup, ChannelsByNameHashAndIndex)
{
    BlendShapeData data = ChannelWithFullWeights("Smile", {100.0f});
    // The added frames point at the first delta again; lookups do not read deltas, so none are
    // added for them.
    data.shapes.push_back(MeshBlendShape{0, 1, false, false});
    data.fullWeights.push_back(100.0f);
    data.AddChannel("Blink", 1);
    data.shapes.push_back(MeshBlendShape{0, 1, false, false});
    data.fullWeights.push_back(100.0f);
    data.AddChannel("Smile", 1);

    EXPECT_EQ(3, data.GetChannelCount());
    EXPECT_EQ(Crc("Smile"), data.channels[0].nameHash);
    // Channels 0 and 2 have the same name and therefore the same hash; the search gives the first
    // one.
    EXPECT_EQ(0, data.GetChannelIndexByHash(Crc("Smile")));
    EXPECT_EQ(-1, data.GetChannelIndexByHash(Crc("smile")));
    EXPECT_EQ(0, data.GetChannelIndex("Smile")) << "the lower of two equal names";
    EXPECT_EQ(1, data.GetChannelIndex("Blink"));
    EXPECT_EQ(-1, data.GetChannelIndex("smile"));
    EXPECT_EQ(-1, data.GetChannelIndex(nullptr));
    EXPECT_STREQ("Blink", data.GetChannelName(1));
    // An index on either side of the range gives an empty string rather than null, so callers can
    // use the result as text directly.
    EXPECT_STREQ("", data.GetChannelName(-1));
    EXPECT_STREQ("", data.GetChannelName(3));
    // The first channel took frame 0, so the second starts at frame 1.
    EXPECT_EQ(1, data.channels[1].frameIndex);

    data.Clear();
    EXPECT_EQ(0, data.GetChannelCount());
    EXPECT_TRUE(data.shapes.empty() && data.vertices.empty() && data.fullWeights.empty());
}

struct SelectionCase
{
    std::vector<float> fullWeights;
    float weight;
    // Just the first count entries of the two arrays below are compared; the rest is filler.
    int count;
    int frames[2];
    float weights[2];
};

// Between two full weights the factors are linear: 75 between 50 and 100 is (75 - 50) / 50 = 0.5,
// half of each frame. Below the first full weight the first frame is scaled alone, so 25 of 50
// gives 0.5. Zero frames come back for negative weights and for tiny ones such as 0.0001.
TEST(BlendShapeFrames, WeightSelectsFramesAndFactors)
{
    const SelectionCase cases[] = {
        {{50, 100}, 75, 2, {0, 1}, {0.5f, 0.5f}},
        {{50, 100}, 25, 1, {0, 0}, {0.5f, 0}},
        {{25, 50, 100}, 75, 2, {1, 2}, {0.5f, 0.5f}},
        {{25, 50, 100}, 150, 1, {2, 0}, {1.0f, 0}},  // past the last full weight: last frame whole
        {{100}, 200, 1, {0, 0}, {1.0f, 0}},          // one frame, factor limited to 1
        {{50, 100}, 50, 1, {0, 0}, {1.0f, 0}},       // exactly the first full weight
        {{100}, 0.0001f, 0, {0, 0}, {0, 0}},
        {{100}, -5, 0, {0, 0}, {0, 0}},
        {{50, 50}, 60, 1, {1, 0}, {1.0f, 0}},        // equal full weights never divide by zero
    };
    for (const SelectionCase& c : cases)
    {
        const BlendShapeData data = ChannelWithFullWeights("Shape", c.fullWeights);
        const BlendShapeFrameWeights result = SelectBlendShapeFrames(data, 0, c.weight);
        ASSERT_EQ(c.count, result.count) << c.weight;
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(c.frames[i], result.frames[i]) << c.weight;
            EXPECT_FLOAT_EQ(c.weights[i], result.weights[i]) << c.weight;
        }
    }
}

TEST(BlendShapeRecords, EmptyDataWritesFourZeroCounts)
{
    BlendShapeData empty;
    const dynamic_array<uint8_t> bytes = WriteSequential(empty, 0);
    // Four arrays with a 4-byte count each and no elements.
    ASSERT_EQ(16u, bytes.size());
    for (uint8_t b : bytes)
        EXPECT_EQ(0, b);
}

TEST(BlendShapeRecords, ReadNamesAreSharedNames)
{
    BlendShapeData data = ChannelWithFullWeights("m_Name", {100.0f});
    const dynamic_array<uint8_t> bytes = WriteSequential(data, 0);
    BlendShapeData back;
    ReadSequential(back, bytes, 0);
    ASSERT_EQ(1, back.GetChannelCount());
    // Comparing the text alone would also pass for a privately held copy; this requires the name
    // read back to be one of the shared strings.
    EXPECT_TRUE(back.channels[0].name.IsCommonString());
    EXPECT_STREQ("m_Name", back.GetChannelName(0));
}

// Position, normal, tangent: 40 bytes a vertex.
struct Vertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

// The record only points at the vertices, the data and the weights, so all three must outlive it
// and the source must not be resized while it is in use.
SkinMeshInfo BlendRecord(const std::vector<Vertex>& source, const BlendShapeData& data, float* weights, int count)
{
    SkinMeshInfo info = {};
    info.inVertices = source.data();
    info.inStride = info.outStride = sizeof(Vertex);
    // Byte offsets into Vertex: the normal follows three floats, the tangent six. They have to
    // change together with that struct.
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = info.skinTangents = true;
    info.vertexCount = static_cast<int>(source.size());
    info.blendshapes = &data;
    info.blendshapeWeights = weights;
    info.blendshapeCount = count;
    return info;
}

TEST(BlendShapeApply, AddsDeltasOfTheFlaggedChannelsOnly)
{
    BlendShapeData data;
    // The last field is the mesh vertex: the first delta moves vertex 1, the second vertex 0.
    data.vertices.push_back(BlendShapeVertex{Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(0, 0, 1), 1});
    data.vertices.push_back(BlendShapeVertex{Vector3f(4, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), 0});
    data.shapes.push_back(MeshBlendShape{0, 1, true, true});
    data.shapes.push_back(MeshBlendShape{1, 1, false, true}); // tangents without normals: position only
    data.fullWeights = {100.0f, 100.0f};
    // Added with no frames; the range is then set by hand, and the second channel is a copy of the
    // first that is pointed at frame 1.
    data.AddChannel("A", 0);
    data.channels[0].frameIndex = 0;
    data.channels[0].frameCount = 1;
    data.channels.push_back(data.channels[0]);
    data.channels[1].frameIndex = 1;

    std::vector<Vertex> source(2, Vertex{{0, 0, 0}, {1, 0, 0}, {1, 0, 0, -1}});
    // Against full weights of 100 these are factors 0.5 and 1, so vertex 1 gets (0.5, 1, 1.5) and
    // vertex 0 gets x = 4.
    float weights[2] = {50.0f, 100.0f};
    const SkinMeshInfo info = BlendRecord(source, data, weights, 2);
    // The output starts as zeros, so the tangent w of -1 checked below must have been copied from
    // the source.
    std::vector<Vertex> out(2);
    ApplyBlendShapes(info, reinterpret_cast<unsigned char*>(out.data()));

    EXPECT_FLOAT_EQ(0.5f, out[1].position[0]);
    EXPECT_FLOAT_EQ(1.0f, out[1].position[1]);
    EXPECT_FLOAT_EQ(1.5f, out[1].position[2]);
    EXPECT_FLOAT_EQ(0.5f, out[1].normal[1]);
    EXPECT_FLOAT_EQ(0.5f, out[1].tangent[2]);
    EXPECT_EQ(-1.0f, out[1].tangent[3]) << "tangent w is never blended";
    EXPECT_FLOAT_EQ(4.0f, out[0].position[0]);
    EXPECT_EQ(0.0f, out[0].normal[1]);
    EXPECT_EQ(0.0f, out[0].tangent[2]);
    EXPECT_EQ(0.0f, source[1].position[0]) << "the source stays";
}

// Stored data that breaks the relations between the records: every index is
// bounded where the frames are applied, so nothing is read or written past
// an array (run under the sanitizers to see the difference).
TEST(BlendShapeApply, OutOfRangeRecordsAreSkipped)
{
    struct Case
    {
        const char* what;
        uint32_t firstVertex;
        uint32_t vertexCount;
        uint32_t deltaIndex;
        int32_t frameIndex;
        int32_t frameCount;
    };
    // One delta, one frame and two mesh vertices exist, so delta index 2 is the first bad one. The
    // wrapping cases defeat a plain sum: 1 + 0xFFFFFFFF is 0 in 32 bits, and 0x7FFFFFFF twice does
    // not fit a signed 32-bit integer, so start and count have to be checked without adding them
    // naively.
    const Case cases[] = {
        {"delta index past the vertices", 0, 1, 2, 0, 1},
        {"frame range past the deltas", 0, 5, 0, 0, 1},
        {"frame start past the deltas", 7, 1, 0, 0, 1},
        {"frame count wraps", 1, 0xFFFFFFFFu, 0, 0, 1},
        {"channel range past the frames", 0, 1, 0, 0, 3},
        {"negative frame index", 0, 1, 0, -1, 1},
        {"channel range wraps", 0, 1, 0, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        BlendShapeData data;
        data.vertices.push_back(BlendShapeVertex{Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), c.deltaIndex});
        data.shapes.push_back(MeshBlendShape{c.firstVertex, c.vertexCount, true, true});
        data.fullWeights.push_back(100.0f);
        data.AddChannel("Bad", 1);
        // Written after AddChannel, which fills in a valid range of its own.
        data.channels[0].frameIndex = c.frameIndex;
        data.channels[0].frameCount = c.frameCount;

        std::vector<Vertex> source(2, Vertex{{0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}});
        float weight = 100.0f;
        const SkinMeshInfo info = BlendRecord(source, data, &weight, 1);
        std::vector<Vertex> out(2);
        ApplyBlendShapes(info, reinterpret_cast<unsigned char*>(out.data()));
        // The source is at zero and the delta is 1 at full weight, so an applied delta would show
        // as 1. A range that is only partly valid is dropped whole: five deltas from 0 do not
        // apply the one that exists.
        for (const Vertex& v : out)
            EXPECT_EQ(0.0f, v.position[0]) << c.what;
    }
}
}
} // namespace blend_shape_data_tests
