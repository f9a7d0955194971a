// Skinning on the OpenGL ES device (transform feedback) against the CPU
// kernels' scalar reference: the same records give the same positions and
// the same directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/SceneRendering/DeviceBufferReadBack.h"

namespace gpu_skinning_tests
{
namespace
{
// Runs one random set of vertices, bone influences and bone matrices through both the scalar CPU
// skinning kernel and the device's transform feedback skinning, then compares the two outputs
// float by float. The bone matrices are uploaded once and shared by all rounds, while each
// combination of bone count and vertex layout packs its own influences and makes its own buffers.
// Both sides read the same packed influences, so a mismatch comes from the skinning itself and not
// from the packing. The fixture keeps the buffers until the test ends.
const int kBones = 6;
const int kVertices = 50;

class GpuSkinningTest : public GLESDeviceTest
{
protected:
    // Buffers and pose go before the base TearDown, while the fixture's device can still be used.
    // Left to the member destructors, the pose would outlive that call.
    void TearDown() override
    {
        for (VertexBuffer* buffer : m_Buffers)
            device->DeleteVertexBuffer(buffer);
        m_Pose.reset();
        GLESDeviceTest::TearDown();
    }

    // Records each buffer for TearDown, so a failed assertion in the middle of a round still gets
    // its buffers deleted. Null data gives a buffer of the asked size with no contents supplied,
    // as the skinning destination needs.
    VertexBuffer* MakeBuffer(const void* data, size_t size, int usage)
    {
        VertexBuffer* buffer = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(buffer, usage, 0, size, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    std::unique_ptr<TransformFeedbackSkinPoseBuffer> m_Pose;
    std::vector<VertexBuffer*> m_Buffers;
};

TEST_F(GpuSkinningTest, DeviceResultEqualsTheCPUReference)
{
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // The x scale lies between 0.5 and 1.5 while y stays 1 and z 0.75, so the matrices scale
    // unevenly and skinned directions lose their unit length.
    std::vector<Matrix4x4f> palette(kBones);
    for (Matrix4x4f& m : palette)
        m.SetTRS(Vector3f(value(random), value(random), value(random)),
                 AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 1.0f, 0.4f)), value(random) * 3.0f),
                 Vector3f(1.0f + 0.5f * value(random), 1.0f, 0.75f));
    m_Pose.reset(new TransformFeedbackSkinPoseBuffer());
    device->UpdateSkinPoseBuffer(m_Pose.get(), palette.data(), kBones);

    std::vector<BoneInfluence> skin(kVertices);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    for (BoneInfluence& influence : skin)
    {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            influence.weight[k] = weight(random);
            influence.boneIndex[k] = static_cast<int>(random() % kBones);
            sum += influence.weight[k];
        }
        // Dividing by the sum makes the four weights add up to 1.
        for (float& w : influence.weight)
            w /= sum;
    }
    // Sized for the larger layout, 10 floats per vertex. The 12-byte layout reads the first 150 of
    // these 500 floats as packed positions.
    std::vector<float> source(static_cast<size_t>(kVertices) * 10);
    for (float& f : source)
        f = value(random) * 4.0f;

    // Strides are in bytes: 12 is a position alone, 40 is position (3 floats), normal (3) and
    // tangent (4).
    const struct
    {
        int stride;
        uint32_t channels;
    } layouts[] = {{12, 1u << kShaderChannelVertex},
                   {40, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent)}};
    for (int bones : {1, 2, 4})
    {
        for (const auto& layout : layouts)
        {
            std::vector<unsigned char> influences(static_cast<size_t>(kVertices) * GetSkinInfluenceSize(bones));
            ASSERT_TRUE(BuildSkinInfluences(skin.data(), kVertices, kVertices, bones, influences.data()));
            const size_t floats = static_cast<size_t>(kVertices) * layout.stride / 4;
            std::vector<float> cpu(floats, 0.0f);
            SkinMeshInfo info = SkinMeshInfo();
            info.bonesPerVertex = bones;
            info.influences = influences.data();
            info.boneCount = kBones;
            info.inVertices = source.data();
            info.outVertices = cpu.data();
            info.inStride = info.outStride = layout.stride;
            // With the 12-byte stride these offsets lie outside the vertex, which is why both skin
            // flags below are false for it.
            info.normalOffset = 12;
            info.tangentOffset = 24;
            info.skinNormals = info.skinTangents = layout.stride == 40;
            info.vertexCount = kVertices;
            info.cachedPose = palette.data();
            SkinVerticesScalar(info);

            VertexBuffer* sourceBuffer = MakeBuffer(source.data(), floats * sizeof(float), kGfxBufferUsageStatic);
            VertexBuffer* boneInfo = MakeBuffer(influences.data(), influences.size(), kGfxBufferUsageStatic);
            VertexBuffer* destination = MakeBuffer(nullptr, floats * sizeof(float), kGfxBufferUsageTransformFeedback);
            const VertexStreamSource stream = {sourceBuffer, static_cast<uint32_t>(layout.stride)};
            device->RunGpuSkinning(stream, boneInfo, m_Pose.get(), destination, kVertices, bones, layout.channels, true);
            const std::vector<float> gpu = ReadBackFloats(destination, floats);
            // The device program renormalises normals and tangents; the CPU
            // kernels leave that to the shaders, so directions are compared
            // after normalising.
            if (layout.stride == 40)
            {
                for (size_t v = 0; v < kVertices; ++v)
                {
                    // Float offsets of normal and tangent, matching byte offsets 12 and 24. Only
                    // three components are scaled; the tangent's fourth, at float 9, is compared
                    // as the kernel left it.
                    for (size_t at : {3, 6})
                    {
                        float* d = &cpu[v * 10 + at];
                        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        for (int k = 0; k < 3; ++k)
                            d[k] /= length;
                    }
                }
            }
            // The tolerance is absolute up to magnitude 1 and relative above it: 1e-5 for a value
            // of 0.5, 8e-5 for a value of 8.
            for (size_t i = 0; i < floats; ++i)
                ASSERT_NEAR(cpu[i], gpu[i], 1e-5f * std::max(1.0f, std::fabs(cpu[i])))
                    << bones << " bones, stride " << layout.stride << ", float " << i;
        }
    }
}
}
} // namespace gpu_skinning_tests
