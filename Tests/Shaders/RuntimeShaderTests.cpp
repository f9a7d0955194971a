/*
 * Builds passes and subshaders in memory, without shader text, and checks how they are filtered,
 * ordered and chosen for drawing. A typical test hands passes to a subshader, runs
 * RemoveUnsupportedPasses, ComputeRenderInfo or a shader's Recompute, and reads the fields those
 * calls fill in. Passes are reference counted: a subshader takes over the reference a pass was
 * created with, so deleting the subshader gives its passes up. The fixed-function capability and
 * the current shader name are global, so the fixture saves them before a test and restores them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderLookup.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Tests/Common/CapturedConsole.h"

namespace runtime_shader_tests
{
using namespace Glintor;

// Passes built by hand: a light mode tag (null for none), supported or not.
class RuntimeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFixedFunction = GetGraphicsCaps().hasFixedFunction;
        savedName = GetCurrentShaderName();
        // Console warnings quote the current shader name, so a fixed name lets a test compare a
        // complete message.
        SetCurrentShaderName("Test/Shader");
    }
    void TearDown() override
    {
        GetGraphicsCaps().hasFixedFunction = savedFixedFunction;
        SetCurrentShaderName(savedName);
    }

    // The returned pass carries one reference, which the caller must hand to a subshader or drop
    // with Release. Tags are parsed here once; a test that changes the tags or the lighting state
    // later has to call ParseLightModeTags again before it reads the result.
    static Pass* MakePass(const char* lightMode, bool supported, const char* name = "")
    {
        Pass* pass = new Pass(kParserPassNormal);
        if (lightMode != nullptr)
            pass->m_Tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(lightMode);
        // Support is decided by this flag alone, so no program has to be compiled and no device is
        // needed.
        pass->m_State.m_HasUnsupportedProgram = !supported;
        pass->m_Name = name;
        pass->ParseLightModeTags();
        return pass;
    }

    // Passes keep the order of the list, and the index checks in the tests rely on that. AddPass
    // takes over the reference from MakePass, so the passes need no Release of their own.
    static SubShader* MakeSubShader(std::initializer_list<Pass*> passes)
    {
        SubShader* sub = new SubShader();
        for (Pass* pass : passes)
            sub->AddPass(pass);
        return sub;
    }

    bool savedFixedFunction;
    std::string savedName;
};

// The first unsupported shadow caster of a shader is tolerated: it is moved behind the drawable
// passes and left out of m_PassCount. Here three passes stay in the array, two are counted, and
// BASE and ADD keep their order.
TEST_F(RuntimeShaderTest, AnUncountedShadowCasterGoesAfterTheDrawablePasses)
{
    SubShader* sub = MakeSubShader({MakePass("ShadowCaster", false, "CASTER"), MakePass("ForwardBase", true, "BASE"),
                                    MakePass("ForwardAdd", true, "ADD")});
    bool shadowPassSeen = false;
    EXPECT_TRUE(sub->RemoveUnsupportedPasses(nullptr, shadowPassSeen));
    EXPECT_TRUE(shadowPassSeen);
    ASSERT_EQ(3u, sub->m_Passes.size()) << "the caster stays in the array";
    ASSERT_EQ(2, sub->m_PassCount);
    // Walking the first m_PassCount passes meets every drawable pass.
    EXPECT_EQ("BASE", sub->m_Passes[0]->m_Name);
    EXPECT_EQ("ADD", sub->m_Passes[1]->m_Name);
    EXPECT_EQ("CASTER", sub->m_Passes[2]->m_Name);
    // Must follow the filter, because the caster now sits at index 2, outside the two counted
    // passes, and may not be picked as the shadow pass.
    sub->ComputeRenderInfo();
    EXPECT_EQ(-1, sub->m_ShadowCasterPass) << "the uncounted caster is not drawn";

    // A second unsupported caster in the same shader makes its subshader unusable.
    SubShader* other = MakeSubShader({MakePass("ShadowCaster", false), MakePass("ForwardBase", true)});
    // shadowPassSeen is still true from the first call and is deliberately not reset: it carries
    // the finding from one subshader of a shader to the next.
    EXPECT_FALSE(other->RemoveUnsupportedPasses(nullptr, shadowPassSeen));
    delete other;
    delete sub;
}

// ForwardAdd is supported but goes together with its unsupported ForwardBase, as the forward path
// cannot be drawn without its base. The unsupported VertexLMRGBM goes without taking Vertex along.
// Four passes shrink to one and the subshader still counts as usable.
TEST_F(RuntimeShaderTest, RemovedPassesTakeTheirRenderingPathAlong)
{
    SubShader* sub = MakeSubShader({MakePass("ForwardBase", false), MakePass("ForwardAdd", true),
                                    MakePass("Vertex", true, "VERTEX"), MakePass("VertexLMRGBM", false)});
    bool shadowPassSeen = false;
    EXPECT_TRUE(sub->RemoveUnsupportedPasses(nullptr, shadowPassSeen));
    ASSERT_EQ(1, sub->m_PassCount);
    EXPECT_EQ("VERTEX", sub->m_Passes[0]->m_Name);
    delete sub;
}

// With fixed function, an unsupported pass without a light mode makes the whole subshader
// unusable. Without fixed function the pass is merely removed, and as just a shadow caster is
// left, m_NeedsDefaultPass requests a default pass.
TEST_F(RuntimeShaderTest, UnsupportedPassWithoutLightModeDependsOnFixedFunction)
{
    GetGraphicsCaps().hasFixedFunction = true;
    SubShader* withFixedFunction = MakeSubShader({MakePass(nullptr, false), MakePass("ShadowCaster", true)});
    bool shadowPassSeen = false;
    EXPECT_FALSE(withFixedFunction->RemoveUnsupportedPasses(nullptr, shadowPassSeen));
    delete withFixedFunction;

    GetGraphicsCaps().hasFixedFunction = false;
    CapturedConsole console;
    // A shader name with conversions is printed as it is.
    SetCurrentShaderName("Odd %s%n Name");
    // The pass name holds a conversion as well, so both names are shown to be printed as data and
    // not used as a format string.
    Pass* unsupported = MakePass(nullptr, false, "P%d");
    SubShader* sub = MakeSubShader({unsupported, MakePass("ShadowCaster", true)});
    // Starts the second half as a new shader would, with no unsupported caster met so far.
    shadowPassSeen = false;
    EXPECT_TRUE(sub->RemoveUnsupportedPasses(nullptr, shadowPassSeen));
    EXPECT_TRUE(sub->m_NeedsDefaultPass);
    EXPECT_TRUE(console.Contains("WARNING: Shader Unsupported: 'Odd %s%n Name' - Pass 'P%d' has no shader programs "
                                 "(Fixed-Function not supported)\n"))
        << console.Text();
    EXPECT_TRUE(console.Contains("WARNING: Shader Unsupported: 'Odd %s%n Name' - Pass 'P%d' removed.\n"));
    delete sub;
}

TEST_F(RuntimeShaderTest, AlwaysPassesServeVertexLitAndForward)
{
    SubShader* sub = MakeSubShader({MakePass("Always", true)});
    sub->m_Tags[GetShaderTagID("ForceNoShadowCasting")] = GetShaderTagID("True");
    sub->ComputeRenderInfo();
    // 5 is (1 << 0) | (1 << 2): bit 0 stands for vertex-lit and bit 2 for forward, the same
    // numbers that index m_PathSubShader.
    EXPECT_EQ(5, sub->m_RenderPathMask);
    EXPECT_FALSE(sub->m_CastShadows);
    delete sub;
}

// A queue is a base name in any letter case, optionally followed by a signed offset: "GEOMETRY-1"
// gives 2000 - 1 = 1999, and "Background -5" gives 1000 - 5 = 995 despite the space. Other
// trailing text, or a sign without digits, is an error. Offsets too large for an int end at
// INT_MAX or INT_MIN instead of wrapping round.
TEST_F(RuntimeShaderTest, QueueNames)
{
    struct Case
    {
        const char* text;
        bool ok;
        int queue;
    };
    const Case cases[] = {
        {"GEOMETRY-1", true, 1999},     {"transparent", true, 3000},   {"Overlay+10", true, 4010},
        {"Geometry+1", true, 2001},     {"AlphaTest", true, 2450},     {"Background -5", true, 995},
        {"Foo", false, 0},              {"GeometryX", false, 0},       {"Geometry+", false, 0},
        {"Overlay+99999999999999", true, INT_MAX}, {"Background-99999999999999", true, INT_MIN},
    };
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(c.ok, ParseRenderQueueName(c.text, queue)) << c.text;
        // The queue is compared after a success only; what a failed parse leaves in it is not part
        // of the rule tested here.
        if (c.ok)
        {
            EXPECT_EQ(c.queue, queue) << c.text;
        }
    }
}

TEST_F(RuntimeShaderTest, AnUndefinedQueueIsReportedAndTheDefaultKept)
{
    CapturedConsole console;
    RuntimeShader shader;
    SubShader* sub = MakeSubShader({MakePass(nullptr, true)});
    sub->m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("Foo");
    // The shader owns the subshader from here on, so the test must not delete it; the pointer
    // stays usable while the shader lives.
    shader.AddSubShader(sub);
    shader.Recompute();
    EXPECT_EQ(2000, shader.m_Queue);
    // -1 marks a subshader without a usable queue of its own, while the shader itself reports the
    // default of 2000.
    EXPECT_EQ(-1, sub->m_Queue);
    EXPECT_TRUE(console.Contains("Undefined Queue: 'Foo'")) << console.Text();

    sub->m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("Geometry-1");
    // Recompute reads the tags afresh, so the corrected tag replaces the earlier failure.
    shader.Recompute();
    EXPECT_EQ(1999, shader.m_Queue);
    EXPECT_EQ(1999, shader.GetSubShaderQueue(0));
}

// The active subshader is the first whose LOD does not exceed the maximum, and m_PathSubShader
// gives the subshader for a rendering path, or -1 for none. Index 0 is vertex-lit, 2 is forward
// and 4 is deferred. With forward listed before vertex-lit, both paths keep a subshader.
TEST_F(RuntimeShaderTest, ActiveSubShaderAndPathsFollowLODAndOrder)
{
    RuntimeShader shader;
    SubShader* forward = MakeSubShader({MakePass("ForwardBase", true)});
    forward->m_LOD = 300;
    SubShader* vertexLit = MakeSubShader({MakePass("Vertex", true)});
    vertexLit->m_LOD = 100;
    shader.AddSubShader(forward);
    shader.AddSubShader(vertexLit);
    shader.Recompute();
    EXPECT_EQ(0, shader.m_ActiveSubShader);
    EXPECT_EQ(0, shader.m_PathSubShader[2]);
    EXPECT_EQ(1, shader.m_PathSubShader[0]);

    // The new limit takes effect without another Recompute: 300 is above 200, so subshader 0 drops
    // out, the forward path has nothing left and subshader 1 becomes active.
    shader.SetMaximumLOD(200);
    EXPECT_EQ(1, shader.m_ActiveSubShader);
    EXPECT_EQ(1, shader.m_PathSubShader[0]);
    EXPECT_EQ(-1, shader.m_PathSubShader[2]);

    // Vertex-lit first and deferred second: deferred loses its subshader.
    RuntimeShader second;
    second.AddSubShader(MakeSubShader({MakePass("Vertex", true)}));
    second.AddSubShader(MakeSubShader({MakePass("Deferred", true)}));
    second.Recompute();
    EXPECT_EQ(0, second.m_PathSubShader[0]);
    EXPECT_EQ(-1, second.m_PathSubShader[4]);
}

// Appending a fallback shares its passes instead of cloning them, and adds a reference for the new
// holder. The count goes from 1 to 2, then back to 1 when the fallback is deleted, and the pass
// must still be readable through the remaining shader.
TEST_F(RuntimeShaderTest, FallbackCopiesSharePassesThatOutliveTheirShader)
{
    RuntimeShader* fallback = new RuntimeShader();
    Pass* pass = MakePass("ForwardBase", true, "SHARED");
    fallback->AddSubShader(MakeSubShader({pass}));
    RuntimeShader shader;
    shader.AppendFallbackSubShaders(*fallback);
    EXPECT_EQ(2, pass->GetRefCount());
    delete fallback;
    ASSERT_EQ(1, shader.GetSubShaderCount());
    EXPECT_EQ(1, pass->GetRefCount());
    EXPECT_EQ("SHARED", shader.GetSubShader(0).m_Passes[0]->m_Name);

    // The two lookups differ in letter case and together must yield one pass. A pass put into the
    // vector carries a reference for the caller, which explains the count of 2 and the Release
    // below.
    std::vector<Pass*> used;
    SubShader::CopyPassesNamed(shader.GetSubShader(0), "SHARED", used);
    SubShader::CopyPassesNamed(shader.GetSubShader(0), "shared", used);
    ASSERT_EQ(1u, used.size());
    EXPECT_EQ(2, pass->GetRefCount());
    used[0]->Release();
}

// Light mode values match in any letter case. An unknown value is reported and treated as Always;
// with no tag, the mode is Vertex when lighting is on and Always when it is off.
TEST_F(RuntimeShaderTest, LightModeTags)
{
    struct Case
    {
        const char* value; // null: no tag
        bool lighting;
        int lightMode;
    };
    const Case cases[] = {{"fOrWaRdBaSe", false, kLightModeForwardBase},
                          {"Forward", false, kLightModeAlways},
                          {nullptr, true, kLightModeVertex},
                          {nullptr, false, kLightModeAlways},
                          {"ShadowCollector", false, kLightModeShadowCollector}};
    CapturedConsole console;
    for (const Case& c : cases)
    {
        Pass* pass = MakePass(c.value, true);
        pass->m_State.m_Lighting = c.lighting;
        // MakePass parsed the tags before the lighting state was set, so they are parsed again.
        pass->ParseLightModeTags();
        EXPECT_EQ(c.lightMode, pass->m_State.m_LightMode) << (c.value != nullptr ? c.value : "none");
        pass->Release();
    }
    EXPECT_TRUE(console.Contains("Invalid lightMode: Forward"));

    Pass* pass = MakePass(nullptr, true);
    pass->m_Tags[GetShaderTagID("RequireOptions")] = GetShaderTagID("softvegetation");
    // The same parse also reads RequireOptions, so the tag has to be in place before this call.
    pass->ParseLightModeTags();
    EXPECT_TRUE(pass->m_RequiresSoftVegetation);
    pass->Release();
}

// Without a declared-texture sheet, every stage gets the default coordinate: stage n reads input 4
// + n, and source 3 is bound to it. Two stages therefore fill inputs 4 and 5 next to input 0,
// which gives the mask 1 + 16 + 32 = 49.
TEST_F(RuntimeShaderTest, FixedFunctionPassesBindTheirStageCoordinates)
{
    Pass* pass = MakePass(nullptr, true);
    pass->m_TextureStages.resize(2);
    pass->SetupBindings(nullptr);
    EXPECT_EQ(0, pass->m_Bindings.GetSourceChannel(0));
    EXPECT_EQ(3, pass->m_Bindings.GetSourceChannel(4));
    EXPECT_EQ(3, pass->m_Bindings.GetSourceChannel(5));
    EXPECT_EQ((1u << 0) | (1u << 4) | (1u << 5), pass->m_Bindings.inputMask);
    pass->Release();

    Pass* tooMany = MakePass(nullptr, true);
    // One stage more than the four allowed, the smallest count that must be refused.
    tooMany->m_TextureStages.resize(5);
    CapturedConsole console;
    EXPECT_FALSE(tooMany->IsSupported(nullptr));
    EXPECT_TRUE(console.Contains("Unsupported: 'Test/Shader' - Too many SetTexture combiners used (maximum is 4)\n"));
    tooMany->Release();
}

TEST_F(RuntimeShaderTest, TheGenericCoordinateFeedsOnlyStagesOfDeclaredTextures)
{
    const int declared = FastPropertyName::Intern("_BindDeclared");
    PropertySheet defaults;
    // Creating the entry is what declares the texture; no actual texture is assigned to it.
    defaults.GetOrCreateTexture(declared);
    Pass* pass = MakePass(nullptr, true);
    pass->m_TextureStages.resize(3);
    pass->m_TextureStages[0].m_TextureName = declared;
    pass->m_TextureStages[1].m_TextureName = FastPropertyName::Intern("_BindUndeclared");
    pass->m_TextureStages[2].m_TextureName = declared;
    pass->m_Bindings.Bind(4, 3); // BindChannels: texcoord1 to the generic coordinate
    // Source 4 is passed on from the generic input 3 to inputs 4 and 6, whose stages use the
    // declared texture. Input 3 itself ends up unbound, so the mask is 1 + 16 + 64 = 81.
    pass->SetupBindings(&defaults);
    EXPECT_EQ(4, pass->m_Bindings.GetSourceChannel(4));
    EXPECT_EQ(4, pass->m_Bindings.GetSourceChannel(6));
    EXPECT_FALSE(pass->m_Bindings.IsInputBound(5)) << "a stage whose texture the shader does not declare";
    EXPECT_FALSE(pass->m_Bindings.IsInputBound(3));
    EXPECT_EQ(0, pass->m_Bindings.GetSourceChannel(0));
    EXPECT_EQ((1u << 0) | (1u << 4) | (1u << 6), pass->m_Bindings.inputMask);
    pass->Release();
}

// The lookup accepts a leading space but not a trailing one, and returns null for a name it has no
// row for. The Skybox and Splatmap rows show that a new name can be more than the old one with a
// prefix.
TEST(ShaderLookup, RenamedShaders)
{
    struct Case
    {
        const char* oldName;
        const char* newName; // null: no row
    };
    const Case cases[] = {
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {"Diffuse ", nullptr},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"Standard", nullptr},
    };
    for (const Case& c : cases)
    {
        const char* found = LookupRenamedShader(c.oldName);
        if (c.newName == nullptr)
            EXPECT_EQ(nullptr, found) << c.oldName;
        else
            EXPECT_STREQ(c.newName, found) << c.oldName;
    }
}
}
