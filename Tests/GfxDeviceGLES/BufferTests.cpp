/*
 * Checks how the GLES backend manages its buffer objects: reuse, waiting and deletion in the data
 * buffer pool, replacement of a buffer the GPU may still read, and constant buffers kept by name
 * and size. A pooled buffer is acquired, given storage, marked when used and released; it then
 * moves from pending to free to deleted only as AdvanceFrame is called. The pool may hold other
 * buffers, so its tests compare counts with ones taken just before. The drawing tests render and
 * read pixels back between BeginFrame and EndFrame.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace buffer_tests
{
// Transform-feedback buffers: a binding the device itself does not use here.
const int kTestBinding = kDataBufferTransformFeedback;

class BufferPoolTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        pool = &GetDataBufferPoolGLES();
    }

    // A buffer with storage that the GPU is done with.
    DataBufferGLES* AcquireIdle(size_t size)
    {
        DataBufferGLES* buffer = pool->Acquire(size, kTestBinding);
        buffer->AllocateIfNeeded(size);
        // Two frames are the wait of a used buffer, so a Release after this makes it free at once,
        // not pending.
        AdvanceFrames(2);
        return buffer;
    }

    void AdvanceFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            pool->AdvanceFrame();
    }

    DataBufferPoolGLES* pool = nullptr;
};

TEST_F(BufferPoolTest, AFreeBufferIsReusedForSizesItHoldsBelowHalfItsSize)
{
    DataBufferGLES* buffer = AcquireIdle(1000);
    pool->Release(buffer);
    // 600 is more than half of 1000, so the free buffer is close enough in size to be taken.
    DataBufferGLES* again = pool->Acquire(600, kTestBinding);
    EXPECT_EQ(buffer, again);
    pool->Release(again);
    // 1000 bytes for 500: at least twice the size, so a new buffer.
    DataBufferGLES* small = pool->Acquire(500, kTestBinding);
    EXPECT_NE(buffer, small);
    // Acquire alone gives a new buffer no storage; that comes with AllocateIfNeeded.
    EXPECT_FALSE(small->HasStorage());
    // Too small for 1001 bytes.
    DataBufferGLES* large = pool->Acquire(1001, kTestBinding);
    EXPECT_NE(buffer, large);
    pool->Release(small);
    pool->Release(large);
}

TEST_F(BufferPoolTest, ABufferTheGPUMayStillReadWaitsTwoFrames)
{
    DataBufferGLES* buffer = pool->Acquire(256, kTestBinding);
    buffer->AllocateIfNeeded(256);
    // Does what a draw would do: from here on the GPU may be reading the buffer.
    buffer->MarkUsed();
    const size_t pending = pool->GetPendingCount();
    pool->Release(buffer);
    EXPECT_EQ(pending + 1, pool->GetPendingCount());
    // One frame is not enough, so the buffer must still be pending after this.
    pool->AdvanceFrame();
    EXPECT_EQ(pending + 1, pool->GetPendingCount());
    pool->AdvanceFrame();
    EXPECT_EQ(pending, pool->GetPendingCount());
    EXPECT_EQ(buffer, pool->Acquire(256, kTestBinding));
    pool->Release(buffer);
}

TEST_F(BufferPoolTest, IdleBuffersAreDeletedLargeOnesSooner)
{
    DataBufferGLES* small = AcquireIdle(100);
    DataBufferGLES* large = AcquireIdle(300000);
    pool->Release(small);
    pool->Release(large);
    // Both buffers are idle and count as free already, so the two drops below can be told apart.
    const size_t free = pool->GetFreeCount();
    // Large buffers go after about nine idle frames.
    AdvanceFrames(20);
    // 20 frames lie between the two limits, so only the large buffer is gone. 50 more make 70,
    // past the limit of the small one.
    EXPECT_EQ(free - 1, pool->GetFreeCount());
    // Small ones after about fifty-nine.
    AdvanceFrames(50);
    EXPECT_EQ(free - 2, pool->GetFreeCount());
}

typedef GLESDeviceTest DrawBufferTest;

TEST_F(DrawBufferTest, RewritingABufferTheGPUMayStillReadTakesAnotherOne)
{
    VertexBuffer* vertices = device->CreateVertexBuffer();
    const float data[12] = {};
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageDynamic, 0, sizeof(data), data, 0);
    DrawBufferGLES& buffer = static_cast<VertexBufferGLES*>(vertices)->GetDrawBuffer();
    const DataBufferGLES* first = buffer.GetDataBuffer();
    ASSERT_NE(nullptr, first);
    // Not drawn: written in place.
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageDynamic, 0, sizeof(data), data, 0);
    EXPECT_EQ(first, buffer.GetDataBuffer());
    buffer.MarkUsed();
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageDynamic, 0, sizeof(data), data, 0);
    // An earlier draw may still read the old bytes, and overwriting them in place could change
    // what it shows.
    EXPECT_NE(first, buffer.GetDataBuffer());
    device->DeleteVertexBuffer(vertices);
}

TEST_F(DrawBufferTest, WrittenVerticesAreDrawn)
{
    device->BeginFrame();
    ClearToBlack();
    // The quad's corners written through a mapped range.
    VertexBuffer* vertices = device->CreateVertexBuffer();
    // The corners span clip space from -1 to 1, so the quad covers the target and the pixel read
    // below can be anywhere.
    const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    // Null data only gives the buffer its size. The bytes come from the mapped write, which has to
    // end before the draw.
    device->UpdateVertexBuffer(vertices, kGfxBufferUsageDynamic, 0, sizeof(corners), nullptr, 0);
    void* memory = device->BeginVertexBufferWrite(vertices, 0, sizeof(corners));
    ASSERT_NE(nullptr, memory);
    memcpy(memory, corners, sizeof(corners));
    device->EndVertexBufferWrite(vertices, sizeof(corners));
    // DrawQuadInColor draws the fixture's quad, so this makes it use the vertices just written.
    quad = vertices;

    const float white[4] = {1, 1, 1, 1};
    ASSERT_TRUE(DrawQuadInColor(white));
    EXPECT_TRUE(PixelNear(ReadPixel(40, 9), {255, 255, 255, 255}));
    device->EndFrame();
}

TEST(ConstantBufferKeyTest, NoTwoNameAndSizePairsShareAKey)
{
    // A 32-bit key of name + (size << 16) would confuse these three pairs: 1 + 65536 is 65537,
    // 65536 << 16 wraps to 0, and 1 << 30 equals (1 << 14) << 16.
    EXPECT_NE(ConstantBufferSetGLES::MakeKey(1, 1), ConstantBufferSetGLES::MakeKey(65537, 0));
    EXPECT_NE(ConstantBufferSetGLES::MakeKey(0, 65536), ConstantBufferSetGLES::MakeKey(0, 0));
    EXPECT_NE(ConstantBufferSetGLES::MakeKey(1 << 30, 16), ConstantBufferSetGLES::MakeKey(0, 16 + (1 << 14)));
}

typedef GLESDeviceTest ConstantBufferTest;

TEST_F(ConstantBufferTest, OneBufferPerNameAndSize)
{
    ConstantBufferSetGLES& buffers = device->GetConstantBuffers();
    const size_t count = buffers.GetCount();
    device->RegisterConstantBuffer(7, 64);
    // The same name and size again adds nothing, so the three calls make two buffers.
    device->RegisterConstantBuffer(7, 64);
    // Equals 64 in its low 16 bits, so a size cut to 16 bits would merge this buffer with the
    // first.
    device->RegisterConstantBuffer(7, 65536 + 64);
    EXPECT_EQ(count + 2, buffers.GetCount());
    // The second argument is the binding point that the found buffer takes on. With -1, as in the
    // next call, its binding stays -1.
    const int small = buffers.Find(7, 3, 64);
    const int large = buffers.Find(7, -1, 65536 + 64);
    ASSERT_GE(small, 0);
    ASSERT_GE(large, 0);
    EXPECT_NE(small, large);
    EXPECT_EQ(3, buffers.GetBinding(small));
    EXPECT_EQ(-1, buffers.GetBinding(large));
    // Find does not create a buffer: name 8 was not registered, so the answer is -1.
    EXPECT_EQ(-1, buffers.Find(8, -1, 64));
}

TEST_F(ConstantBufferTest, SameBytesLeaveTheBufferClean)
{
    ConstantBufferSetGLES& buffers = device->GetConstantBuffers();
    device->RegisterConstantBuffer(9, 32);
    const int index = buffers.Find(9, 0, 32);
    ASSERT_GE(index, 0);
    const float values[4] = {1, 2, 3, 4};
    // 16 is the offset in bytes, so the four floats fill the second half of the 32 bytes.
    buffers.SetData(index, 16, values, sizeof(values));
    EXPECT_TRUE(buffers.IsDirty(index));
    // Clears the dirty mark; without this the check after the repeated write could not tell a
    // repeat from a change.
    buffers.Flush();
    EXPECT_FALSE(buffers.IsDirty(index));
    buffers.SetData(index, 16, values, sizeof(values));
    // SetData compares the new bytes with those it holds, so a repeat causes no further upload.
    EXPECT_FALSE(buffers.IsDirty(index));
}

TEST_F(ConstantBufferTest, AUniformBlocksValueReachesTheProgram)
{
    device->BeginFrame();
    ClearToBlack();
    CreateGpuProgramOutput output;
    GpuProgram* program = MakeProgram("!!GLES3#version 300 es\n"
                                      "#ifdef VERTEX\n"
                                      "in vec4 _glesVertex;\n"
                                      "void main() { gl_Position = _glesVertex; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "layout(std140) uniform BlockProps { vec4 _Unused; vec4 _BlockColor; };\n"
                                      "out vec4 fragColor;\n"
                                      "void main() { fragColor = _BlockColor + _Unused * 0.0; }\n"
                                      "#endif\n",
                                      output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    GpuParameterSet& params = output.GetParams();
    ASSERT_EQ(1, params.GetConstantBufferCount());
    // Two vec4 of 16 bytes, with _BlockColor at byte 16.
    EXPECT_EQ(32, params.GetConstantBuffer(0).size);
    ASSERT_EQ(2u, params.GetConstantBuffer(0).values.size());
    // Both block values, in the block's order.
    float values[8] = {0, 0, 0, 0, 0.25f, 0.75f, 0.5f, 1.0f};
    // Reflection may list the two values in either order. If the first one is not at the start of
    // the block, it is _BlockColor, so the colour has to move to the front of the value data.
    if (params.GetConstantBuffer(0).values[0].index != 0)
    {
        memcpy(values, values + 4, 16);
        memset(values + 4, 0, 16);
    }
    BindProgram(program, &params, reinterpret_cast<const uint8_t*>(values));
    DrawFullScreenQuad(output.GetBindings());
    // 0.25, 0.75 and 0.5 of 255 are 63.75, 191.25 and 127.5.
    EXPECT_TRUE(PixelNear(ReadPixel(20, 20), {64, 191, 128, 255}));
    device->EndFrame();
}
}

namespace buffer_tests
{
// The per-draw matrix inside a uniform block goes to the block's binding
// point found at reflection; a half-size world matrix leaves the corners clear.
TEST_F(ConstantBufferTest, APerDrawMatrixInsideAUniformBlockReachesTheProgram)
{
    device->BeginFrame();
    ClearToBlack();
    CreateGpuProgramOutput output;
    GpuProgram* program = MakeProgram("!!GLES3#version 300 es\n"
                                      "#ifdef VERTEX\n"
                                      "layout(std140) uniform PerDraw { mat4 glstate_matrix_mvp; };\n"
                                      "in vec4 _glesVertex;\n"
                                      "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "out vec4 fragColor;\n"
                                      "void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n"
                                      "#endif\n",
                                      output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    GpuParameterSet& params = output.GetParams();
    ASSERT_EQ(1, params.GetConstantBufferCount());
    const BuiltinMatrixBinding& mvp = params.GetBuiltinMatrixBindings().matrices[kPerDrawMatMVP];
    // The device writes the matrix to the buffer named by this index, so it must be the one the
    // block was given.
    EXPECT_EQ(params.GetConstantBuffer(0).bindIndex, mvp.bufferBindIndex);
    // A mat4 is 16 floats of 4 bytes.
    EXPECT_EQ(64, mvp.bufferSize);
    // With default view and projection matrices the product is just the world scale, so the quad
    // shrinks to the range -0.5 to 0.5, the middle half of the target on each axis.
    device->SetViewMatrix(Matrix4x4f());
    device->SetProjectionMatrix(Matrix4x4f());
    Matrix4x4f world;
    world.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    device->SetWorldMatrix(world);
    // The program's only uniform comes from device state, so these bytes merely provide a valid
    // pointer.
    const uint8_t none[4] = {};
    BindProgram(program, &params, none);
    DrawFullScreenQuad(output.GetBindings());
    // The clear corner proves that the scale arrived, since an identity matrix would cover it. The
    // filled centre rules out a matrix of zeros, which would draw nothing.
    EXPECT_TRUE(PixelNear(ReadPixel(2, 2), {0, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(kTargetSize / 2, kTargetSize / 2), {255, 0, 255, 255}));
    device->EndFrame();
}
}
