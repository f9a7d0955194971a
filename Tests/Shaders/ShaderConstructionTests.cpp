/*
 * Builds shaders from literal text and checks the runtime objects, error lists and console output
 * that result, without drawing. BuildFor parses and constructs for one renderer type, and Build
 * fixes that type to the null renderer. Where a shader refers to another, the test passes a
 * MapResolver that owns the earlier one and hands it out by name. Problems arrive by two routes,
 * the ShaderErrors list and the console, so a check has to look at the route its message takes.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderConstruction.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Tests/Shaders/ShaderErrorsText.h"
#include "Runtime/Shaders/Glintor/ShaderLookup.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Tests/Common/CapturedConsole.h"

namespace shader_construction_tests
{
using namespace Glintor;

// Shaders built earlier in a test, found by name or by their old name.
class MapResolver : public ShaderNameResolver
{
public:
    // The map owns its shaders: Build gives up its pointer, and storing it here is what gets it
    // freed. An entry left null by a failed build needs no check, since deleting null does
    // nothing.
    ~MapResolver() override
    {
        for (auto& entry : shaders)
            delete entry.second;
    }
    // Tries the name as given first and the rename table only after that misses, so a direct match
    // wins. With "Legacy Shaders/Diffuse" in the map, " Diffuse" misses, is translated and then
    // hits. The name must not be null, because the lookup makes a std::string of it.
    const RuntimeShader* FindRuntimeShader(const char* name, bool& found) override
    {
        std::map<std::string, RuntimeShader*>::const_iterator it = shaders.find(name);
        if (it == shaders.end() && LookupRenamedShader(name) != nullptr)
            it = shaders.find(LookupRenamedShader(name));
        found = it != shaders.end();
        return found ? it->second : nullptr;
    }
    std::map<std::string, RuntimeShader*> shaders;
};

// The shader of the text as it is built for the renderer type.
std::unique_ptr<RuntimeShader> BuildFor(int renderer, const std::string& text, ShaderErrors& errors,
                                        ShaderNameResolver* resolver = nullptr)
{
    // The parse tree comes back through this out parameter and is freed here, before the shader is
    // returned. What the tests inspect therefore has to stand without it.
    ParserShader* parsed = nullptr;
    std::unique_ptr<RuntimeShader> shader(BuildShaderFromText(text.data(), text.size(), renderer, resolver, parsed, errors));
    delete parsed;
    return shader;
}

// Hands ownership over as a raw pointer, so the caller must wrap it in a unique_ptr or store it in
// a MapResolver. The result is null when nothing usable was built.
RuntimeShader* Build(const std::string& text, ShaderErrors& errors, ShaderNameResolver* resolver = nullptr)
{
    return BuildFor(kGfxRendererNull, text, errors, resolver).release();
}

// Each text loses its one subshader, and with none left the build returns null. A UsePass
// reference is split into shader and pass name: "Diffuse" has no pass part and "/BASE" no shader
// part, and both are errors. "Nowhere/BASE" splits well but names a shader the empty resolver
// lacks, which adds no message of its own.
TEST(ShaderConstruction, UnresolvedUsePassesDropTheirSubShader)
{
    struct Case
    {
        const char* text;
        const char* errors;
    };
    // The messages are compared as one joined string, so their order counts too. The fourth text
    // differs from the first by Fallback Off alone, which removes the closing warning while the
    // error stays.
    const Case cases[] = {
        {"Shader \"A\" { SubShader { UsePass \"Diffuse\" } }",
         "E-1:UsePass: unable to separate shader/passname part in 'Diffuse'|W-1:No subshaders can run on this graphics card"},
        {"Shader \"A\" { SubShader { UsePass \"/BASE\" } }",
         "E-1:UsePass: unable to separate shader/passname part in '/BASE'|W-1:No subshaders can run on this graphics card"},
        {"Shader \"A\" { SubShader { UsePass \"Nowhere/BASE\" } }", "W-1:No subshaders can run on this graphics card"},
        {"Shader \"A\" { SubShader { UsePass \"Diffuse\" } Fallback Off }",
         "E-1:UsePass: unable to separate shader/passname part in 'Diffuse'"},
        {"Shader \"A\" { SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } } } }",
         "W-1:No subshaders can run on this graphics card"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        ShaderErrors errors;
        MapResolver resolver;
        EXPECT_EQ(nullptr, Build(c.text, errors, &resolver)) << c.text;
        EXPECT_EQ(c.errors, DescribeErrors(errors)) << c.text;
    }
}

// Passes are shared by reference count, not copied. The test follows one pass into a UsePass and a
// fallback, then checks that destroying the user gives both references back.
TEST(ShaderConstruction, UsePassAndFallbackSharePassesWithTheirShader)
{
    MapResolver resolver;
    ShaderErrors errors;
    resolver.shaders["Legacy Shaders/Diffuse"] =
        Build("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { Name \"Base\" } Pass { Name \"Other\" } } }", errors);
    ASSERT_NE(nullptr, resolver.shaders["Legacy Shaders/Diffuse"]) << DescribeErrors(errors);
    Pass* base = resolver.shaders["Legacy Shaders/Diffuse"]->GetSubShader(0).m_Passes[0];
    // Pass names are held in upper case: "Base" in the text becomes "BASE", the spelling that the
    // UsePass below asks for.
    EXPECT_EQ("BASE", base->m_Name);

    // The old name with its leading blank finds the renamed shader.
    std::unique_ptr<RuntimeShader> user(
        Build("Shader \"User\" { SubShader { UsePass \" Diffuse/BASE\" } Fallback \" Diffuse\" }", errors, &resolver));
    ASSERT_NE(nullptr, user) << DescribeErrors(errors);
    ASSERT_EQ(2, user->GetSubShaderCount()) << "its own subshader and the fallback's copy";
    ASSERT_EQ(1u, user->GetSubShader(0).m_Passes.size());
    EXPECT_EQ(base, user->GetSubShader(0).m_Passes[0]);
    EXPECT_EQ(2u, user->GetSubShader(1).m_Passes.size());
    EXPECT_EQ(3, base->GetRefCount()) << "the defining shader, the use pass and the fallback copy";
    // Dropping the user takes the count from 3 to 1; the pass lives on in the shader the resolver
    // owns.
    user.reset();
    EXPECT_EQ(1, base->GetRefCount());
}

// A bad fallback does not fail the build, since the shader has a subshader of its own. Naming
// itself gives a warning in the error list and clears the fallback name; a name that cannot be
// found is reported on the console.
TEST(ShaderConstruction, FallbackProblemsAreReportedAndIgnored)
{
    CapturedConsole console;
    ShaderErrors errors;
    std::unique_ptr<RuntimeShader> self(Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }", errors));
    ASSERT_NE(nullptr, self);
    EXPECT_EQ("W0:can't fallback to the same shader name 'Self'", DescribeErrors(errors));
    EXPECT_EQ("", self->m_FallbackName);

    // No resolver is passed, so "Gone" cannot be found. The shader's name holds printf
    // conversions, and the message must show them as plain text instead of using them as a format.
    std::unique_ptr<RuntimeShader> missing(Build("Shader \"%s%n\" { SubShader { Pass { } } Fallback \"Gone\" }", errors));
    ASSERT_NE(nullptr, missing);
    EXPECT_TRUE(console.Contains("Shader '%s%n': fallback shader 'Gone' not found\n")) << console.Text();
}

TEST(ShaderConstruction, StateValuesResolveThroughTheDefaultSheet)
{
    ShaderErrors errors;
    std::unique_ptr<RuntimeShader> shader(Build(
        "Shader \"S\" { Properties { _Src (\"Source\", Float) = 12 _Dst (\"Dest\", Float) = 5.9 }"
        " SubShader { Tags { \"Queue\" = \"Geometry-1\" } Pass { Blend [_Src] [_Dst] } "
        "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Offset 1, 1 } } }",
        errors));
    ASSERT_NE(nullptr, shader) << DescribeErrors(errors);
    // Geometry stands for 2000 and the offset is added to it, so Geometry-1 gives 1999.
    EXPECT_EQ(1999, shader->m_Queue);
    const SubShader& sub = shader->GetSubShader(0);
    ASSERT_EQ(2, sub.m_PassCount);
    EXPECT_EQ(1, sub.m_ShadowCasterPass);
    // The pass keeps references to properties, which become numbers only when a sheet is supplied.
    // Here 12 is expected to come out as 10, the top of the range, and 5.9 as 5, its fraction cut
    // off and not rounded.
    const GfxBlendState blend = BuildBlendState(sub.m_Passes[0]->m_State, shader->m_DefaultSheet, GetGlobalShaderState());
    EXPECT_EQ(10, blend.srcBlend);
    EXPECT_EQ(5, blend.dstBlend);
    // The shadow caster pass asks for Offset 1, 1, yet zero is expected for both values: such a
    // pass does not keep the offset from its text.
    EXPECT_EQ(0.0f, sub.m_Passes[1]->m_State.m_OffsetUnits.val);
    EXPECT_EQ(0.0f, sub.m_Passes[1]->m_State.m_OffsetFactor.val);
    // Both names are declared floats: the shader-wide key covers them.
    EXPECT_FALSE(sub.m_Passes[0]->m_State.StateNeedsKey());
    EXPECT_EQ(2u, shader->m_StateProperties.size());

    // A material's sheet starts as a copy of the defaults and changes alone.
    std::unique_ptr<PropertySheet> materialSheet(shader->CreateMaterialSheet());
    const int src = FastPropertyName::Intern("_Src");
    EXPECT_EQ(12.0f, materialSheet->m_Floats[src]);
    // Writing 1 to the copy must leave the shader's 12 alone; the same pass state then gives 1 or
    // 10, depending on the sheet it is resolved with.
    materialSheet->SetFloat(src, 1.0f);
    EXPECT_EQ(12.0f, shader->m_DefaultSheet->m_Floats[src]);
    EXPECT_EQ(1, BuildBlendState(sub.m_Passes[0]->m_State, materialSheet.get(), GetGlobalShaderState()).srcBlend);
}

// Build targets the null renderer, so the GLES3 text is passed over, and "not a program" matches
// no known form. The error list holds just the final warning, while the complaint about the
// unknown text goes to the console.
TEST(ShaderConstruction, ProgramTextsOfOtherRenderersAreSkippedAndUnknownOnesReported)
{
    CapturedConsole console;
    ShaderErrors errors;
    // A program left without variants makes its pass, and here the shader, unusable.
    EXPECT_EQ(nullptr, Build("Shader \"Odd%d\" { SubShader { Pass { Program \"vp\" { SubProgram { \"!!GLES3 void main() {}\" } "
                             "SubProgram { \"not a program\" } } } } }",
                             errors));
    EXPECT_EQ("W-1:No subshaders can run on this graphics card", DescribeErrors(errors));
    // Built from text alone, there is no asset to name.
    EXPECT_TRUE(console.Contains("Failed to create a shader variant in '<unknown shader>'. You probably have precompiled "
                                 "shader asset from an old Orvix version."))
        << console.Text();
}

// Built data carries each subshader twice, once per device (the OpenGL ES
// original and its Metal copy): each device builds its own quietly, while a
// shader with nothing for the device is still reported.
TEST(ShaderConstruction, SubShadersForAnotherDeviceAreLeftOutQuietly)
{
    // The GLES3 form needs one program per pass because its text holds both stages; the Metal form
    // has separate vertex and fragment programs. Both describe the same two passes.
    const std::string gles =
        "SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3 lit\" } } } "
        "Pass { Tags { \"LightMode\" = \"Meta\" } Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3 meta\" } } } }";
    const std::string metal =
        "SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { SubProgram \"metal\" { \"metal_vs lit\" } } "
        "Program \"fp\" { SubProgram \"metal\" { \"metal_fs lit\" } } } "
        "Pass { Tags { \"LightMode\" = \"Meta\" } Program \"vp\" { SubProgram \"metal\" { \"metal_vs meta\" } } "
        "Program \"fp\" { SubProgram \"metal\" { \"metal_fs meta\" } } } }";
    // The first two cases swap the subshaders, so the order in the text must not decide which one
    // is kept. The last case has nothing for its renderer and is the one that warns.
    struct Case
    {
        int renderer;
        std::string subShaders;
        int kept;         // subshaders built; 0: the shader cannot run
        const char* kind; // the vertex program's form in the first kept one
        int warnings;     // "Unsupported" lines
    } cases[] = {
        {kGfxRendererOpenGLES30, gles + metal, 1, "!!GLES3 lit", 0},
        {kGfxRendererOpenGLES30, metal + gles, 1, "!!GLES3 lit", 0},
        {kGfxRendererMetal, gles + metal, 1, "metal_vs lit", 0},
        {kGfxRendererOpenGLES30, metal, 0, "", 1},
    };
    for (const Case& c : cases)
    {
        const std::string text = "Shader \"Twice\" { " + c.subShaders + " Fallback Off }";
        CapturedConsole console;
        ShaderErrors errors;
        const std::unique_ptr<RuntimeShader> shader = BuildFor(c.renderer, text, errors);
        EXPECT_EQ(c.warnings, console.Count("Unsupported")) << text << "\n" << console.Text();
        if (c.kept == 0)
        {
            EXPECT_EQ(nullptr, shader) << text;
            continue;
        }
        ASSERT_NE(nullptr, shader) << text << DescribeErrors(errors);
        ASSERT_EQ(c.kept, shader->GetSubShaderCount()) << text;
        const SubShader& sub = shader->GetSubShader(0);
        ASSERT_EQ(2, sub.m_PassCount) << text;
        Program* program = sub.m_Passes[0]->m_State.GetProgram(kProgramStageVertex);
        ASSERT_NE(nullptr, program) << text;
        KeywordMask none, chosen;
        int status = 0;
        SubProgram* variant = program->GetSubProgram(none, chosen, status);
        ASSERT_NE(nullptr, variant) << text;
        EXPECT_EQ(c.kind, variant->GetSource()) << text;
    }
}

// For "FOG_LINEAR POINT" the fog variant wins, although no variant declares POINT. For "POINT"
// alone the fog variant does not fit, and the one without keywords serves.
TEST(ShaderConstruction, KeywordVariantsFromTextAreChosenByScore)
{
    // Without a device every variant of the renderer's form is kept.
    const std::string text =
        "Shader \"V\" { SubShader { Pass { Program \"vp\" { "
        "SubProgram \"gles3\" { \"!!GLES3 plain\" } "
        "SubProgram \"gles3\" { Keywords { \"FOG_LINEAR\" } \"!!GLES3 fog\" } } "
        "Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3 fragment\" } } } } }";
    ShaderErrors errors;
    const std::unique_ptr<RuntimeShader> shader = BuildFor(kGfxRendererOpenGLES30, text, errors);
    ASSERT_NE(nullptr, shader) << DescribeErrors(errors);
    Program* program = shader->GetSubShader(0).m_Passes[0]->m_State.GetProgram(kProgramStageVertex);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(2, program->GetVariantCount());
    struct Case
    {
        const char* request;
        const char* source;
    };
    const Case cases[] = {{"FOG_LINEAR POINT", "!!GLES3 fog"}, {"POINT", "!!GLES3 plain"}};
    for (const Case& c : cases)
    {
        KeywordMask request;
        KeywordMaskFromString(c.request, request);
        KeywordMask chosen;
        int status = 0;
        SubProgram* variant = program->GetSubProgram(request, chosen, status);
        ASSERT_NE(nullptr, variant) << c.request;
        EXPECT_EQ(c.source, variant->GetSource()) << c.request;
    }
}

// Programs that do not describe themselves (Metal's) bind by the layout the
// shader data declares: each variant carries its values, constant buffers,
// textures and vertex inputs before any device program exists.
TEST(ShaderConstruction, VariantsCarryTheLayoutTheirSubProgramDeclares)
{
    // Offsets and sizes are in bytes: the vector starts at 0 and the matrix at 16, so its 64 bytes
    // end at 80, inside the declared 84.
    const std::string text =
        "Shader \"Declared\" { SubShader { Pass { Program \"vp\" { SubProgram \"metal\" { \"metal_vs xlatMtlMain\" "
        "Bind \"vertex\" Vertex Bind \"normal\" Normal "
        "ConstBuffer \"$Globals\" 84 Vector 0 [_Tint] Matrix 16 [_Placed] "
        "BindCB \"$Globals\" 0 SetTexture 1 [_MainTex] 2D 3 } } "
        "Program \"fp\" { SubProgram \"metal\" { \"metal_fs xlatMtlMain\" } } } } }";
    ShaderErrors errors;
    const std::unique_ptr<RuntimeShader> shader = BuildFor(kGfxRendererMetal, text, errors);
    ASSERT_NE(nullptr, shader) << DescribeErrors(errors);
    const PassState& state = shader->GetSubShader(0).m_Passes[0]->m_State;
    ASSERT_NE(nullptr, state.GetProgram(kProgramStageVertex));
    ASSERT_NE(nullptr, state.GetProgram(kProgramStageFragment));
    KeywordMask none, chosen;
    int status = 0;
    SubProgram* vertex = state.GetProgram(kProgramStageVertex)->GetSubProgram(none, chosen, status);
    ASSERT_NE(nullptr, vertex);
    ASSERT_NE(nullptr, vertex->GetParameters());
    GpuParameterSet& params = *vertex->GetParameters();
    ASSERT_EQ(1, params.GetConstantBufferCount());
    // 84 bytes are five and a quarter 16-byte vectors, so six are taken: 96.
    EXPECT_EQ(96, params.GetConstantBuffer(0).size); // rounded up to whole vectors
    EXPECT_EQ(0, params.GetConstantBuffer(0).bindIndex);
    // Starts at -1 so that a lookup which never writes it fails the check for constant buffer 0.
    int group = -1;
    const GpuParameterSet::ValueParameter* tint = params.FindParam(FastPropertyName::Intern("_Tint"), &group);
    ASSERT_NE(nullptr, tint);
    EXPECT_EQ(0, group);
    EXPECT_EQ(0, tint->index);
    const GpuParameterSet::ValueParameter* placed = params.FindParam(FastPropertyName::Intern("_Placed"), &group);
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(16, placed->index);
    EXPECT_TRUE(placed->isMatrix);
    ASSERT_EQ(1u, params.GetTextureParams().size());
    EXPECT_EQ(FastPropertyName::Intern("_MainTex"), params.GetTextureParams()[0].name);
    EXPECT_EQ(1, params.GetTextureParams()[0].index);
    EXPECT_EQ(3, params.GetTextureParams()[0].samplerUnit);
    EXPECT_EQ(kShaderChannelVertex, vertex->GetBindings().GetSourceChannel(kVertexInputVertex));
    EXPECT_EQ(kShaderChannelNormal, vertex->GetBindings().GetSourceChannel(kVertexInputNormal));

    // A program that binds no input still takes the position on the first.
    SubProgram* fragment = state.GetProgram(kProgramStageFragment)->GetSubProgram(none, chosen, status);
    ASSERT_NE(nullptr, fragment);
    ASSERT_NE(nullptr, fragment->GetParameters());
    // With nothing declared the parameter set is still there, holding no buffers, instead of being
    // null.
    EXPECT_EQ(0, fragment->GetParameters()->GetConstantBufferCount());
    EXPECT_EQ(kShaderChannelVertex, fragment->GetBindings().GetSourceChannel(kVertexInputVertex));
    EXPECT_FALSE(fragment->GetBindings().IsInputBound(kVertexInputNormal));
}
}
