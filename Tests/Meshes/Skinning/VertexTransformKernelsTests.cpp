/*
 * Checks the routines that transform vertices on the CPU: matrix array products, the strided
 * kernels chosen by channel group and extra bytes, the sprite stream writer, the batch transform,
 * and the device batch that calls it through a hook. The first namespace works mostly from
 * hand-computed positions, normals and tangents; the second runs the device batch twice on the
 * same input, once with the hook null and once with CountingKernel, and compares the bytes. The
 * hook is shared state, so both of those tests save it first and put it back at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/Meshes/Skinning/VertexTransformKernels.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace vertex_transform_kernels_tests
{
// Translation (1, 2, 3), a quarter turn about z, scale 2.
Matrix4x4f TestMatrix()
{
    Matrix4x4f m;
    // In numbers, a point (x, y, z) goes to (1 - 2y, 2 + 2x, 3 + 2z) and a direction to (-2y, 2x,
    // 2z). The expected values in the tests that use this matrix follow from these two.
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), Vector3f(2, 2, 2));
    return m;
}

std::vector<float> Floats(const uint8_t* bytes, size_t count)
{
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes, count * sizeof(float));
    return out;
}

void ExpectNear(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // A fatal failure leaves this helper and not the calling test. The check must come first, or
    // the loop could read past the end of actual.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << i;
}

TEST(MatrixArrays, EachPairIsMultipliedAndTheOutputMayAliasAnInput)
{
    for (size_t count : {1u, 2u, 3u})
    {
        std::vector<Matrix4x4f> a(count), b(count), expected(count);
        for (size_t i = 0; i < count; ++i)
        {
            a[i].SetTRS(Vector3f(float(i), 1, 2), Quaternionf(), Vector3f(1 + float(i), 1, 1));
            b[i] = TestMatrix();
            MultiplyMatrices4x4(a[i], b[i], expected[i]);
        }
        MultiplyMatrixArrays4x4(a.data(), b.data(), a.data(), count);
        for (size_t i = 0; i < count; ++i)
            for (int k = 0; k < 16; ++k)
                EXPECT_FLOAT_EQ(expected[i].m_Data[k], a[i].m_Data[k]) << count << " " << i << " " << k;
    }
}

// Source vertices: position, normal, then 20 bytes of something else; the
// tangents in an array of their own with the same stride.
struct SourceVertex
{
    // 44 bytes in all: 12 + 12 + 20. The tangent array pads its 16 bytes with 28 more to reach the
    // same 44, because the kernel takes one stride for both arrays.
    float position[3];
    float normal[3];
    uint32_t extra[5];
};

TEST(TransformVerticesStrided, PositionsMoveNormalsTurnAndExtraBytesSitBeforeTheTangent)
{
    const Matrix4x4f m = TestMatrix();
    SourceVertex source[2] = {{{1, 0, 0}, {1, 0, 0}, {1, 2, 3, 4, 5}}, {{0, 1, 0}, {0, 0, 1}, {6, 7, 8, 9, 10}}};
    struct Tangent
    {
        float t[4];
        uint8_t pad[sizeof(SourceVertex) - 16];
    } tangents[2] = {{{1, 0, 0, -1}, {}}, {{0, 1, 0, 1}, {}}};
    const TransformVerticesStridedFunc kernel = GetTransformVerticesStrided(kTransformPositionNormalTangent, 20);
    ASSERT_NE(nullptr, kernel);
    const size_t stride = GetTransformedVertexStride(kTransformPositionNormalTangent, 20);
    ASSERT_EQ(60u, stride);
    std::vector<uint8_t> out(2 * stride);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    // The vertex count is given by the end pointer: 88 bytes at a stride of 44 make two vertices.
    // The extra words have a pointer of their own into the same vertices and advance by the same
    // stride.
    kernel(bytes, bytes + sizeof(source), reinterpret_cast<const uint8_t*>(&source[0].extra), m, out.data(),
           sizeof(SourceVertex), reinterpret_cast<const uint8_t*>(tangents));
    // (1, 0, 0) turned to (0, 1, 0), scaled 2, moved by (1, 2, 3).
    ExpectNear({1, 4, 3}, Floats(&out[0], 3));
    ExpectNear({0, 2, 0}, Floats(&out[12], 3)); // normals turn and scale, never move
    uint32_t extra[5];
    std::memcpy(extra, &out[24], sizeof(extra));
    EXPECT_EQ(5u, extra[4]);
    EXPECT_EQ(1u, extra[0]);
    ExpectNear({0, 2, 0, -1}, Floats(&out[44], 4)); // w copied
    ExpectNear({-1, 2, 3}, Floats(&out[stride], 3));
    uint32_t extraSecond[5];
    std::memcpy(extraSecond, &out[stride + 24], sizeof(extraSecond));
    EXPECT_EQ(10u, extraSecond[4]);
    ExpectNear({-2, 0, 0, 1}, Floats(&out[stride + 44], 4));
}

TEST(TransformVerticesStrided, TheTableCoversEachGroupAndExtraByteCount)
{
    const size_t strides[3] = {12, 24, 40};
    for (int group = 0; group < 3; ++group)
        for (int extra = 0; extra <= 20; extra += 4)
        {
            EXPECT_NE(nullptr, GetTransformVerticesStrided(group, extra)) << group << " " << extra;
            EXPECT_EQ(strides[group] + extra, GetTransformedVertexStride(group, extra));
        }
    // Null for an extra count that is not a whole number of words (6), for a group past the last
    // (3) and for more than 20 extra bytes (24), so a caller must test the pointer before using
    // it.
    EXPECT_EQ(nullptr, GetTransformVerticesStrided(0, 6));
    EXPECT_EQ(nullptr, GetTransformVerticesStrided(3, 0));
    EXPECT_EQ(nullptr, GetTransformVerticesStrided(1, 24));

    // Position only: one vertex, nothing written past its 12 bytes.
    const float position[4] = {0, 0, 1, 0};
    std::vector<uint8_t> out(16, 0xAB);
    // Source vertices are 16 bytes apart though 12 are used, and start + 16 ends the run after
    // one. (0, 0, 1) goes to (1, 2, 3 + 2). This form has no extra bytes and no tangent, so both
    // pointers are null.
    GetTransformVerticesStrided(kTransformPosition, 0)(reinterpret_cast<const uint8_t*>(position),
                                                       reinterpret_cast<const uint8_t*>(position) + 16, nullptr,
                                                       TestMatrix(), out.data(), 16, nullptr);
    ExpectNear({1, 2, 5}, Floats(out.data(), 3));
    EXPECT_EQ(0xAB, out[12]);
}

TEST(TransformSpriteVertexStream, EachLayoutPacksItsChannelsInOrder)
{
    const Matrix4x4f m = TestMatrix();
    // Two sprite vertices of 20 bytes, position then uv: (1, 0, 0) with (0.25, 0.75) and (0, 1, 0)
    // with (1, 0). The function is given the size in bytes, 40, and not a vertex count.
    const float source[10] = {1, 0, 0, 0.25f, 0.75f, 0, 1, 0, 1, 0};
    const uint32_t color = 0x11223344u;
    const struct
    {
        // Position, colour and uv take 12 + 4 + 8 = 24 bytes; a normal adds 12 and a tangent 16,
        // which gives 36, 40 and, with both, 52.
        bool normal, tangent;
        size_t stride;
    } layouts[] = {{false, false, 24}, {true, false, 36}, {false, true, 40}, {true, true, 52}};
    for (const auto& layout : layouts)
    {
        std::vector<uint8_t> out(2 * layout.stride + 4, 0);
        const size_t written = TransformSpriteVertexStream(out.data(), m, sizeof(source),
                                                           reinterpret_cast<const uint8_t*>(source), color, layout.normal,
                                                           layout.tangent);
        ASSERT_EQ(2 * layout.stride, written);
        EXPECT_EQ(layout.stride, GetSpriteVertexStride(layout.normal, layout.tangent));
        ExpectNear({1, 4, 3}, Floats(&out[0], 3));
        // Walks the packed vertex in its order: position, normal if asked for, colour, uv, tangent
        // if asked for. An absent channel leaves no gap, so the later offsets depend on the flags.
        size_t at = 12;
        if (layout.normal)
        {
            // The negated third column, scale and all.
            ExpectNear({0, 0, -2}, Floats(&out[at], 3));
            at += 12;
        }
        uint32_t packed = 0;
        std::memcpy(&packed, &out[at], 4);
        EXPECT_EQ(color, packed);
        ExpectNear({0.25f, 0.75f}, Floats(&out[at + 4], 2));
        at += 12;
        // The source has no tangent, so the expected one comes from the matrix: its first column,
        // (0, 2, 0), with w = -1.
        if (layout.tangent)
            ExpectNear({0, 2, 0, -1}, Floats(&out[at], 4));
        ExpectNear({-1, 2, 3}, Floats(&out[layout.stride], 3));
    }
}

// A source vertex of position, normal, two copied words, tangent: 48 bytes.
struct BatchSourceVertex
{
    // Offsets passed as arguments below: normal at 12, copied at 24, tangent at 32.
    float position[3];
    float normal[3];
    uint32_t copied[2];
    float tangent[4];
};
static_assert(sizeof(BatchSourceVertex) == 48, "packed test vertex");

std::vector<BatchSourceVertex> BatchSource()
{
    std::vector<BatchSourceVertex> source(3);
    for (size_t i = 0; i < source.size(); ++i)
    {
        const float f = static_cast<float>(i);
        // x runs 1, 2, 3 and the first copied word 0x11111111, 0x22222222, 0x33333333, so data
        // taken from the wrong vertex shows.
        source[i] = {{1 + f, 2, 3}, {1, 0, 0}, {0x11111111u * (uint32_t(i) + 1), 0xABCDEF00u}, {1, 0, 0, -1}};
    }
    return source;
}

const uint8_t* Bytes(const std::vector<BatchSourceVertex>& v) { return reinterpret_cast<const uint8_t*>(v.data()); }

TEST(BatchTransform, NonUniformScaleWithInverseTransposeTurnsNormalsAndTangentsApart)
{
    const std::vector<BatchSourceVertex> source = BatchSource();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    // 12 position + 12 normal + 16 tangent, nothing copied.
    std::vector<uint8_t> out(3 * 40, 0xCD);
    // The inverse transpose of a scale (2, 1, 1) is (0.5, 1, 1), so the normal becomes (0.5, 0, 0)
    // and is not brought back to unit length. The tangent goes through the plain matrix and
    // becomes (2, 0, 0).
    TransformVerticesForBatch(out.data(), scale, 3, Bytes(source), 12, 32, sizeof(BatchSourceVertex), nullptr, 0, 0,
                              kBatchTransformInverseTranspose);
    for (size_t i = 0; i < 3; ++i)
    {
        const uint8_t* v = &out[i * 40];
        ExpectNear({2 * (1 + float(i)), 2, 3}, Floats(v, 3));
        ExpectNear({0.5f, 0, 0}, Floats(v + 12, 3));
        ExpectNear({2, 0, 0, -1}, Floats(v + 24, 4));
    }
    // Without the flag the normal goes through the plain 3x3 part.
    TransformVerticesForBatch(out.data(), scale, 3, Bytes(source), 12, 32, sizeof(BatchSourceVertex), nullptr, 0, 0, 0);
    ExpectNear({2, 0, 0}, Floats(&out[12], 3));
}

TEST(BatchTransform, CopyBytesCopyWholeWordsOnly)
{
    const std::vector<BatchSourceVertex> source = BatchSource();
    const uint8_t* copy = Bytes(source) + 24;
    struct Case
    {
        size_t copyBytes;
        size_t copiedWords;
    };
    // A trailing part of a word is dropped and takes no room in the output: 8 bytes copy 2 words
    // and give a stride of 20, 6 copy 1 (stride 16), 3 copy none (stride 12).
    for (const Case& c : {Case{8, 2}, Case{6, 1}, Case{3, 0}})
    {
        const size_t stride = 12 + c.copiedWords * 4;
        std::vector<uint8_t> out(3 * stride + 8, 0xCD);
        TransformVerticesForBatch(out.data(), Matrix4x4f(), 3, Bytes(source), -1, -1, sizeof(BatchSourceVertex), copy,
                                  sizeof(BatchSourceVertex), c.copyBytes, 0);
        for (size_t i = 0; i < 3; ++i)
        {
            ExpectNear({1 + float(i), 2, 3}, Floats(&out[i * stride], 3));
            EXPECT_EQ(0, std::memcmp(&out[i * stride + 12], source[i].copied, c.copiedWords * 4)) << c.copyBytes;
        }
        // Nothing is written past the packed vertices.
        EXPECT_EQ(0xCD, out[3 * stride]) << c.copyBytes;
    }
}

TEST(BatchTransform, WhiteColorFlagInsertsFourBytesAfterTheNormal)
{
    const std::vector<BatchSourceVertex> source = BatchSource();
    // Position at 0, normal at 12, the added colour at 24, the copied words at 28 and the tangent
    // at 36, 52 bytes in all. The colour has no source channel; it pushes the copied block and the
    // tangent four bytes back.
    const size_t stride = 12 + 12 + 4 + 8 + 16;
    std::vector<uint8_t> out(3 * stride, 0xCD);
    TransformVerticesForBatch(out.data(), Matrix4x4f(), 3, Bytes(source), 12, 32, sizeof(BatchSourceVertex),
                              Bytes(source) + 24, sizeof(BatchSourceVertex), 8, kBatchTransformAddWhiteColor);
    for (size_t i = 0; i < 3; ++i)
    {
        const uint8_t* v = &out[i * stride];
        ExpectNear({1, 0, 0}, Floats(v + 12, 3));
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(255, v[24 + b]);
        EXPECT_EQ(0, std::memcmp(v + 28, source[i].copied, 8));
        ExpectNear({1, 0, 0, -1}, Floats(v + 36, 4));
    }
}

// The table kernels and the general loop write the same bytes.
TEST(BatchTransform, TableKernelsEqualTheGeneralLoop)
{
    const std::vector<BatchSourceVertex> source = BatchSource();
    const Matrix4x4f matrix = TestMatrix();
    struct Case
    {
        int normal, tangent;
        size_t copyBytes;
        size_t stride;
    };
    for (const Case& c : {Case{-1, -1, 0, 12}, Case{12, -1, 8, 32}, Case{12, 32, 8, 48}, Case{-1, -1, 4, 16}})
    {
        std::vector<uint8_t> viaTable(3 * c.stride), viaLoop(3 * c.stride);
        const uint8_t* copy = c.copyBytes != 0 ? Bytes(source) + 24 : nullptr;
        TransformVerticesForBatch(viaTable.data(), matrix, 3, Bytes(source), c.normal, c.tangent,
                                  sizeof(BatchSourceVertex), copy, sizeof(BatchSourceVertex), c.copyBytes, 0);
        // The same block from a packed array of its own (another stride)
        // forces the general loop.
        std::vector<uint32_t> packedCopies;
        // Two words per vertex with no gaps, hence the copy stride of 8 in place of 48. With 4
        // copy bytes the second word is stepped over, so both calls still copy the same word.
        for (const BatchSourceVertex& v : source)
            packedCopies.insert(packedCopies.end(), v.copied, v.copied + 2);
        TransformVerticesForBatch(viaLoop.data(), matrix, 3, Bytes(source), c.normal, c.tangent,
                                  sizeof(BatchSourceVertex),
                                  copy != nullptr ? reinterpret_cast<const uint8_t*>(packedCopies.data()) : nullptr, 8,
                                  c.copyBytes, 0);
        EXPECT_EQ(viaTable, viaLoop) << c.stride;
    }
}
}

namespace batch_vertex_kernel_tests
{
// The hook takes a plain function, which has no place for a count of its own, so the count lives
// here. A test sets it to 0 right before the call it measures.
int s_KernelRuns = 0;

// Passes the arguments on unchanged, so the bytes are those of TransformVerticesForBatch and the
// count tells whether the device batch chose the kernel or its own loop.
void CountingKernel(uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                    int normalOffset, int tangentOffset, size_t sourceStride, const uint8_t* copySource, size_t copyStride,
                    size_t copyBytes, int flags)
{
    ++s_KernelRuns;
    TransformVerticesForBatch(destination, matrix, vertexCount, source, normalOffset, tangentOffset, sourceStride,
                              copySource, copyStride, copyBytes, flags);
}

// One source layout and the batch made from it. flags holds bits: 1 adds the white colour and must
// agree with addColor, 2 takes the inverse transpose, so 3 is both. kernelFits is the expected
// choice between kernel and loop.
struct KernelCase
{
    const char* label;
    ChannelLayout layout;      // of the source
    uint32_t channelMask;      // of the batch
    bool addColor;
    int flags;
    bool kernelFits;
};

ChannelLayout Layout(std::initializer_list<std::pair<int, ChannelInfo>> channels)
{
    ChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    for (const auto& entry : channels)
        layout.channels[entry.first] = entry.second;
    return layout;
}

// The device batch hands runs whose layout fits to the packed kernel and
// the rest to its own loop; both write the same bytes.
TEST(BatchVertexKernel, FittingRunsGoToTheKernelAndGiveTheLoopsBytes)
{
    const uint32_t normal = 1u << kShaderChannelNormal, color = 1u << kShaderChannelColor;
    const uint32_t uv0 = 1u << kShaderChannelTexCoord0, uv1 = 1u << kShaderChannelTexCoord1;
    const uint32_t tangent = 1u << kShaderChannelTangent;
    // Each ChannelInfo is stream, offset, format, component count. The kernel takes one source
    // pointer with offsets for normal and tangent and one block of copied bytes, so a layout fits
    // when position, normal and tangent share a stream and the copied channels lie together in
    // batch order as whole words. The last three cases each break one of these: uv1 before uv0, 3
    // * 2 = 6 bytes of half floats, a normal in stream 1.
    const KernelCase cases[] = {
        {"one stream, white colour added, inverse transpose",
         Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelTexCoord0, {0, 24, kChannelFormatFloat, 2}}, {kShaderChannelTangent, {0, 32, kChannelFormatFloat, 4}}}),
         normal | color | uv0 | tangent, true, 3, true},
        {"colour and two uv sets in a second stream",
         Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelColor, {1, 0, kChannelFormatByte, 4}}, {kShaderChannelTexCoord0, {1, 4, kChannelFormatFloat, 2}},
                 {kShaderChannelTexCoord1, {1, 12, kChannelFormatFloat, 2}}}),
         normal | color | uv0 | uv1, false, 0, true},
        {"positions alone", Layout({{kShaderChannelVertex, {0, 4, kChannelFormatFloat, 3}}}), 0, false, 0, true},
        {"uv sets in the other order in the source",
         Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelTexCoord0, {0, 20, kChannelFormatFloat, 2}},
                 {kShaderChannelTexCoord1, {0, 12, kChannelFormatFloat, 2}}}),
         uv0 | uv1, false, 0, false},
        {"three half-float coordinates are not whole words",
         Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelTexCoord0, {0, 12, kChannelFormatFloat16, 3}}}),
         uv0, false, 0, false},
        {"a normal in another stream",
         Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelNormal, {1, 0, kChannelFormatFloat, 3}}}),
         normal, false, 2, false},
    };
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, -2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f), Vector3f(2, 1, 0.5f));
    // Put back after the loop. The checks in between are EXPECTs, which do not return early, so
    // the restore is reached after a failed comparison too.
    const BatchVertexKernel previous = GetBatchVertexKernel();
    for (const KernelCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Two streams of 48-byte vertices with distinct values everywhere.
        const uint32_t vertexCount = 5, sourceStride = 48;
        std::vector<uint8_t> streams[2];
        for (int s = 0; s < 2; ++s)
        {
            streams[s].resize(vertexCount * sourceStride);
            for (size_t i = 0; i < streams[s].size() / 4; ++i)
            {
                // The pattern repeats after 13 floats while a vertex has 12, so the same field
                // differs from one vertex to the next. Stream 1 runs 1 higher than stream 0, so a
                // read from the wrong stream shows as well.
                const float value = 0.25f * float(i % 13) - 1.0f + float(s);
                memcpy(&streams[s][i * 4], &value, 4);
            }
        }
        BatchVertexSource source;
        memset(&source, 0, sizeof(source));
        source.streams[0] = streams[0].data();
        source.streams[1] = streams[1].data();
        source.strides[0] = source.strides[1] = sourceStride;
        source.layout = c.layout;
        ChannelLayout layout;
        const uint32_t stride = BuildBatchChannelLayout(source.layout, c.channelMask, c.addColor, layout);
        std::vector<uint8_t> byLoop(stride * 4, 0xAB), byKernel(stride * 4, 0xAB);

        // With the hook null the batch uses its own loop. The run takes 4 vertices from vertex 1
        // on, so a kernel call that missed the first-vertex offset would give other bytes.
        ReplaceHook(GetBatchVertexKernelHook(), nullptr);
        EXPECT_EQ(4u, TransformBatchVertices(byLoop.data(), matrix, source, 1, 4, layout, c.flags));
        ReplaceHook(GetBatchVertexKernelHook(), &CountingKernel);
        s_KernelRuns = 0;
        EXPECT_EQ(4u, TransformBatchVertices(byKernel.data(), matrix, source, 1, 4, layout, c.flags));
        // For a layout that does not fit, the hook is set but must stay uncalled; the bytes have
        // to match either way.
        EXPECT_EQ(c.kernelFits ? 1 : 0, s_KernelRuns);
        EXPECT_EQ(byLoop, byKernel);
    }
    ReplaceHook(GetBatchVertexKernelHook(), previous);
}

// Values that differ everywhere, so a change in rounding or in the order
// of the products shows in the bits.
std::vector<uint8_t> DistinctFloats(size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> out(bytes);
    uint32_t state = seed;
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state minus 2^23 give an integer from -2^23 to 2^23 - 1, which a
        // float holds exactly. Division by 2^19 is exact too, so the values run from -16 to just
        // below 16 with no NaN or infinity.
        const float value = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 19); // about -16 .. 16
        memcpy(&out[i], &value, 4);
    }
    return out;
}

struct MeshLayoutCase
{
    const char* label;
    ChannelLayout layout;
    uint32_t strides[2];
    uint32_t channelMask;
    bool addColor;
};

struct MatrixCase
{
    const char* label;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// The vector loops give the plain loop's bytes bit for bit, for every
// packed layout the batch writes, under plain, scaled and mirrored
// matrices, with and without the inverse transpose, and write nothing
// past the vertices they were given.
TEST(BatchVertexKernel, VectorLoopsWriteThePlainLoopsBitsForEveryLayoutAndMatrix)
{
    const uint32_t normal = 1u << kShaderChannelNormal, color = 1u << kShaderChannelColor;
    const uint32_t uv0 = 1u << kShaderChannelTexCoord0, uv1 = 1u << kShaderChannelTexCoord1;
    const uint32_t uv2 = 1u << kShaderChannelTexCoord2, uv3 = 1u << kShaderChannelTexCoord3;
    const uint32_t tangent = 1u << kShaderChannelTangent;
    const ChannelInfo position = {0, 0, kChannelFormatFloat, 3};
    // Each stride is the sum of the channels in its stream. The copied block ranges from none to
    // thirteen words: colour 1, uv0 and uv1 2 each, uv2 and uv3 4 each, 52 bytes from offset 24 to
    // the tangent at 76. Two half floats fill a whole word, so that layout goes to the kernel as
    // well.
    const MeshLayoutCase layouts[] = {
        {"positions only", Layout({{kShaderChannelVertex, position}}), {12, 0}, 0, false},
        {"positions and normals",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}}}), {24, 0},
         normal, false},
        {"normals and tangents",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelTangent, {0, 24, kChannelFormatFloat, 4}}}),
         {40, 0}, normal | tangent, false},
        {"colour and two uv sets between the normal and the tangent",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelColor, {0, 24, kChannelFormatByte, 4}}, {kShaderChannelTexCoord0, {0, 28, kChannelFormatFloat, 2}},
                 {kShaderChannelTexCoord1, {0, 36, kChannelFormatFloat, 2}}, {kShaderChannelTangent, {0, 44, kChannelFormatFloat, 4}}}),
         {60, 0}, normal | color | uv0 | uv1 | tangent, false},
        {"colour and two uv sets in a second stream",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelTangent, {0, 24, kChannelFormatFloat, 4}}, {kShaderChannelColor, {1, 0, kChannelFormatByte, 4}},
                 {kShaderChannelTexCoord0, {1, 4, kChannelFormatFloat, 2}}, {kShaderChannelTexCoord1, {1, 12, kChannelFormatFloat, 2}}}),
         {40, 20}, normal | color | uv0 | uv1 | tangent, false},
        {"a white colour added before the uv set",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelTexCoord0, {0, 24, kChannelFormatFloat, 2}}}),
         {32, 0}, normal | color | uv0, true},
        {"positions and a copied block without a normal",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelTexCoord0, {0, 12, kChannelFormatFloat, 2}},
                 {kShaderChannelTexCoord1, {0, 20, kChannelFormatFloat16, 2}}}),
         {24, 0}, uv0 | uv1, false},
        {"thirteen copied words",
         Layout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {0, 12, kChannelFormatFloat, 3}},
                 {kShaderChannelColor, {0, 24, kChannelFormatByte, 4}}, {kShaderChannelTexCoord0, {0, 28, kChannelFormatFloat, 2}},
                 {kShaderChannelTexCoord1, {0, 36, kChannelFormatFloat, 2}}, {kShaderChannelTexCoord2, {0, 44, kChannelFormatFloat, 4}},
                 {kShaderChannelTexCoord3, {0, 60, kChannelFormatFloat, 4}}, {kShaderChannelTangent, {0, 76, kChannelFormatFloat, 4}}}),
         {92, 0}, normal | color | uv0 | uv1 | uv2 | uv3 | tangent, false},
    };
    const Quaternionf turn = AxisAngleToQuaternion(Normalize(Vector3f(0.3f, -1.0f, 0.7f)), 2.1f);
    // The negative x scale in the mirrored case makes the determinant negative, a sign the inverse
    // transpose must carry through. The far case adds small scaled terms to large translations,
    // where the order of the additions changes the rounding.
    const MatrixCase matrices[] = {
        {"identity", Vector3f(0, 0, 0), Quaternionf(), Vector3f(1, 1, 1)},
        {"turned and moved", Vector3f(13.25f, -7.5f, 1024.125f), turn, Vector3f(1, 1, 1)},
        {"scaled unevenly", Vector3f(-3, 2, 9), turn, Vector3f(2.5f, 0.125f, 7.0f)},
        {"mirrored", Vector3f(0.5f, 0, -4), turn, Vector3f(-1.5f, 1.5f, 1.5f)},
        {"far and small", Vector3f(40000.0f, -12345.0f, 0.001f), turn, Vector3f(0.01f, 0.01f, 0.01f)},
    };
    // One vertex alone, then six from vertex 3 on. 3 + 6 = 9 ends the second range on the last
    // source vertex, right at the end of the arrays, and six is no multiple of four, so a loop
    // working in fours has a remainder.
    const struct
    {
        uint32_t first, count;
    } ranges[] = {{0, 1}, {3, 6}};
    const BatchVertexKernel previous = GetBatchVertexKernel();
    const uint32_t vertexCount = 9;
    for (const MeshLayoutCase& c : layouts)
        for (const MatrixCase& m : matrices)
            for (int inverseTranspose = 0; inverseTranspose < 2; ++inverseTranspose)
                for (const auto& range : ranges)
                {
                    SCOPED_TRACE(std::string(c.label) + ", " + m.label + (inverseTranspose ? ", inverse transpose" : ""));
                    // Sized exactly, with nothing after the last vertex. Different seeds keep the
                    // two streams apart; a stride of 0 gives an empty vector, which becomes a null
                    // stream pointer below.
                    std::vector<uint8_t> streams[2] = {DistinctFloats(vertexCount * c.strides[0], 7u),
                                                       DistinctFloats(vertexCount * c.strides[1], 11u)};
                    BatchVertexSource source;
                    memset(&source, 0, sizeof(source));
                    source.streams[0] = streams[0].data();
                    source.streams[1] = streams[1].empty() ? nullptr : streams[1].data();
                    source.strides[0] = c.strides[0];
                    source.strides[1] = c.strides[1];
                    source.layout = c.layout;
                    Matrix4x4f matrix;
                    matrix.SetTRS(m.position, m.rotation, m.scale);
                    ChannelLayout layout;
                    const uint32_t stride = BuildBatchChannelLayout(source.layout, c.channelMask, c.addColor, layout);
                    const int flags = (c.addColor ? 1 : 0) | (inverseTranspose ? 2 : 0);
                    const size_t guard = 32;
                    // byKernel is copied from the marked buffer before either run. The 32 bytes
                    // past the last vertex belong to no vertex and must still be 0xAB afterwards.
                    std::vector<uint8_t> byLoop(stride * range.count + guard, 0xAB), byKernel(byLoop);

                    ReplaceHook(GetBatchVertexKernelHook(), nullptr);
                    TransformBatchVertices(byLoop.data(), matrix, source, range.first, range.count, layout, flags);
                    ReplaceHook(GetBatchVertexKernelHook(), &CountingKernel);
                    s_KernelRuns = 0;
                    TransformBatchVertices(byKernel.data(), matrix, source, range.first, range.count, layout, flags);
                    // Every layout here fits, so the kernel must run exactly once; at 0 the
                    // comparison would be the loop against itself.
                    EXPECT_EQ(1, s_KernelRuns);
                    EXPECT_EQ(0, memcmp(byLoop.data(), byKernel.data(), byLoop.size()));
                    // Equal buffers alone would not show an overrun that both paths share, so the
                    // guard is checked by itself.
                    EXPECT_EQ(std::vector<uint8_t>(guard, 0xAB), std::vector<uint8_t>(byKernel.end() - guard, byKernel.end()));
                }
    ReplaceHook(GetBatchVertexKernelHook(), previous);
}
}
