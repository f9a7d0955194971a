/*
 * Exercises draws made with no program bound, for which the Metal device asks a source function
 * for a vertex and a fragment program keyed by its state. The device tests replace that function
 * through SetFixedFunctionSource before their first draw, then judge the outcome by console text,
 * the skipped-draw count, the constant ring and the committed frame's log lines. The key test
 * needs no device: it turns a state and its vertex bindings into a key and checks the fields. The
 * last test checks how texture combiners fill the stages of the same kind of state.
 */
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
// Small stand-ins for the generator's output: a vertex and a fragment
// function of the generated names, or a source that does not compile.
std::string GoodSource(const FixedFunctionKey&, bool vertex, std::string*)
{
    // Neither the key nor the error string is used, so every key yields the same text and both
    // stages succeed.
    return vertex ? "#include <metal_stdlib>\nusing namespace metal;\n"
                    "struct ffpMtlVProgUniform { float4x4 mvp; };\n"
                    "vertex float4 ffpMtlVProgMain(constant ffpMtlVProgUniform& mtl_u [[buffer(0)]]) { return float4(0); }\n"
                  : "#include <metal_stdlib>\nusing namespace metal;\n"
                    "fragment float4 ffpMtlFShaderMain() { return float4(1); }\n";
}

std::string BrokenFragmentSource(const FixedFunctionKey& key, bool vertex, std::string* error)
{
    // The vertex half stays good, so just the fragment stage fails: its text lacks the closing
    // brace.
    return vertex ? GoodSource(key, vertex, error) : "fragment float4 ffpMtlFShaderMain() {\n";
}

// A generator that can make no program at all.
std::string RefusingSource(const FixedFunctionKey&, bool, std::string* error)
{
    // The empty return value is the refusal. The text stored here is what follows "not made: " in
    // the device's report.
    if (error != nullptr)
        *error = "fixed-function programs are not supported";
    return std::string();
}

