/*
 * Checks vertex skinning from the packed influence stream up to the full deform step, with the
 * scalar routine as the reference for the vector ones. SkinFixture owns the arrays and points one
 * SkinMeshInfo at them; a test edits array contents in place, runs the scalar and then the vector
 * path on the same record, and compares the outputs. The influence stream is packed in the
 * constructor, so a test that edits the skin must build it again before running.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Meshes/Skinning/BlendShapeData.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"

namespace skinning_kernels_tests
{
namespace
{
const int kBoneCount = 5;

// A record over caller-owned arrays (matrices and influences), skinning
// `vertexCount` vertices of `stride` bytes: 12 position, 24 + normal, 40 + tangent.
struct SkinFixture
{
    // The record below holds raw pointers into these vectors. Resizing one, or copying the
    // fixture, would leave info pointing at the old storage, so tests overwrite elements and keep
    // the sizes.
    std::vector<Matrix4x4f> palette;
    std::vector<BoneInfluence> skin;
    std::vector<unsigned char> influences;
    std::vector<float> source;
    std::vector<float> scalarOut;
    std::vector<float> vectorOut;
    SkinMeshInfo info;

    SkinFixture(int bones, int stride, int vertexCount, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        std::uniform_real_distribution<float> weight(0.0f, 1.0f);
        palette.resize(kBoneCount);
        for (int b = 0; b < kBoneCount; ++b)
        {
            Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(0.3f, 1.0f, -0.2f)), value(random));
            // x and y scale by different amounts, and z is -1 for bone 2, so the palette holds one
            // mirroring matrix.
            palette[b].SetTRS(Vector3f(value(random), value(random), value(random)), q,
                              Vector3f(1.0f + weight(random), 0.5f + weight(random), b == 2 ? -1.0f : 1.0f));
        }
        skin.resize(vertexCount);
        for (BoneInfluence& influence : skin)
        {
            for (int k = 0; k < 4; ++k)
            {
                influence.weight[k] = weight(random);
                // Now and then an index from a bad file: past the palette or negative.
                int index = static_cast<int>(random() % (kBoneCount + 2)) - 1;
                // The cast comes before the subtraction, so a remainder of 0 gives -1 and not a
                // huge unsigned value. With five bones the range is -1 to 5, of which -1 and 5 lie
                // outside the palette.
                influence.boneIndex[k] = index;
            }
        }
        influences.resize(static_cast<size_t>(vertexCount) * 32);
        EXPECT_TRUE(BuildSkinInfluences(skin.data(), vertexCount, vertexCount, bones, influences.data()));
        const size_t floats = static_cast<size_t>(stride / 4) * vertexCount;
        source.resize(floats);
        for (float& f : source)
            f = value(random);
        // Both outputs start with the same marker, so floats the kernels leave alone still compare
        // equal, and a test can look for 7 to see what was not written.
        scalarOut.assign(floats, 7.0f);
        vectorOut.assign(floats, 7.0f);

        info = SkinMeshInfo();
        info.bonesPerVertex = bones;
        info.influences = influences.data();
        info.boneCount = kBoneCount;
        info.inVertices = source.data();
        info.inStride = info.outStride = stride;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = stride >= 24;
        info.skinTangents = stride >= 40;
        info.vertexCount = vertexCount;
        info.cachedPose = palette.data();
    }

    void RunScalar()
    {
        info.outVertices = scalarOut.data();
        SkinVerticesScalar(info);
    }
    // Returns false when the kernels did not run, because the processor lacks the set or because
    // they decline the layout; vectorOut then holds no result to compare.
    bool RunVector(SkinningKernelSet set)
    {
        info.outVertices = vectorOut.data();
        return SkinVerticesWithKernelSet(info, set);
    }
    // Source and destination one buffer: vectorOut starts as the source.
    bool RunVectorInPlace(SkinningKernelSet set)
    {
        // The copy comes before data() is taken, as assigning a vector may move its storage.
        // Afterwards inVertices goes back to source, so a later run reads the untouched input
        // again.
        vectorOut = source;
        info.inVertices = info.outVertices = vectorOut.data();
        const bool ran = SkinVerticesWithKernelSet(info, set);
        info.inVertices = source.data();
        return ran;
    }
};

TEST(SkinInfluences, TwoBoneWeightsAreRenormalisedAndUnreachedVerticesGetNone)
{
    // Vertex 0 keeps its first two weights: 0.6 / (0.6 + 0.2) = 0.75 and 0.2 / 0.8 = 0.25. Vertex
    // 1 has its whole weight in the third slot, so its first two sum to 0 and a plain division
    // would give NaN.
    BoneInfluence skin[2] = {{{0.6f, 0.2f, 0.1f, 0.1f}, {3, 1, 0, 2}}, {{0.0f, 0.0f, 1.0f, 0.0f}, {1, 1, 1, 1}}};
    BoneInfluence2 two[4];
    // All bits set make an untouched weight NaN and an untouched index -1, so the zeros checked
    // below must have been written by the call.
    memset(two, 0xFF, sizeof(two));
    ASSERT_TRUE(BuildSkinInfluences(skin, 2, 3, 2, two));
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    EXPECT_EQ(3, two[0].boneIndex[0]);
    EXPECT_EQ(1, two[0].boneIndex[1]);
    EXPECT_EQ(0.0f, two[1].weight[0]) << "weights summing to 0 stay 0, never NaN";
    EXPECT_EQ(0.0f, two[1].weight[1]);
    EXPECT_EQ(0.0f, two[2].weight[0]) << "a vertex the stream does not reach";
    EXPECT_EQ(0.0f, two[2].weight[1]);
    EXPECT_EQ(-1, two[3].boneIndex[0]) << "nothing written past the vertices";

    BoneInfluence four[3];
    ASSERT_TRUE(BuildSkinInfluences(skin, 2, 3, 4, four));
    EXPECT_EQ(0.6f, four[0].weight[0]) << "four-bone weights are used as stored";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0.0f, four[2].weight[k]);

    // The one-bone form is a bare index with no weight: vertex 0 keeps its first index, 3, and the
    // unreached vertex gets bone 0.
    int32_t one[3];
    ASSERT_TRUE(BuildSkinInfluences(skin, 2, 3, 1, one));
    EXPECT_EQ(3, one[0]);
    EXPECT_EQ(0, one[2]);
    EXPECT_FALSE(BuildSkinInfluences(skin, 2, 3, 3, one));
    EXPECT_EQ(0, GetSkinInfluenceSize(3));
}

TEST(SkinKernels, VectorKernelsEqualTheScalarReference)
{
    const SkinningKernelSet sets[] = {kSkinningKernelsSSE41, kSkinningKernelsAVX2};
    // Counts the cases that ran, since a set the processor lacks is skipped; without the final
    // check the test could pass with nothing compared.
    int compared = 0;
    for (SkinningKernelSet set : sets)
    {
        for (int bones : {1, 2, 4})
        {
            for (int stride : {12, 24, 40})
            {
                // Fewer vertices than bones too: the kernels may take the
                // palette another way then.
                for (int vertexCount : {37, kBoneCount - 2})
                {
                    SkinFixture fixture(bones, stride, vertexCount, static_cast<unsigned>(bones * 100 + stride));
                    fixture.RunScalar();
                    if (!fixture.RunVector(set))
                        continue; // the processor lacks this set
                    ++compared;
                    const size_t bytes = fixture.scalarOut.size() * sizeof(float);
                    EXPECT_EQ(0, memcmp(fixture.scalarOut.data(), fixture.vectorOut.data(), bytes))
                        << "set " << set << ", " << bones << " bones, stride " << stride << ", " << vertexCount
                        << " vertices";
                    // The set has just run with this record, so a refusal here is a failure. The
                    // skinned channels fill the whole stride at 12, 24 and 40 bytes, so the copied
                    // source is fully replaced and whole buffers can be compared.
                    ASSERT_TRUE(fixture.RunVectorInPlace(set));
                    EXPECT_EQ(0, memcmp(fixture.scalarOut.data(), fixture.vectorOut.data(), bytes))
                        << "in place: set " << set << ", " << bones << " bones, stride " << stride << ", "
                        << vertexCount << " vertices";
                }
            }
        }
    }
    EXPECT_GT(compared, 0) << "no vector kernel ran on this processor";
}

TEST(SkinKernels, VectorKernelsDeclineLayoutsTheyDoNotTake)
{
    SkinFixture fixture(4, 40, 4, 1);
    fixture.info.skinNormals = false; // tangents without normals
    EXPECT_FALSE(fixture.RunVector(GetBestSkinningKernelSet()));
    SkinFixture wide(2, 40, 4, 2);
    wide.info.skinTangents = false; // position and normal inside a 40-byte vertex
    EXPECT_FALSE(wide.RunVector(GetBestSkinningKernelSet()));
}

TEST(SkinKernels, OneBoneUsesTheMatrixAndTangentWIsCopiedUnderMirroring)
{
    SkinFixture fixture(1, 40, 1, 3);
    // The matrix maps x to 5 - x and y to 2y, so (1, 1, 1) becomes (4, 2, 1). The offset moves the
    // position alone: normal and tangent (1, 0, 0) become (-1, 0, 0), and the tangent's w stays
    // -1.
    fixture.palette[0].SetScale(Vector3f(-1, 2, 1));
    fixture.palette[0].Get(0, 3) = 5.0f;
    fixture.skin[0].boneIndex[0] = 0;
    EXPECT_TRUE(BuildSkinInfluences(fixture.skin.data(), 1, 1, 1, fixture.influences.data()));
    const float vertex[10] = {1, 1, 1, 1, 0, 0, 1, 0, 0, -1};
    memcpy(fixture.source.data(), vertex, sizeof(vertex));
    fixture.RunScalar();
    const float expected[10] = {4, 2, 1, -1, 0, 0, -1, 0, 0, -1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], fixture.scalarOut[i]) << i;
    if (fixture.RunVector(GetBestSkinningKernelSet()))
    {
        EXPECT_EQ(0, memcmp(fixture.scalarOut.data(), fixture.vectorOut.data(), sizeof(vertex)));
    }
}

TEST(SkinKernels, TangentsWithoutNormalsSkinPositionsOnly)
{
    SkinFixture fixture(4, 40, 3, 4);
    fixture.info.skinNormals = false;
    fixture.RunScalar();
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_NE(7.0f, fixture.scalarOut[v * 10]);
        for (int i = 3; i < 10; ++i)
            EXPECT_EQ(7.0f, fixture.scalarOut[v * 10 + i]) << "vertex " << v << " float " << i;
    }
}

TEST(SkinKernels, BoneIndicesPastThePaletteReadBoneZero)
{
    SkinFixture fixture(1, 12, 2, 5);
    fixture.palette[0].SetTranslate(Vector3f(10, 0, 0));
    // Written straight into the packed stream, past BuildSkinInfluences, so the skinning routine
    // itself must handle the range. Both 5 and -7 read bone 0, which moves x by 10: 0 becomes 10
    // and 1 becomes 11.
    const int32_t indices[2] = {kBoneCount, -7};
    memcpy(fixture.influences.data(), indices, sizeof(indices));
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    memcpy(fixture.source.data(), positions, sizeof(positions));
    fixture.RunScalar();
    EXPECT_EQ(10.0f, fixture.scalarOut[0]);
    EXPECT_EQ(11.0f, fixture.scalarOut[3]);
}

TEST(SkinMatrices, PaletteIsBaseTimesBoneTimesBindPoseAndMayOverwriteTheBones)
{
    Matrix4x4f base, bindPose[2], bones[2];
    base.SetTranslate(Vector3f(0, 0, -3));
    bones[0].SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f), Vector3f(1, 2, 1));
    bones[1].SetScale(Vector3f(3, 3, 3));
    bindPose[0].SetTranslate(Vector3f(-1, 0, 0));
    bindPose[1].SetTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f), Vector3f(1, 1, 1));
    Matrix4x4f separate[2];
    MultiplyMatrixArrayWithBase4x4(base, bones, bindPose, separate, 2);
    for (int i = 0; i < 2; ++i)
    {
        Matrix4x4f expected;
        MultiplyMatrices4x4(base, bones[i], expected);
        Matrix4x4f full;
        MultiplyMatrices4x4(expected, bindPose[i], full);
        for (int e = 0; e < 16; ++e)
            EXPECT_NEAR(full[e], separate[i][e], 1e-5f) << i << ", " << e;
    }
    // The output replaces the bones, so separate had to be computed first. The inputs are the same
    // in both calls, hence the exact comparison.
    MultiplyMatrixArrayWithBase4x4(base, bones, bindPose, bones, 2);
    EXPECT_EQ(0, memcmp(separate, bones, sizeof(bones)));
}

TEST(SkinRecords, OneAlignedBlockWithMatricesAndWeights)
{
    SkinMeshInfo* info = AllocateSkinMeshInfo(3, 2);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(info) % 64);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(info->cachedPose) % 64);
    EXPECT_EQ(reinterpret_cast<float*>(info->cachedPose + 3), info->blendshapeWeights);
    EXPECT_EQ(3, info->boneCount);
    EXPECT_EQ(2, info->blendshapeCount);
    EXPECT_EQ(nullptr, info->outVertices);
    FreeSkinMeshInfo(info);

    // With no bones the matrix is still there, because DeformSkinnedMesh takes its scale from it,
    // as the next test shows; with no shapes the weight pointer is null.
    SkinMeshInfo* bare = AllocateSkinMeshInfo(0, 0);
    EXPECT_NE(nullptr, bare->cachedPose) << "room for one matrix";
    EXPECT_EQ(nullptr, bare->blendshapeWeights);
    FreeSkinMeshInfo(bare);
}

TEST(SkinDeform, NoBonesNoShapesScalesPositionsByTheMatrixWithoutTranslation)
{
    const float source[2 * 6] = {1, 2, 3, 0, 1, 0, -1, 0, 1, 1, 0, 0};
    float out[2 * 6] = {};
    SkinMeshInfo* info = AllocateSkinMeshInfo(0, 0);
    info->inVertices = source;
    info->outVertices = out;
    info->inStride = info->outStride = 24;
    info->normalOffset = 12;
    info->skinNormals = true;
    info->vertexCount = 2;
    // The scale takes (1, 2, 3) to (2, 6, 12). The 100 in the translation column must not show,
    // and the normal (0, 1, 0) stays as it is despite the scale of 3.
    info->cachedPose->SetScale(Vector3f(2, 3, 4));
    info->cachedPose->Get(0, 3) = 100.0f;
    DeformSkinnedMesh(*info);
    const float expected[2 * 6] = {2, 6, 12, 0, 1, 0, -2, 0, 4, 1, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;
    FreeSkinMeshInfo(info);
}

TEST(SkinDeform, BlendShapesThenBones)
{
    BlendShapeData shapes;
    // One delta of (0, 1, 0) for vertex 1. The shape is at full strength at 100, so the weight of
    // 50 set below moves y by 50 / 100 = 0.5.
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1});
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.fullWeights.push_back(100.0f);
    shapes.AddChannel("Up", 1);

    const float source[2 * 3] = {0, 0, 0, 1, 0, 0};
    // Without a bone the matrix from AllocateSkinMeshInfo is left as it is, and x staying 1 relies
    // on its scale being 1. With one bone the blended vertex is then moved by 2 in z, giving (1,
    // 0.5, 2).
    for (int bones : {0, 1})
    {
        float out[2 * 3] = {};
        SkinMeshInfo* info = AllocateSkinMeshInfo(bones, 1);
        info->inVertices = source;
        info->outVertices = out;
        info->inStride = info->outStride = 12;
        info->vertexCount = 2;
        info->blendshapes = &shapes;
        info->blendshapeWeights[0] = 50.0f;
        int32_t indices[2] = {0, 0};
        if (bones == 1)
        {
            info->bonesPerVertex = 1;
            info->influences = indices;
            info->cachedPose[0].SetTranslate(Vector3f(0, 0, 2));
        }
        DeformSkinnedMesh(*info);
        EXPECT_EQ(1.0f, out[3]) << bones;
        EXPECT_EQ(0.5f, out[4]) << bones;
        EXPECT_EQ(bones == 1 ? 2.0f : 0.0f, out[5]) << bones;
        EXPECT_EQ(0.0f, source[4]);
        FreeSkinMeshInfo(info);
    }
}
}
} // namespace skinning_kernels_tests
