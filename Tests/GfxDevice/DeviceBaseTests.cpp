/*
 * Checks the shared device code on a device that keeps a list of its draws, together with the name
 * tables through which shaders reach device values. The fixture tests call a setter or a draw on
 * `device`, then read the outcome back from its built-in parameter values, its buffers or its
 * recorded draws. The creation and hook tests work on program-wide state instead, so the started
 * device is destroyed again and the logging hooks are removed. The property name tests share one
 * intern table, so the numbers they expect depend on which names were interned earlier in the run.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceStats.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace device_base_tests
{
// The alias gives these tests their own suite name. GoogleTest builds a new fixture object for
// every TEST_F, which is why a test can expect its draw list to start empty.
typedef RecordingDeviceTest DeviceBaseTest;

TEST(GfxDeviceCreation, RenderingInterfacesMapToRendererTypes)
{
    // Pairs of rendering API and expected renderer type. APIs 2, 3 and 4 have a renderer of their
    // own; the values on either side of them, including -1, fall back to type 4.
    const int cases[][2] = {{2, 8}, {3, 11}, {4, 16}, {0, 4}, {1, 4}, {5, 4}, {-1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], GetRendererForRenderingAPI(c[0])) << c[0];
    // Only the three real renderers make devices; none is registered in this program.
    EXPECT_EQ(nullptr, CreateConcreteDevice(4));
    // A failed start reports false and must also leave no device behind, so both results are
    // checked.
    EXPECT_FALSE(StartGraphicsDevice(7));
    EXPECT_FALSE(IsGfxDevicePresent());
}

// Has the signature a factory hook expects and ignores its argument. The device is created with
// new, and the test that uses it ends with DestroyGfxDevice rather than deleting the pointer
// itself.
GfxDevice* MakeRecordingDevice(int)
{
    return new RecordingGfxDevice();
}

// The player starts each frame's statistics through the device services:
// what the last frame drew is not counted again.
TEST(GfxDeviceCreation, EachFramesStatisticsStartFromZero)
{
    // API 3 maps to renderer type 11, and no factory for it is registered in this program, so the
    // start below depends on this override. It is declared before the device is started and
    // therefore outlives the DestroyGfxDevice call at the end of the scope.
    ScopedHookOverride<GfxDeviceFactory> factory(GetGLES30DeviceFactoryHook(), &MakeRecordingDevice);
    ASSERT_TRUE(StartGraphicsDevice(3));
    GfxDevice& device = GetGfxDevice();
    for (int frame = 0; frame < 3; ++frame)
    {
        // Has to run before the frame's draws are added. Without the reset, frame 1 would read 2
        // where 1 is expected, and the frame number in the message shows where the count first
        // carried over.
        GetGfxDeviceServices().BeginFrameStats();
        device.AddDrawCallStats(2, 4, 1);
        device.AddImmediateDrawStats();
        EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().dynamicBatches) << "frame " << frame;
        EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().calls) << "frame " << frame;
    }
    DestroyGfxDevice();
}

// Log shared by the hook tests. A hook is a bare function pointer without a context argument, so
// it can only report through a global; each test clears the log before the runs it wants to
// observe.
std::string s_HookOrder;
void RebuildHook()
{
    s_HookOrder += 'R';
}
void FlushHook()
{
    s_HookOrder += 'F';
}
// Occupies list entries without writing to the log, so running a list full of it leaves
// s_HookOrder as it was.
void FillerHook()
{
}

TEST(GfxDeviceHooks, ALostContextsTextureReloadRunsTheRebuildHooksThenTheFlushHooks)
{
    // The flush hook is registered first although it must run last. A result of "RF" therefore
    // comes from the order of the two lists and not from the order of registration.
    ASSERT_TRUE(AddGfxDeviceHook(kGfxDeviceHooksFlush, &FlushHook));
    ASSERT_TRUE(AddGfxDeviceHook(kGfxDeviceHooksRebuild, &RebuildHook));
    s_HookOrder.clear();
    // Both flags here leave out kReloadTextures, and that flag alone decides whether the hook
    // lists run.
    ReloadGfxResources(kReloadShaders | kReloadRenderTextures);
    EXPECT_EQ("", s_HookOrder) << "nothing was lost with the textures";
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    EXPECT_EQ("RF", s_HookOrder);
    // The lists outlive this test, so both hooks have to come out again. The reload that follows
    // proves the removal: a hook still registered would add its letter to "RF".
    RemoveGfxDeviceHook(kGfxDeviceHooksRebuild, &RebuildHook);
    RemoveGfxDeviceHook(kGfxDeviceHooksFlush, &FlushHook);
    ReloadGfxResources(kReloadTextures);
    EXPECT_EQ("RF", s_HookOrder);
}

TEST(GfxDeviceHooks, AFullListTakesNoMoreAndARemovedHookFreesItsEntry)
{
    int added = 0;
    // Adds the same function until the list refuses it, so repeated entries each take a place. The
    // bound of 21 ends the loop if no refusal ever comes, and the check for at most 20 then fails.
    // Accepting anything from 1 to 20 keeps the test independent of entries that were already
    // taken.
    while (added < 21 && AddGfxDeviceHook(kGfxDeviceHooksRebuild, &FillerHook))
        ++added;
    EXPECT_GE(added, 1);
    EXPECT_LE(added, 20);
    {
        CapturedConsole console;
        EXPECT_FALSE(AddGfxDeviceHook(kGfxDeviceHooksRebuild, &RebuildHook));
    }
    s_HookOrder.clear();
    // Running the full list shows that the refused RebuildHook was not stored anyway: it would
    // have logged an R.
    RunGfxDeviceHooks(kGfxDeviceHooksRebuild);
    EXPECT_EQ("", s_HookOrder);
    // Removing a filler has to make room at once. The add that follows succeeds, and the run logs
    // exactly one R, so the new entry is called once.
    RemoveGfxDeviceHook(kGfxDeviceHooksRebuild, &FillerHook);
    EXPECT_TRUE(AddGfxDeviceHook(kGfxDeviceHooksRebuild, &RebuildHook));
    RunGfxDeviceHooks(kGfxDeviceHooksRebuild);
    EXPECT_EQ("R", s_HookOrder);
    RemoveGfxDeviceHook(kGfxDeviceHooksRebuild, &RebuildHook);
    // The value 2 selects no hook list, so the add must return false instead of storing the
    // pointer.
    EXPECT_FALSE(AddGfxDeviceHook(GfxDeviceHookList(2), &RebuildHook));
}

TEST_F(DeviceBaseTest, LODFadeKeepsTheFadeAndItsSixteenthSteps)
{
    // The second number is the fade rounded down to a sixteenth and capped at 15/16. For 0.99,
    // 0.99 * 16 = 15.84 gives 15, so 0.9375; 0.03 * 16 = 0.48 gives 0. A full fade of 1.0 would
    // give 16/16 and is held at 15/16. Sixteenths are exact in binary floating point, so comparing
    // for equality works.
    const float cases[][2] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.03f, 0.0f}, {0.99f, 0.9375f}};
    for (const auto& c : cases)
    {
        device.SetLODFade(c[0]);
        const Vector4f& value = device.GetBuiltinParamValues().GetVector(kShaderVecLODFade);
        EXPECT_EQ(Vector4f(c[0], c[1], 0.0f, 0.0f), value) << c[0];
    }
}

TEST_F(DeviceBaseTest, InvertingTheProjectionTwiceFlipsOnceAndBackRestoresIt)
{
    // A reference to the device's own matrix, so the later checks see what SetInvertProjection
    // does to it. The copy taken below is what they compare against.
    Matrix4x4f& projection = device.GetBuiltinParamValues().matrices[kShaderMatProj];
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // A plain perspective matrix has zero here, and a negated zero still compares equal to zero. A
    // non-zero value makes the sign change of this element visible.
    projection[13] = 0.25f;
    const Matrix4x4f original = projection;
    device.SetInvertProjection(true);
    // The repeated call must change nothing. If the flip were applied per call, the second would
    // cancel the first and both negated elements would be back at their original sign.
    device.SetInvertProjection(true);
    EXPECT_EQ(-original[5], projection[5]);
    EXPECT_EQ(-original[13], projection[13]);
    EXPECT_EQ(-1.0f, device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x);
    device.SetInvertProjection(false);
    // Compares all 16 floats bit by bit, which is stricter than comparing values: a zero that came
    // back as negative zero would fail here.
    EXPECT_EQ(0, memcmp(original.GetPtr(), projection.GetPtr(), 64));
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x);
}

TEST_F(DeviceBaseTest, DeviceProjectionConvertsDepthOnlyOutsideTheOpenGLRange)
{
    Matrix4x4f matrix;
    // Gives every element a different value, so an element taken from the wrong row or column
    // shows up. Elements are stored by column: the second row is 1, 5, 9, 13 and the third is 2,
    // 6, 10, 14.
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    Matrix4x4f unchanged = matrix;
    // The two conversions in this test differ only in the second argument. With it true the matrix
    // keeps every bit, even though the third argument is true in both calls.
    device.CalculateDeviceProjection(unchanged, true, true);
    EXPECT_EQ(0, memcmp(unchanged.GetPtr(), matrix.GetPtr(), 64));

    Matrix4x4f converted = matrix;
    device.CalculateDeviceProjection(converted, false, true);
    // Second row negated, third row half of itself plus half of the fourth.
    EXPECT_EQ(-2.0f, converted[1]);
    EXPECT_EQ(-14.0f, converted[13]);
    // Halving row three and adding half of row four moves depth from the range -w to w into 0 to
    // w. Here element 2 becomes 0.5 * 3 + 0.5 * 4 = 3.5, and element 14 becomes 15.5.
    EXPECT_EQ(0.5f * 3.0f + 0.5f * 4.0f, converted[2]);
    EXPECT_EQ(0.5f * 15.0f + 0.5f * 16.0f, converted[14]);
    EXPECT_EQ(1.0f, converted[0]);
}

TEST_F(DeviceBaseTest, MirroredTransformTypeSetsTheMirroredWinding)
{
    Matrix4x4f matrix;
    // Type 4 turns the mirrored winding on and type 2 turns it off. The matrix is the same in both
    // calls, so the type alone decides, and the second call shows that the flag does not stick.
    device.SetWorldMatrixAndWinding(matrix, 4);
    EXPECT_TRUE(device.GetMirroredWinding());
    device.SetWorldMatrixAndWinding(matrix, 2);
    EXPECT_FALSE(device.GetMirroredWinding());
}

TEST_F(DeviceBaseTest, EqualDescriptionsGiveTheSameStateObject)
{
    // State objects are shared by description: an equal description returns the existing pointer,
    // and changing the single field alphaTest is enough to get another object. A caller can
    // therefore compare states by pointer.
    GfxBlendState blend = MakeDefaultBlendState();
    DeviceBlendState* first = device.CreateBlendState(blend);
    EXPECT_EQ(first, device.CreateBlendState(blend));
    blend.alphaTest = kFuncGreater;
    EXPECT_NE(first, device.CreateBlendState(blend));
}

TEST_F(DeviceBaseTest, CustomIndexBufferGrowsByPowersOfTwo)
{
    ChannelLayout layout;
    // The zeroed layout describes no channels. That is enough here, because the checks look at the
    // index buffer and the recorded ranges.
    memset(&layout, 0, sizeof(layout));
    VertexInputBindings bindings;
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    const uint16_t three[3] = {0, 1, 2};
    device.DrawCustomIndexed(three, 3, 0, nullptr, 0, 0, 3, declaration, bindings);
    // Three 16-bit indices take 6 bytes, which rounds up to 8. The 1000 indices drawn next take
    // 2000 bytes, which rounds up to 2048.
    EXPECT_EQ(8u, device.GetCustomIndexBuffer(1)->GetBufferSize());
    std::vector<uint16_t> many(1000, 0);
    device.DrawCustomIndexed(many.data(), 1000, 0, nullptr, 0, 0, 3, declaration, bindings);
    EXPECT_EQ(2048u, device.GetCustomIndexBuffer(1)->GetBufferSize());
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(kPrimitiveTriangles, device.GetDraws()[1].ranges[0].topology);
    // The draw still covers the 1000 indices asked for; the rounding affects the buffer size
    // alone.
    EXPECT_EQ(1000u, device.GetDraws()[1].ranges[0].indexCount);
}

TEST_F(DeviceBaseTest, DefaultColorStreamIsOpaqueWhiteAndReusedForFewerVertices)
{
    const VertexStreamSource stream = device.GetDefaultColorStream(100);
    ASSERT_NE(nullptr, stream.buffer);
    EXPECT_EQ(4u, stream.stride);
    // 100 vertices round up to 128, at 4 bytes of colour each.
    EXPECT_EQ(128u * 4, stream.buffer->GetBufferSize());
    uint32_t* colors = static_cast<uint32_t*>(device.BeginVertexBufferWrite(stream.buffer, 0, 0));
    ASSERT_NE(nullptr, colors);
    // Vertex 127 lies beyond the 100 requested. The white fill has to cover the rounded-up size,
    // since a later request for up to 128 vertices can be served from the same buffer without
    // another fill.
    EXPECT_EQ(0xFFFFFFFFu, colors[127]);
    EXPECT_EQ(stream.buffer, device.GetDefaultColorStream(50).buffer);
    EXPECT_EQ(128u * 4, stream.buffer->GetBufferSize());
}

TEST_F(DeviceBaseTest, VertexLightsAreWrittenInViewSpace)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    // Set before the lights, because SetLight computes the stored position with the view matrix.
    device.SetViewMatrix(view);
    GfxVertexLight light;
    // Zeroes the spot angle too, so the point light below gets the values for a light without a
    // cone.
    memset(&light, 0, sizeof(light));
    light.position[0] = 1.0f;
    light.color[0] = 0.5f;
    light.range = 3.0f;
    light.quadAtten = 2.0f;
    light.type = kLightPoint;
    device.SetLight(1, light);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The view moves the point (1, 0, 0) to (1, 0, -10), and w is 1 for a light with a position.
    EXPECT_EQ(Vector4f(1.0f, 0.0f, -10.0f, 1.0f), values.GetVector(kShaderVecLightPosition0 + 1));
    // Without a cone x and y are -1 and 1. Then come the quadratic attenuation, 2, and the squared
    // range, 3 * 3 = 9.
    EXPECT_EQ(Vector4f(-1.0f, 1.0f, 2.0f, 9.0f), values.GetVector(kShaderVecLightAtten0 + 1));
    EXPECT_EQ(0.5f, values.GetVector(kShaderVecLightColor0 + 1).x);

    light.type = kLightDirectional;
    light.spotAngle = 90.0f;
    light.spotDirection[2] = 1.0f;
    device.SetLight(2, light);
    // A directional light stores its negated direction with w = 0. The input is still position[0]
    // = 1 from above, so x becomes -1, and the view's translation by -10 does not enter.
    EXPECT_EQ(Vector4f(-1.0f, -0.0f, -0.0f, 0.0f), values.GetVector(kShaderVecLightPosition0 + 2));
    // Cosines of the half and the quarter of the 90 degree angle, about 0.7071 and 0.9239. The
    // stored scale is 1 / (0.9239 - 0.7071), about 4.61. Dividing by such a small difference
    // magnifies rounding errors, hence the wider tolerance on that check.
    const float c1 = std::cos(3.14159265f / 4.0f), c2 = std::cos(3.14159265f / 8.0f);
    EXPECT_NEAR(c1, values.GetVector(kShaderVecLightAtten0 + 2).x, 1e-5f);
    EXPECT_NEAR(1.0f / (c2 - c1), values.GetVector(kShaderVecLightAtten0 + 2).y, 1e-3f);
    // Lights not set keep the initial position (1, 0, 0, 0).
    EXPECT_EQ(Vector4f(1.0f, 0.0f, 0.0f, 0.0f), values.GetVector(kShaderVecLightPosition0 + 5));
}

TEST_F(DeviceBaseTest, RecordingOperationsAreRefusedOnADeviceThatDoesNotRecord)
{
    CapturedConsole console;
    // Both calls in this test pass null pointers, so the device has to print its message and
    // return before it reads any of them.
    device.RecordColor(RecordedVectorProperty(0), nullptr, nullptr);
    EXPECT_TRUE(console.Contains("GfxDevice does not support recording"));
    GpuProgram* programs[kShaderTypeCount] = {};
    device.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_TRUE(console.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}

TEST_F(DeviceBaseTest, SmallDefaultsOfTheBase)
{
    // The base answers with a tile of one by one, whatever texture size is requested.
    const SparseTextureTileSize tile = device.CreateSparseTexture(TextureID(1), 256, 256, 4, 1, 0);
    EXPECT_EQ(1, tile.width);
    EXPECT_EQ(1, tile.height);
    EXPECT_EQ(2, device.GetDefaultHDRRTFormat());
    const TextureID first = device.CreateTextureID();
    // Texture IDs are handed out in sequence, so two requests in a row differ by one.
    EXPECT_EQ(first.m_ID + 1, device.CreateTextureID().m_ID);
    device.RegisterNativeTexture(first, 1234);
    EXPECT_EQ(1234, device.GetTextureHandle(first));
    device.UnregisterNativeTexture(first);
    // A handle of 0 means that no native texture is registered under the ID.
    EXPECT_EQ(0, device.GetTextureHandle(first));
}

TEST(GfxDeviceStats, ScreenMemoryFollowsTheScreenParameters)
{
    GfxDeviceStats stats;
    EXPECT_EQ(49152, stats.GetScreenBytes());
    stats.SetScreenParams(100, 100, 4, 4, 4, 4);
    // Per pixel, one 4-byte size counts once and the other two count once per sample: 100 * 100 *
    // (4 + 4 * (4 + 4)) = 360000.
    EXPECT_EQ(360000, stats.GetScreenBytes());
    // Negative arguments keep the stored values; samples 0 count as one.
    stats.SetScreenParams(10, 10, -1, -1, -1, 0);
    EXPECT_EQ(10 * 10 * (4 + 1 * (4 + 4)), stats.GetScreenBytes());
}

TEST(GfxDeviceStats, RestoringGivesBackTheSavedCounters)
{
    GfxDeviceStats current;
    GfxDeviceStats saved;
    current.AddDrawRange(12, 36, true);
    // The same copy serves for saving and for restoring; only the direction changes. The additions
    // after this line have to vanish again, so calls reads 1 and not 2, and the batch counters
    // return to zero along with the draw counters.
    saved.CopyCountersFrom(current);
    current.AddDrawRange(4, 8, true);
    current.AddBatchStats(1, 2, 3);
    current.CopyCountersFrom(saved);
    EXPECT_EQ(1, current.GetDrawStats().calls);
    EXPECT_EQ(12, current.GetDrawStats().triangles);
    EXPECT_EQ(0, current.GetDrawStats().staticBatches);
}

TEST(BuiltinShaderParams, NamesAndAliasesLookUpTheirIndices)
{
    struct NameCase
    {
        const char* name;
        bool (*lookup)(const char*, int&);
        int index;
    };
    // Each table numbers its slots from zero, so a row needs the lookup function of its own table:
    // index 0 is a light colour among the vectors and glstate_matrix_mvp among the per-draw
    // matrices. Several spellings can lead into one table, as the orvix_, glstate_ and _gles names
    // do for vectors.
    const NameCase cases[] = {
        {"orvix_LightColor0", LookupBuiltinVector, 0},   {"glstate_light2_position", LookupBuiltinVector, 10},
        {"_glesLightColor7", LookupBuiltinVector, 179},  {"orvix_SpecCube1_ProbePosition", LookupBuiltinVector, 154},
        {"_LightMatrix0", LookupBuiltinMatrix, 13},     {"orvix_World2Shadow0", LookupBuiltinMatrix, 5},
        {"orvix_World2Shadow3", LookupBuiltinMatrix, 8}, {"_PlanarReflectionTex2", LookupBuiltinTexture, 23},
        {"_glesNormalMatrix", LookupPerDrawMatrix, 6},   {"glstate_matrix_mvp", LookupPerDrawMatrix, 0}};
    for (const NameCase& c : cases)
    {
        int index = -1;
        EXPECT_TRUE(c.lookup(c.name, index)) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }
    // Starts at 5 to show that a failed lookup overwrites the index with -1. The name differs from
    // a known one in case alone, so the lookup is case-sensitive.
    int index = 5;
    EXPECT_FALSE(LookupBuiltinVector("orvix_lightcolor0", index));
    EXPECT_EQ(-1, index);
}

// The render loops write these slots by constant; each must be its name's.
TEST(BuiltinShaderParams, TheNamedIndexesTheLoopsWriteAreTheirNamesIndexes)
{
    struct NamedCase
    {
        int constant;
        const char* name;
        bool (*lookup)(const char*, int&);
    };
    // A constant that drifts from its name's index would make a loop write a slot that the shader
    // does not read under that name. The row with kShaderVecLightColor0 + 3 also checks that the
    // light colours are consecutive.
    const NamedCase cases[] = {
        {kShaderVecWorldSpaceLightPos0, "_WorldSpaceLightPos0", LookupBuiltinVector},
        {kShaderVecLightColor0Main, "_LightColor0", LookupBuiltinVector},
        {kShaderVecLightColor0 + 3, "orvix_LightColor3", LookupBuiltinVector},
        {kShaderVecLightPositionRange, "_LightPositionRange", LookupBuiltinVector},
        {kShaderVecLightShadowData, "_LightShadowData", LookupBuiltinVector},
        {kShaderVecLightmapST, "orvix_LightmapST", LookupBuiltinVector},
        {kShaderVecDynamicLightmapST, "orvix_DynamicLightmapST", LookupBuiltinVector},
        {kShaderVecSHAr, "orvix_SHAr", LookupBuiltinVector},
        {kShaderVecSHAg, "orvix_SHAg", LookupBuiltinVector},
        {kShaderVecSHAb, "orvix_SHAb", LookupBuiltinVector},
        {kShaderVecSHBr, "orvix_SHBr", LookupBuiltinVector},
        {kShaderVecSHBg, "orvix_SHBg", LookupBuiltinVector},
        {kShaderVecSHBb, "orvix_SHBb", LookupBuiltinVector},
        {kShaderVecSHC, "orvix_SHC", LookupBuiltinVector},
        {kShaderVec4LightPosX0, "orvix_4LightPosX0", LookupBuiltinVector},
        {kShaderVec4LightPosY0, "orvix_4LightPosY0", LookupBuiltinVector},
        {kShaderVec4LightPosZ0, "orvix_4LightPosZ0", LookupBuiltinVector},
        {kShaderVec4LightAtten0, "orvix_4LightAtten0", LookupBuiltinVector},
        {kShaderVecDynamicLightmapHDR, "orvix_DynamicLightmap_HDR", LookupBuiltinVector},
        {kShaderVecSpecCube0HDR, "orvix_SpecCube0_HDR", LookupBuiltinVector},
        {kShaderVecSpecCube0BoxMax, "orvix_SpecCube0_BoxMax", LookupBuiltinVector},
        {kShaderVecSpecCube0BoxMin, "orvix_SpecCube0_BoxMin", LookupBuiltinVector},
        {kShaderVecSpecCube0ProbePosition, "orvix_SpecCube0_ProbePosition", LookupBuiltinVector},
        {kShaderVecSpecCube1HDR, "orvix_SpecCube1_HDR", LookupBuiltinVector},
        {kShaderVecSpecCube1BoxMax, "orvix_SpecCube1_BoxMax", LookupBuiltinVector},
        {kShaderVecSpecCube1BoxMin, "orvix_SpecCube1_BoxMin", LookupBuiltinVector},
        {kShaderVecSpecCube1ProbePosition, "orvix_SpecCube1_ProbePosition", LookupBuiltinVector},
        {kShaderMatLightMatrix0, "_LightMatrix0", LookupBuiltinMatrix},
        {kShaderTexLightmap, "orvix_Lightmap", LookupBuiltinTexture},
        {kShaderTexLightmapInd, "orvix_LightmapInd", LookupBuiltinTexture},
        {kShaderTexDynamicLightmap, "orvix_DynamicLightmap", LookupBuiltinTexture},
        {kShaderTexDynamicDirectionality, "orvix_DynamicDirectionality", LookupBuiltinTexture},
        {kShaderTexDynamicNormal, "orvix_DynamicNormal", LookupBuiltinTexture},
        {kShaderTexSpecCube0, "orvix_SpecCube0", LookupBuiltinTexture},
        {kShaderTexSpecCube1, "orvix_SpecCube1", LookupBuiltinTexture}};
    for (const NamedCase& c : cases)
    {
        int index = -1;
        EXPECT_TRUE(c.lookup(c.name, index)) << c.name;
        EXPECT_EQ(c.constant, index) << c.name;
    }
    // Interning a name consults the built-in tables as well, so it counts as a lookup. The check
    // asks for growth by at least two and leaves room for more.
    const uint64_t before = GetBuiltinNameLookupCount();
    int index = -1;
    LookupBuiltinVector("orvix_SHC", index);
    FastPropertyName::Intern("_LightTexture0");
    EXPECT_LT(before + 1, GetBuiltinNameLookupCount()) << "both lookups are counted";
}

TEST(ShaderPropertyNames, OrdinaryNamesAreConsecutiveAndBuiltinsAreTagged)
{
    const int color = FastPropertyName::Intern("_TestColorA");
    EXPECT_EQ(color, FastPropertyName::Intern("_TestColorA"));
    // Interning _TestColorA again took no new number. This holds as long as neither name was
    // interned earlier in the run, because the table is shared by the whole program.
    EXPECT_EQ(color + 1, FastPropertyName::Intern("_TestColorB"));
    EXPECT_STREQ("_TestColorB", FastPropertyName::NameOf(color + 1));
    EXPECT_FALSE(FastPropertyName::IsBuiltin(color));
    EXPECT_EQ(-1, FastPropertyName::Intern(""));
    // As a 32-bit pattern, -1 has both top bits set, just like a built-in texture name, so
    // IsBuiltin has to treat it separately.
    EXPECT_FALSE(FastPropertyName::IsBuiltin(-1));
    EXPECT_STREQ("<noninit>", FastPropertyName::NameOf(-1));
    // The top two bits are clear, so this looks like an ordinary name, but the number was never
    // handed out. NameOf returns the placeholder for it too.
    EXPECT_STREQ("<noninit>", FastPropertyName::NameOf(0x3FFFFFF0));
}

TEST(ShaderPropertyNames, BuiltinsCarryTheirTableInTheTopBitsAndReadBackTheirPrimaryName)
{
    struct NameCase
    {
        const char* name;
        uint32_t value;
        const char* readBack;
    };
    // The top two bits select the table: 01 for vectors, 10 for matrices, 11 for textures. The
    // rest is the index, so 0x400000B3 is vector 179 and 0xC0000017 is texture 23. Reading back
    // gives one primary name per slot, so an alias such as glstate_light1_position does not return
    // as it was written.
    const NameCase cases[] = {
        {"glstate_light1_position", 0x40000009u, "orvix_LightPosition1"},
        {"_glesLightColor7", 0x400000B3u, "_glesLightColor7"},
        {"orvix_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"orvix_CameraInvProjection", 0x8000000Fu, "orvix_CameraInvProjection"},
        {"white", 0xC0000000u, "white"},
        {"_PlanarReflectionTex2", 0xC0000017u, "_PlanarReflectionTex2"}};
    for (const NameCase& c : cases)
    {
        const int name = FastPropertyName::Intern(c.name);
        // Compared as unsigned because matrix and texture names have the sign bit set and are
        // negative as int. Vector names stay positive, so the sign alone cannot tell whether a
        // name is built in.
        EXPECT_EQ(c.value, static_cast<uint32_t>(name)) << c.name;
        EXPECT_TRUE(FastPropertyName::IsBuiltin(name)) << c.name;
        EXPECT_STREQ(c.readBack, FastPropertyName::NameOf(name)) << c.name;
    }
    // Case matters, and the per-draw matrices are ordinary names the device
    // recognises when it reflects a program.
    const int notBuiltin[] = {FastPropertyName::Intern("White"), FastPropertyName::Intern("glstate_matrix_mvp")};
    for (int name : notBuiltin)
    {
        EXPECT_FALSE(FastPropertyName::IsBuiltin(name));
        EXPECT_GE(name, 0);
    }
    EXPECT_STREQ("glstate_matrix_mvp", FastPropertyName::NameOf(notBuiltin[1]));
}

TEST(ShaderPropertyNames, TheNameHashFindsInternedNamesOnly)
{
    // CRC-32 of "_MainTex" is 0x6D6A83C9; its low 28 bits are the hash.
    EXPECT_EQ(0x0D6A83C9, FastPropertyName::NameHash("_MainTex"));
    const int mainTex = FastPropertyName::Intern("_MainTex");
    // The lookup returns the same number as Intern, and for "white" below that includes the table
    // bits.
    EXPECT_EQ(mainTex, FastPropertyName::FindByHash(FastPropertyName::NameHash("_MainTex")));
    const int white = FastPropertyName::Intern("white");
    EXPECT_EQ(white, FastPropertyName::FindByHash(FastPropertyName::NameHash("white")));
    // Computing a hash does not intern the name. The check depends on this name not being interned
    // anywhere else in the program.
    EXPECT_EQ(-1, FastPropertyName::FindByHash(FastPropertyName::NameHash("_NeverInternedForHash")));
}

TEST(ShaderChannels, NamesAreMatchedCaseInsensitively)
{
    EXPECT_EQ(kShaderChannelTexCoord2, ShaderChannelFromName("TexCoord2"));
    EXPECT_EQ(kShaderChannelTangent, ShaderChannelFromName("tangent"));
    // A name outside the known channels gives kShaderChannelNone, and so does a null pointer.
    EXPECT_EQ(kShaderChannelNone, ShaderChannelFromName("TexCoord4"));
    EXPECT_EQ(kShaderChannelNone, ShaderChannelFromName(nullptr));
}
}