TEST_F(MetalDeviceTest, TheLinkedGeneratorsProgramsCompileAndDraw)
{
    // No program is bound and no source function is set, so this draw uses the generator the
    // device starts with.
    device->StartFrameRendering(color, depth, 1);
    Mesh mesh = MakeMesh();
    CapturedConsole console;
    Draw(mesh);
    EXPECT_EQ(device->GetSkippedDrawCount(), 0) << console.Text();
    // The reports that the refusing generator causes hold this text, so a count of zero rules them
    // out here.
    EXPECT_EQ(console.Count("fixed-function"), 0) << console.Text();
    EXPECT_EQ(CountLines(CommitFrame(), "renderEncoder.draw"), 1);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, WhenTheGeneratorRefusesFixedFunctionDrawsAreSkippedAndReportedOncePerKey)
{
    device->SetFixedFunctionSource(&RefusingSource);
    device->StartFrameRendering(color, depth, 1);
    Mesh mesh = MakeMesh();
    CapturedConsole console;
    Draw(mesh);
    Draw(mesh);
    // Two draws with one key give one report for each stage, while the skip count below still
    // rises with every draw.
    EXPECT_EQ(console.Count("fixed-function vertex program not made: fixed-function programs are not supported"), 1)
        << console.Text();
    EXPECT_EQ(console.Count("fixed-function fragment program not made"), 1);
    EXPECT_EQ(device->GetSkippedDrawCount(), 2);
    // Another fragment key (alpha test) reports its fragment program only.
    GfxBlendState blend = MakeDefaultBlendState();
    blend.alphaTest = kFuncGreater;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    Draw(mesh);
    EXPECT_EQ(console.Count("fixed-function vertex program not made"), 1);
    EXPECT_EQ(console.Count("fixed-function fragment program not made"), 2);
    // None of the three draws may reach the encoder, as a draw without both programs has no
    // pipeline.
    EXPECT_EQ(CountLines(CommitFrame(), "renderEncoder.draw"), 0);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, GeneratedProgramsAreMadeOncePerKeyAndReadTheirBuiltIns)
{
    // The colour and the alpha reference are set before the draw, with values that differ from
    // each other, so that a value read back from the wrong place shows: 0.5 is the colour's green,
    // 0.3 the reference.
    device->SetFixedFunctionSource(&GoodSource);
    device->StartFrameRendering(color, depth, 1);
    const float ffColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->SetColor(ffColor);
    GfxBlendState blend = MakeDefaultBlendState();
    blend.alphaTest = kFuncGreater;
    device->SetBlendState(device->CreateBlendState(blend), 0.3f);
    Mesh mesh = MakeMesh();
    Draw(mesh);
    ASSERT_EQ(device->GetSkippedDrawCount(), 0);
    // Both blocks are read before the second draw, since a draw moves the ring on to a new copy.
    const uint8_t* vertexBlock = device->GetConstantRing().StageData(kShaderVertex);
    const uint8_t* fragmentBlock = device->GetConstantRing().StageData(kShaderFragment);
    // The block was copied forward after the draw: the next draw starts with its values.
    float value[4];
    // 192 bytes plus seven 16-byte vectors, 192 + 112, puts the colour at byte 304 of the vertex
    // block.
    std::memcpy(value, vertexBlock + 192 + 7 * 16, 16); // ff_color
    EXPECT_EQ(value[1], 0.5f);
    // The reference is the last component of the vector at byte 64, hence value[3].
    std::memcpy(value, fragmentBlock + 64, 16); // alphaTestReference
    EXPECT_FLOAT_EQ(value[3], 0.3f);
    // 912 + 80 is 992, and the next multiple of 64 is 1024.
    EXPECT_EQ(device->GetConstantRing().GetBlockSize(), 1024u) << "912 + 80, 64-byte aligned";
    // Taken before the second draw: the same count afterwards shows that no source was compiled
    // again.
    const int libraries = metal->counters().libraries.load();
    // With the state invalidated and null programs set for every stage, the second draw has to
    // find its pair by key and cannot lean on what was bound before.
    device->InvalidateState();
    GpuProgram* none[kShaderTypeCount] = {};
    const GpuParameterSet* noParams[kShaderTypeCount] = {};
    const uint8_t* noValues[kShaderTypeCount] = {};
    device->SetShadersThreadable(none, noParams, noValues);
    Draw(mesh);
    EXPECT_EQ(metal->counters().libraries.load(), libraries) << "the pair is cached by key";
    EXPECT_EQ(device->GetFixedFunctionCache().GetVertexProgramCount(), 1u);
    EXPECT_EQ(CountLines(CommitFrame(), "renderEncoder.drawPrimitives"), 2);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST_F(MetalDeviceTest, AGeneratedProgramThatFailsToCompileIsReportedOnceAndDrawsAreSkipped)
{
    device->SetFixedFunctionSource(&BrokenFragmentSource);
    device->StartFrameRendering(color, depth, 1);
    Mesh mesh = MakeMesh();
    CapturedConsole console;
    Draw(mesh);
    Draw(mesh);
    // One error text for two draws: the failed result has to be kept, or the second draw would
    // compile and report again. Both draws still count as skipped.
    EXPECT_EQ(console.Count("Compilation failed"), 1) << console.Text();
    EXPECT_EQ(device->GetSkippedDrawCount(), 2);
    device->DeleteVertexBuffer(mesh.buffer);
}

TEST(MetalFixedFunctionKey, TheKeyTakesTheMetalValuesOfTheState)
{
    // The lambdas capture nothing, so they convert to plain function pointers. The first alters a
    // default state and its bindings, the second checks the key built from them.
    struct Case
    {
        const char* what;
        void (*set)(FixedFunctionStateMetal&, VertexInputBindings&);
        void (*check)(const FixedFunctionKey&);
    };
    const Case cases[] = {
        {"lighting off drops the lights",
         [](FixedFunctionStateMetal& s, VertexInputBindings&) { s.lightCount = 3; },
         [](const FixedFunctionKey& k) { EXPECT_EQ(k.lightCount, 0); EXPECT_EQ(k.flags & kFFLighting, 0); }},
        {"directional lights only",
         [](FixedFunctionStateMetal& s, VertexInputBindings&) {
             s.lighting = true;
             s.lightCount = 2;
             s.lightTypes[0] = s.lightTypes[1] = kLightDirectional;
             s.colorMaterial = 1;
         },
         [](const FixedFunctionKey& k) {
             EXPECT_EQ(k.lightCount, 2);
             // Four bits for each light: two lights of the same type give two equal hex digits.
             EXPECT_EQ(k.lightTypes, 0x11u);
             EXPECT_NE(k.flags & kFFAllLightsDirectional, 0);
             EXPECT_NE(k.flags & kFFColorDrivesEmission, 0);
         }},
        {"no vertex colour, normals bound",
         [](FixedFunctionStateMetal&, VertexInputBindings& b) { b.Bind(kShaderChannelNormal, kVertexInputNormal); },
         [](const FixedFunctionKey& k) {
             // No vertex colour is set here, so the key asks for the constant colour. The last
             // case sets vertexColor and expects the same flag to be gone.
             EXPECT_NE(k.flags & kFFUseConstantColor, 0);
             EXPECT_NE(k.flags & kFFNormalFeedsClassicInput, 0);
         }},
        {"alpha test always and fog -1 count as off; cube stage bit",
         [](FixedFunctionStateMetal& s, VertexInputBindings&) {
             s.alphaTest = kFuncAlways;
             s.fogMode = -1;
             // The key holds four stages at most, so 6 is cut to 4.
             s.stageCount = 6;
             s.stages[1].dimension = kTexDimCUBE;
             s.vertexColor = true;
         },
         [](const FixedFunctionKey& k) {
             // Two ways of saying "off" have to give the same key as a plain 0, or equal programs
             // would be made twice.
             EXPECT_EQ(k.alphaTest, 0);
             EXPECT_EQ(k.fogMode, 0);
             EXPECT_EQ(k.stageCount, 4);
             // One bit for each stage: a cube texture on stage 1 gives 1 << 1 = 2.
             EXPECT_EQ(k.cubeStages, 2);
             EXPECT_EQ(k.flags & kFFUseConstantColor, 0);
         }},
    };
    for (const Case& c : cases)
    {
        // A failure inside a check gives the lambda's line; the trace adds which case was running.
        SCOPED_TRACE(c.what);
        // A fresh state and fresh bindings for each case, so nothing that one case sets reaches
        // the next.
        FixedFunctionStateMetal state;
        VertexInputBindings bindings;
        c.set(state, bindings);
        c.check(BuildFixedFunctionKeyMetal(state, bindings));
    }
}

// A pass's stages take their texture, tiling and constant colour from the
// sheet: the tiling is the property's scale times the texture's UV scale.
TEST_F(MetalDeviceTest, TextureCombinersResolveTheirStagesFromTheSheet)
{
    ScopedServiceOverride<ShaderServices> services(GetShaderServicesSlot(), GetShaderModuleServices());
    const int texture = FastPropertyName::Intern("_MainTex");
    const int tint = FastPropertyName::Intern("_Tint");
    const uint8_t red[4] = {255, 0, 0, 255};
    device->UploadTexture2D(TextureID(4), kTexDim2D, red, sizeof(red), 1, 1, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    Glintor::PropertySheet sheet;
    sheet.SetTextureByID(texture, TextureID(4), 1, 1, Vector2f(1.0f, 1.0f), Vector2f(0.5f, 1.0f));
    sheet.SetTextureScale(texture, Vector2f(2.0f, 3.0f));
    sheet.SetTextureOffset(texture, Vector2f(0.25f, 0.5f));
    sheet.SetVector(tint, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    TextureCombinerDesc descs[2] = {};
    descs[0].colorCombiner = 0x01010000;
    descs[0].textureName = texture;
    descs[0].constantColor = RecordedVectorProperty(tint);
    // The second stage names no texture and gives its colour as literal components, which have to
    // come out unchanged.
    descs[1].constantColor = RecordedVector{{{0.5f, -1}, {0.0f, -1}, {0.0f, -1}, {1.0f, -1}}, -1};
    TextureCombiners* combiners = device->CreateTextureCombiners(2, descs, nullptr, 0);
    ASSERT_NE(combiners, nullptr);
    device->SetTextureCombiners(combiners, &sheet, nullptr);
    const FixedFunctionStateMetal& state = device->GetFixedFunctionState();
    ASSERT_EQ(state.stageCount, 2);
    EXPECT_EQ(state.stages[0].colorCombiner, 0x01010000u);
    EXPECT_EQ(state.stages[0].dimension, int(kTexDim2D));
    // The x scale is 2.0 * 0.5 = 1.0 and the y scale 3.0 * 1.0 = 3.0. The offset is taken over
    // without the UV scale.
    EXPECT_EQ(state.stages[0].scaleOffset, Vector4f(1.0f, 3.0f, 0.25f, 0.5f));
    EXPECT_EQ(state.stages[0].color, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(state.stages[1].scaleOffset, Vector4f(1.0f, 1.0f, 0.0f, 0.0f)) << "no texture: identity tiling";
    EXPECT_EQ(state.stages[1].color, Vector4f(0.5f, 0.0f, 0.0f, 1.0f));
    // The combiners are given back while the device exists, as TearDown destroys it right after
    // the test.
    device->DeleteTextureCombiners(combiners);
}
} // namespace
