/*
 * Runs the device's GPU skinning on tiny meshes and compares what the GPU wrote with positions
 * worked out by hand. A test uploads bone matrices into a pose buffer, makes source, bone info and
 * destination buffers, calls RunGpuSkinning and maps the destination to read it back. The last
 * argument of that call decides whether the job only queues or runs along with those already
 * waiting, so a destination is read only after a call that passed true. The first fixture drives
 * the OpenGL ES device directly, the second repeats the work through the threaded client, and the
 * final test checks the generated shader text without a device.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/GfxDeviceThreaded/ThreadedProxies.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace skinning_tests
{
// Channel masks hold one bit per shader channel; they tell RunGpuSkinning which attributes to read
// from the source and capture into the destination.
const uint32_t kPositionOnly = 1u << kShaderChannelVertex;
const uint32_t kPositionNormalTangent = kPositionOnly | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    // Get takes row, then column, so the offset sits in the fourth column and is added to points
    // whose w is 1.
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// A quarter turn about z: x goes to y, y to -x.
Matrix4x4f QuarterTurnZ()
{
    Matrix4x4f m;
    m.SetIdentity();
    // The first column becomes (0, 1, 0), the image of x, and the second (-1, 0, 0), the image of
    // y. The z column stays as SetIdentity left it.
    m.Get(0, 0) = 0.0f;
    m.Get(0, 1) = -1.0f;
    m.Get(1, 0) = 1.0f;
    m.Get(1, 1) = 0.0f;
    return m;
}

// A buffer of the device with its data, kept in `keep` for the test's end.
VertexBuffer* MakeKeptBuffer(GfxDevice& device, std::vector<VertexBuffer*>& keep, const void* data, size_t size, int usage)
{
    // Null data with a size is how the tests make a destination: the buffer gets its size but no
    // contents until the skinning writes them. The caller must not delete the result, since the
    // fixture's TearDown deletes whatever is in `keep`.
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(buffer, usage, 0, size, data, 0);
    keep.push_back(buffer);
    return buffer;
}

// The floats the GPU wrote into a destination buffer of the OpenGL ES device
// (its context current on this thread).
std::vector<float> ReadFloats(VertexBuffer* buffer, size_t floats)
{
    // The filler is a value no test expects, so a missing data buffer or a failed map shows up as
    // a mismatch instead of passing as zeros.
    std::vector<float> out(floats, -999.0f);
    // The cast holds only for buffers made by the OpenGL ES device itself; a buffer from the
    // threaded client has to be turned into the real one first, as SkinningModesTest::ReadBack
    // does.
    DataBufferGLES* data = buffer != nullptr ? static_cast<VertexBufferGLES*>(buffer)->GetDrawBuffer().GetDataBuffer() : nullptr;
    if (data == nullptr)
        return out;
    const void* mapped = data->MapRange(0, floats * sizeof(float), GL_MAP_READ_BIT);
    if (mapped != nullptr)
        memcpy(out.data(), mapped, floats * sizeof(float));
    data->Unmap();
    return out;
}

// Fixture for the direct device. It owns each buffer made with MakeBuffer and each pose made with
// MakePose until TearDown, so tests can drop the pointers freely.
class SkinningTest : public GLESDeviceTest
{
protected:
    void TearDown() override
    {
        // Buffers and poses go before the base TearDown, while the device they were made with is
        // still there to be called.
        for (VertexBuffer* buffer : buffers)
            device->DeleteVertexBuffer(buffer);
        poses.clear();
        GLESDeviceTest::TearDown();
    }

    VertexBuffer* MakeBuffer(const void* data, size_t size, int usage)
    {
        return MakeKeptBuffer(*device, buffers, data, size, usage);
    }

    TransformFeedbackSkinPoseBuffer& MakePose(const std::vector<Matrix4x4f>& bones)
    {
        // Each pose lives in its own heap object, so the reference returned here stays valid when
        // later calls make the vector grow.
        poses.emplace_back(new TransformFeedbackSkinPoseBuffer());
        // The update is also what gives the pose its capacity and its method of feeding the bones;
        // a pose that was only constructed has neither bones nor data to skin with.
        device->UpdateSkinPoseBuffer(poses.back().get(), bones.data(), static_cast<int>(bones.size()));
        return *poses.back();
    }

    std::vector<float> ReadBack(VertexBuffer* buffer, size_t floats) { return ReadFloats(buffer, floats); }

    // Three vertices skinned by one bone each; the destination's positions.
    std::vector<float> SkinThreeVerticesByOneBone(TransformFeedbackSkinPoseBuffer& pose)
    {
        const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        // With one bone per vertex the bone info is a bare index for each vertex, four bytes and
        // no weight. Vertices 0 and 2 follow bone 0, vertex 1 follows bone 1.
        const int32_t boneIndices[3] = {0, 1, 0};
        VertexBuffer* source = MakeBuffer(positions, sizeof(positions), kGfxBufferUsageStatic);
        VertexBuffer* boneInfo = MakeBuffer(boneIndices, sizeof(boneIndices), kGfxBufferUsageStatic);
        VertexBuffer* destination = MakeBuffer(nullptr, sizeof(positions), kGfxBufferUsageTransformFeedback);
        // The stride is 12 bytes, three floats, because the source holds positions only.
        const VertexStreamSource stream = {source, 12};
        // Passing true runs the job at once, which the read on the next line depends on.
        device->RunGpuSkinning(stream, boneInfo, &pose, destination, 3, 1, kPositionOnly, true);
        return ReadBack(destination, 9);
    }

    std::vector<VertexBuffer*> buffers;
    std::vector<std::unique_ptr<TransformFeedbackSkinPoseBuffer>> poses;
};

void ExpectFloats(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // A size mismatch leaves this helper before the loop could index past the shorter vector. It
    // does not end the calling test, which carries on after the failure.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-4f) << "float " << i;
}

TEST_F(SkinningTest, OnlyADeviceWithGPUSkinningMakesPoseBuffers)
{
    EXPECT_TRUE(GetGraphicsCaps().hasGPUSkinning) << "OpenGL ES 3.0 offers it";
    // The capability is read at the time of the call, so switching it off makes creation return
    // null on the same device, and switching it on again lets the next call succeed.
    GetGraphicsCaps().hasGPUSkinning = false;
    EXPECT_EQ(nullptr, device->CreateGPUSkinPoseBuffer());
    GetGraphicsCaps().hasGPUSkinning = true;
    GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
    ASSERT_NE(nullptr, pose);
    // A new pose has no capacity until its first UpdateSkinPoseBuffer.
    EXPECT_EQ(0, pose->GetBoneCount());
    device->DeleteGPUSkinPoseBuffer(pose);
}

TEST_F(SkinningTest, CapacitiesRoundUpToEightBones)
{
    // GetBoneCount reports the capacity, not the number of matrices passed: 17 bones need three
    // groups of eight, 24, and a single bone still takes 8.
    std::vector<Matrix4x4f> bones(17, Translation(0, 0, 0));
    EXPECT_EQ(24, MakePose(bones).GetBoneCount());
    bones.resize(1);
    EXPECT_EQ(8, MakePose(bones).GetBoneCount());
}

TEST_F(SkinningTest, TheFirstMethodThatFitsIsKeptWhileItStillFits)
{
    // The limit counts single components, four to a vector: 1024 / 4 = 256 vectors, less 10 for
    // other uses, at three vectors a bone. A uniform block holds 16384 / 48 = 341 bones in the
    // same way. The bone counts below are multiples of eight, so rounding does not change them.
    GetGraphicsCaps().gles.maxVertexUniforms = 1024; // (256 - 10) / 3 = 82 bones
    GetGraphicsCaps().gles.useUniformBuffers = true;
    GetGraphicsCaps().gles.maxUniformBlockSize = 16384; // 341 bones
    TransformFeedbackSkinPoseBuffer& pose = MakePose(std::vector<Matrix4x4f>(40, Translation(0, 0, 0)));
    const TFMethod* first = pose.GetMethod();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(TFMethod::kUniforms, first->GetKind());
    std::vector<Matrix4x4f> more(48, Translation(0, 0, 0));
    device->UpdateSkinPoseBuffer(&pose, more.data(), 48);
    // Comparing the pointers shows that the method object itself was kept: 48 bones are still
    // within the 82 that plain uniforms hold.
    EXPECT_EQ(first, pose.GetMethod());
    more.resize(80);
    device->UpdateSkinPoseBuffer(&pose, more.data(), 80);
    EXPECT_EQ(TFMethod::kUniforms, pose.GetMethod()->GetKind());
    more.resize(88);
    device->UpdateSkinPoseBuffer(&pose, more.data(), 88);
    // 88 bones exceed the 82 of plain uniforms but fit the 341 of a uniform block, so the pose has
    // to move to the next method.
    EXPECT_EQ(TFMethod::kUniformBuffer, pose.GetMethod()->GetKind());
    // With uniform buffers off, the method in use no longer qualifies, and 96 bones are too many
    // for plain uniforms; the bone texture is what remains.
    GetGraphicsCaps().gles.useUniformBuffers = false;
    more.resize(96);
    device->UpdateSkinPoseBuffer(&pose, more.data(), 96);
    EXPECT_EQ(TFMethod::kTexture, pose.GetMethod()->GetKind());
}

// Each way of feeding the bones gives the same skinned positions.
TEST_F(SkinningTest, EveryMethodSkinsByItsBone)
{
    struct Case
    {
        int maxVertexUniforms;
        bool useUniformBuffers;
        TFMethod::Kind expected;
    };
    // The limits push the choice down one method at a time. 4096 components leave room for (1024 -
    // 10) / 3 = 338 bones. 64 components leave (16 - 10) / 3 = 2, too few for the capacity of 8
    // that two bones round up to, so the uniform buffer is taken, or the texture when uniform
    // buffers are off.
    const Case cases[] = {{4096, true, TFMethod::kUniforms}, {64, true, TFMethod::kUniformBuffer}, {64, false, TFMethod::kTexture}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().gles.maxVertexUniforms = c.maxVertexUniforms;
        GetGraphicsCaps().gles.useUniformBuffers = c.useUniformBuffers;
        // The limits must be set before this call, because the pose picks its method during the
        // update.
        TransformFeedbackSkinPoseBuffer& pose = MakePose({Translation(1, 2, 3), Translation(10, 0, 0)});
        ASSERT_EQ(c.expected, pose.GetMethod()->GetKind());
        // Bone 0 moves (0, 0, 0) to (1, 2, 3) and (0, 1, 0) to (1, 3, 3); bone 1 moves (1, 0, 0)
        // to (11, 0, 0).
        ExpectFloats({1, 2, 3, 11, 0, 0, 1, 3, 3}, SkinThreeVerticesByOneBone(pose));
    }
    // Channels and bones per vertex are the same in the three cases, so the method alone separates
    // the cached programs.
    EXPECT_EQ(3u, GetGLESDevice().GetSkinningCache().GetProgramCount());
}

TEST_F(SkinningTest, TwoBonesBlendByTheirWeights)
{
    TransformFeedbackSkinPoseBuffer& pose = MakePose({Translation(4, 0, 0), Translation(0, 8, 0)});
    const float positions[1][3] = {{1, 1, 1}};
    // Bone info for more than one bone per vertex is interleaved, with the weights first and then
    // as many indices: 16 bytes a vertex here.
    struct TwoBones
    {
        float weights[2];
        int32_t indices[2];
    } info = {{0.25f, 0.75f}, {0, 1}};
    VertexBuffer* source = MakeBuffer(positions, sizeof(positions), kGfxBufferUsageStatic);
    VertexBuffer* boneInfo = MakeBuffer(&info, sizeof(info), kGfxBufferUsageStatic);
    VertexBuffer* destination = MakeBuffer(nullptr, 12, kGfxBufferUsageTransformFeedback);
    const VertexStreamSource stream = {source, 12};
    device->RunGpuSkinning(stream, boneInfo, &pose, destination, 1, 2, kPositionOnly, true);
    // Bone 0 gives (5, 1, 1) and bone 1 gives (1, 9, 1). A quarter of the first plus three
    // quarters of the second is (1.25 + 0.75, 0.25 + 6.75, 1) = (2, 7, 1).
    ExpectFloats({2, 7, 1}, ReadBack(destination, 3));
}

TEST_F(SkinningTest, PositionNormalAndTangentAreCapturedInterleaved)
{
    // A rotation is used because a translation would leave directions unchanged and could not show
    // that normal and tangent are transformed too.
    TransformFeedbackSkinPoseBuffer& pose = MakePose({QuarterTurnZ()});
    // Position, normal, tangent: 40 bytes a vertex.
    const float vertex[10] = {1, 0, 0, 1, 0, 0, 0, 1, 0, -1};
    struct FourBones
    {
        float weights[4];
        int32_t indices[4];
    } info = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    // A single vertex with all its weight on bone 0; the other three slots have weight 0 and add
    // nothing.
    VertexBuffer* source = MakeBuffer(vertex, sizeof(vertex), kGfxBufferUsageStatic);
    VertexBuffer* boneInfo = MakeBuffer(&info, sizeof(info), kGfxBufferUsageStatic);
    VertexBuffer* destination = MakeBuffer(nullptr, sizeof(vertex), kGfxBufferUsageTransformFeedback);
    const VertexStreamSource stream = {source, 40};
    device->RunGpuSkinning(stream, boneInfo, &pose, destination, 1, 4, kPositionNormalTangent, true);
    // Position and normal turn from x to y, the tangent's direction from y to -x, and its w of -1
    // comes through untouched. The destination keeps the source's order of 3 + 3 + 4 floats.
    ExpectFloats({0, 1, 0, 0, 1, 0, -1, 0, 0, -1}, ReadBack(destination, 10));
}

TEST_F(SkinningTest, JobsWaitUntilARunNowCallAndThenAllRun)
{
    TransformFeedbackSkinPoseBuffer& pose = MakePose({Translation(0, 0, 5)});
    const float positions[1][3] = {{1, 2, 3}};
    const int32_t oneBone[1] = {0};
    // All the weight lies on bone 0, so the two-bone jobs must give the same result as the
    // one-bone job and a single expected value serves the three destinations.
    const struct { float weights[2]; int32_t indices[2]; } twoBones = {{1, 0}, {0, 0}};
    VertexBuffer* source = MakeBuffer(positions, sizeof(positions), kGfxBufferUsageStatic);
    VertexBuffer* oneInfo = MakeBuffer(oneBone, sizeof(oneBone), kGfxBufferUsageStatic);
    VertexBuffer* twoInfo = MakeBuffer(&twoBones, sizeof(twoBones), kGfxBufferUsageStatic);
    VertexBuffer* destinations[3];
    for (VertexBuffer*& destination : destinations)
        destination = MakeBuffer(nullptr, 12, kGfxBufferUsageTransformFeedback);
    const VertexStreamSource stream = {source, 12};
    // Jobs with two, one and again two bones per vertex are mixed on purpose: the queue then holds
    // work for different programs when the last call runs it.
    device->RunGpuSkinning(stream, twoInfo, &pose, destinations[0], 1, 2, kPositionOnly, false);
    device->RunGpuSkinning(stream, oneInfo, &pose, destinations[1], 1, 1, kPositionOnly, false);
    EXPECT_EQ(2u, GetGLESDevice().GetSkinningCache().GetPendingJobCount());
    device->RunGpuSkinning(stream, twoInfo, &pose, destinations[2], 1, 2, kPositionOnly, true);
    EXPECT_EQ(0u, GetGLESDevice().GetSkinningCache().GetPendingJobCount());
    // Three jobs but two programs: the first and the third share the two-bone one.
    EXPECT_EQ(2u, GetGLESDevice().GetSkinningCache().GetProgramCount());
    // Each job had its own destination, so a queued job that was lost would leave that buffer
    // without (1, 2, 3) + (0, 0, 5) = (1, 2, 8).
    for (VertexBuffer* destination : destinations)
        ExpectFloats({1, 2, 8}, ReadBack(destination, 3));
}

TEST_F(SkinningTest, AJobWhoseBufferOrPoseIsDeletedBeforeItRunsIsDropped)
{
    // The first three values double as indices into `doomed` below, so both must keep the same
    // order. kPose lies past that array and is handled apart.
    enum { kDestination, kSource, kBoneInfo, kPose };
    for (int deleted : {int(kDestination), int(kSource), int(kBoneInfo), int(kPose)})
    {
        // Each round makes two full sets of objects: one kept by the fixture, and a doomed one
        // made straight from the device so that the test can delete its members itself.
        TransformFeedbackSkinPoseBuffer& kept = MakePose({Translation(0, 0, 5)});
        GPUSkinPoseBuffer* doomedPose = device->CreateGPUSkinPoseBuffer();
        ASSERT_NE(nullptr, doomedPose);
        const Matrix4x4f bone = Translation(0, 0, 5);
        device->UpdateSkinPoseBuffer(doomedPose, &bone, 1);
        const float positions[1][3] = {{1, 2, 3}};
        const int32_t oneBone[1] = {0};
        VertexBuffer* source = MakeBuffer(positions, sizeof(positions), kGfxBufferUsageStatic);
        VertexBuffer* boneInfo = MakeBuffer(oneBone, sizeof(oneBone), kGfxBufferUsageStatic);
        VertexBuffer* destination = MakeBuffer(nullptr, 12, kGfxBufferUsageTransformFeedback);
        VertexBuffer* doomedSource = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(doomedSource, kGfxBufferUsageStatic, 0, sizeof(positions), positions, 0);
        VertexBuffer* doomedInfo = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(doomedInfo, kGfxBufferUsageStatic, 0, sizeof(oneBone), oneBone, 0);
        VertexBuffer* doomedDestination = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(doomedDestination, kGfxBufferUsageTransformFeedback, 0, 12, nullptr, 0);

        const VertexStreamSource doomedStream = {doomedSource, 12};
        // Passing false leaves the job in the queue, still referring to its four objects when one
        // of them is deleted.
        device->RunGpuSkinning(doomedStream, doomedInfo, doomedPose, doomedDestination, 1, 1, kPositionOnly, false);
        ASSERT_EQ(1u, GetGLESDevice().GetSkinningCache().GetPendingJobCount());
        VertexBuffer* doomed[] = {doomedDestination, doomedSource, doomedInfo};
        for (int i = 0; i < 3; ++i)
        {
            if (i == deleted)
                device->DeleteVertexBuffer(doomed[i]);
        }
        if (deleted == kPose)
            device->DeleteGPUSkinPoseBuffer(doomedPose);
        // The deletion itself has to take the job out of the queue; no run has happened in between
        // that could have emptied it.
        EXPECT_EQ(0u, GetGLESDevice().GetSkinningCache().GetPendingJobCount()) << "deleted object " << deleted;

        // The next run skins what is still alive.
        const VertexStreamSource stream = {source, 12};
        // Passing true would also run a stale job if one were left over, so this call shows that
        // the queue still works after the drop.
        device->RunGpuSkinning(stream, boneInfo, &kept, destination, 1, 1, kPositionOnly, true);
        ExpectFloats({1, 2, 8}, ReadBack(destination, 3));
        // The fixture does not know the doomed objects, so the survivors are released here. The
        // one already deleted is skipped, since deleting it twice would use a dead pointer.
        for (int i = 0; i < 3; ++i)
        {
            if (i != deleted)
                device->DeleteVertexBuffer(doomed[i]);
        }
        if (deleted != kPose)
            device->DeleteGPUSkinPoseBuffer(doomedPose);
    }
}

// Skinning asked of the engine's device (direct, through the threaded client
// and through the client without a thread): the pose travels as a data block,
// the job runs where the device runs, and the positions read back are the
// direct device's.
class SkinningModesTest : public GLESDeviceModesTest
{
protected:
    void TearDown() override
    {
        // These objects were made by `gfx`, which may be a client, so they have to be released
        // through it and before the base TearDown.
        for (VertexBuffer* buffer : buffers)
            gfx->DeleteVertexBuffer(buffer);
        if (pose != nullptr)
            gfx->DeleteGPUSkinPoseBuffer(pose);
        GLESDeviceModesTest::TearDown();
    }

    VertexBuffer* MakeBuffer(const void* data, size_t size, int usage)
    {
        return MakeKeptBuffer(*gfx, buffers, data, size, usage);
    }

    // The floats the GPU wrote, read on this thread with the context taken
    // from the worker (and handed back after).
    std::vector<float> ReadBack(VertexBuffer* buffer, size_t floats)
    {
        // A GL context is current on one thread at a time. The direct device's is already on this
        // thread, so only the client modes take it over and give it back.
        const bool client = Mode() != kGLESDirect;
        if (client)
            gfx->TakeContextOwnership();
        // A client's buffer stands in for the one on the real device, and ReadFloats needs the
        // latter.
        const std::vector<float> out = ReadFloats(client ? RealVertexBuffer(buffer) : buffer, floats);
        if (client)
            gfx->GiveUpContextOwnership();
        return out;
    }

    std::vector<VertexBuffer*> buffers;
    // Stays null if the test ends before creating the pose, and TearDown then skips it.
    GPUSkinPoseBuffer* pose = nullptr;
};
ORVIX_GLES_DEVICE_MODES(SkinningModesTest);

TEST_P(SkinningModesTest, SkinnedPositionsReadBackAsTheDirectDeviceWritesThem)
{
    pose = gfx->CreateGPUSkinPoseBuffer();
    ASSERT_NE(nullptr, pose);
    const Matrix4x4f bones[2] = {Translation(1, 2, 3), Translation(10, 0, 0)};
    gfx->UpdateSkinPoseBuffer(pose, bones, 2);
    const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int32_t oneBone[3] = {0, 1, 0};
    // One entry is enough, because the two-bone job skins only the first of the three source
    // vertices; its destination is 12 bytes for the same reason.
    const struct { float weights[2]; int32_t indices[2]; } twoBones = {{0.25f, 0.75f}, {0, 1}};
    VertexBuffer* source = MakeBuffer(positions, sizeof(positions), kGfxBufferUsageStatic);
    VertexBuffer* oneInfo = MakeBuffer(oneBone, sizeof(oneBone), kGfxBufferUsageStatic);
    VertexBuffer* twoInfo = MakeBuffer(&twoBones, sizeof(twoBones), kGfxBufferUsageStatic);
    VertexBuffer* byOne = MakeBuffer(nullptr, sizeof(positions), kGfxBufferUsageTransformFeedback);
    VertexBuffer* byTwo = MakeBuffer(nullptr, 12, kGfxBufferUsageTransformFeedback);
    const VertexStreamSource stream = {source, 12};
    // The first job waits for the second, which runs both.
    gfx->RunGpuSkinning(stream, oneInfo, pose, byOne, 3, 1, kPositionOnly, false);
    gfx->RunGpuSkinning(stream, twoInfo, pose, byTwo, 1, 2, kPositionOnly, true);
    ExpectFloats({1, 2, 3, 11, 0, 0, 1, 3, 3}, ReadBack(byOne, 9));
    // 0.25 x (1, 2, 3) + 0.75 x (10, 0, 0) from the origin.
    ExpectFloats({7.75f, 0.5f, 0.75f}, ReadBack(byTwo, 3));
}

TEST(SkinningText, OneBoneHasNoWeightsAndFourBonesBlendAll)
{
    const std::string one = GenerateSkinningVertexText(kPositionOnly, 1, TFMethod::kUniforms, 8).c_str();
    // Finding the text at position 0 means the source starts with it: the version line must come
    // first in the shader, and the bone capacity passed in becomes a constant. Poses of different
    // capacity therefore need different programs.
    EXPECT_EQ(0u, one.find("#version 300 es\n\nconst int max_bone_count = 8;\n"));
    // One bone means a single int attribute used directly as the matrix index, with no weight
    // input and no blending sum.
    EXPECT_NE(std::string::npos, one.find("layout(location=4) in int in_boneIndices;\n"));
    EXPECT_EQ(std::string::npos, one.find("in_boneWeights"));
    EXPECT_NE(std::string::npos, one.find(" mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"));

    const std::string four = GenerateSkinningVertexText(kPositionNormalTangent, 4, TFMethod::kTexture, 16).c_str();
    // The searches match exact text, spaces and tabs included, so a change of layout in the
    // generator fails here even if the shader still means the same.
    EXPECT_NE(std::string::npos, four.find("layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n"));
    // The fourth index goes with the fourth weight; finding this term shows that the sum reaches
    // the last bone.
    EXPECT_NE(std::string::npos, four.find("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n "));
    EXPECT_NE(std::string::npos, four.find("uniform sampler2D bones;\n"));
    // The outputs follow the channel order of the interleaved destination, position, normal,
    // tangent, with four components for the tangent.
    EXPECT_NE(std::string::npos, four.find("out vec3 out_pos;\nout vec3 out_normal;\nout vec4 out_tangent;\n\n"));
}
}
