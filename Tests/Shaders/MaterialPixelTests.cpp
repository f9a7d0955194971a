// Materials drawing on the OpenGL ES device: a shader parsed from text,
// bound through the material's pass set-up, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderConstruction.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"

namespace material_pixel_tests
{
using Orvix::Material;

// One colour program; the FOG_LINEAR variant paints green instead.
const char* const kColorShader =
    "Shader \"Test/Flat\" {\n"
    " Properties { _Color (\"Color\", Color) = (0.2, 0.4, 0.6, 1) }\n"
    " SubShader { Pass { Cull Off\n"
    "  Program \"vp\" {\n"
    "   SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp vec4 _Color;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n\" }\n"
    "   SubProgram \"gles3\" { Keywords { \"FOG_LINEAR\" } \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
    "#endif\n\" }\n"
    "  }\n"
    " } }\n"
    "}\n";

// SetUp installs this as the error shader. It reads no property, so a fallback draw gives 255, 0,
// 255, 255 whatever the material holds.
const char* const kMagentaShader =
    "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Cull Off\n"
    "  Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n"
    "#endif\n\" } }\n"
    " } } Fallback Off }";

// A program painting one colour ("r, g, b").
std::string ProgramText(const char* rgb)
{
    // The argument is pasted into a vec4 constructor, so it must be three GLSL floats with commas:
    // "1.0, 0.0, 0.0" becomes vec4(1.0, 0.0, 0.0, 1.0). The result holds no double quote, because
    // callers place it inside a quoted string of the shader text.
    return std::string("!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
                       "void main() { gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
                       "out highp vec4 fragColor;\nvoid main() { fragColor = vec4(") +
           rgb + ", 1.0); }\n#endif\n";
}

// Runs each test with the module's own shader services and the magenta error shader in place.
// Objects made through the helpers are remembered by instance ID and destroyed in TearDown; a test
// that destroys one itself takes its ID out of the list.
class MaterialPixelTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        EnsureClassesAndMessagesReady();
        // Held by pointer so that TearDown can end the override at a fixed point, after the
        // shaders are cleaned up and before the base class shuts down.
        m_Services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        CapturedConsole quiet;
        Shader* errorShader = Make(kMagentaShader);
        ASSERT_NE(nullptr, errorShader);
        UseAsErrorShader(*errorShader);
    }
    void TearDown() override
    {
        // Goes in order of creation, so the error shader is the first to go and a material goes
        // after the shader it was made from.
        for (int id : m_Made)
            DestroyObjectWithChecks(Object::IDToPointer(id));
        CleanupShaders();
        m_Services.reset();
        // The global keyword mask outlives a test. The fog test leaves FOG_LINEAR on, and without
        // this a later test would draw the green variant.
        Glintor::GetGlobalShaderState().m_Keywords.Clear();
        GLESDeviceTest::TearDown();
    }

    // Returns null when no shader could be made; only a real object is recorded for TearDown.
    Shader* Make(const char* text)
    {
        Shader* shader = Shader::CreateFromText(EngineString(text));
        if (shader != nullptr)
            m_Made.push_back(shader->GetInstanceID());
        return shader;
    }

    // A material on a shader asset made from the text.
    Material* UseShaderText(const char* text)
    {
        Shader* shader = Make(text);
        if (shader == nullptr)
            return nullptr;
        // The material refers to its shader by instance ID. The result is also stored in
        // m_Material, which is where DrawWithMaterial looks for it.
        m_Material = Material::CreateFromShader(shader->GetInstanceID(), 0);
        if (m_Material != nullptr)
            m_Made.push_back(m_Material->GetInstanceID());
        return m_Material;
    }

    // Clears, sets the material's pass, applies the block and draws the quad.
    std::vector<int> DrawWithMaterial(const MaterialPropertyBlock* block = nullptr)
    {
        // Opaque black is a colour no test here expects, so a draw that paints nothing is noticed.
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
        const VertexInputBindings* bindings = m_Material->SetPassChecked(0);
        EXPECT_NE(nullptr, bindings);
        // EXPECT is used because ASSERT cannot return from a function with a result. Reading the
        // cleared pixel then lets the caller's comparison fail normally instead of passing a null
        // reference on.
        if (bindings == nullptr)
            return ReadPixel(7, 7);
        // The block goes in after the pass, so that its values lie on top of the ones the material
        // has just set.
        if (block != nullptr)
            device->SetShaderProperties(*block);
        DrawFullScreenQuad(*bindings);
        // One pixel is enough: the quad covers the screen and the programs paint a single flat
        // colour.
        return ReadPixel(7, 7);
    }

    std::unique_ptr<ScopedServiceOverride<ShaderServices>> m_Services;
    Material* m_Material = nullptr;
    std::vector<int> m_Made;
};

// Rounds to the nearest byte by adding a half before the cast cuts off the fraction: 0.2 gives 51,
// and 0.5 gives 127.5 + 0.5 = 128. This holds for values from 0 to 1, not for negative ones.
int Byte(float value)
{
    return static_cast<int>(value * 255.0f + 0.5f);
}

TEST_F(MaterialPixelTest, TheMaterialsColourReachesThePixelExactly)
{
    ASSERT_NE(nullptr, UseShaderText(kColorShader));
    // A material without its own shader reports 0, so this rules out that the error shader is
    // being drawn.
    ASSERT_NE(0, m_Material->GetShaderInstanceID());
    // Nothing has been set yet, so the pixel shows the default declared in the shader text: 51,
    // 102, 153.
    EXPECT_EQ((std::vector<int>{Byte(0.2f), Byte(0.4f), Byte(0.6f), 255}), DrawWithMaterial());
    m_Material->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ((std::vector<int>{255, 0, Byte(0.5f), 255}), DrawWithMaterial());
}

TEST_F(MaterialPixelTest, ABlockOverridesTheMaterialsColourForOneDraw)
{
    ASSERT_NE(nullptr, UseShaderText(kColorShader));
    ASSERT_NE(0, m_Material->GetShaderInstanceID());
    MaterialPropertyBlock block;
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    block.SetVector(FastPropertyName::Intern("_Color"), yellow);
    EXPECT_EQ((std::vector<int>{255, 255, 0, 255}), DrawWithMaterial(&block));
    // The second draw passes no block and must show the declared default again, so the block
    // changed neither the material nor later draws.
    EXPECT_EQ((std::vector<int>{Byte(0.2f), Byte(0.4f), Byte(0.6f), 255}), DrawWithMaterial());
}

TEST_F(MaterialPixelTest, TheFogVariantDrawsOnlyWhileItsKeywordIsOn)
{
    ASSERT_NE(nullptr, UseShaderText(kColorShader));
    ASSERT_NE(0, m_Material->GetShaderInstanceID());
    m_Material->EnableKeyword("FOG_LINEAR");
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), DrawWithMaterial());
    m_Material->DisableKeyword("FOG_LINEAR");
    EXPECT_EQ((std::vector<int>{Byte(0.2f), Byte(0.4f), Byte(0.6f), 255}), DrawWithMaterial());
    // A global keyword counts as well, and stays as it was after the draw.
    KeywordMask& global = Glintor::GetGlobalShaderState().m_Keywords;
    global.Set(GetOrCreateShaderKeyword("FOG_LINEAR"));
    // Copied before the draw, so that a keyword mixed into the global mask and not taken out again
    // would show.
    const KeywordMask before = global;
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), DrawWithMaterial());
    EXPECT_TRUE(before == global);
}

TEST_F(MaterialPixelTest, TextThatCannotBeParsedDrawsMagenta)
{
    CapturedConsole console;
    // Broken text still gives a shader object, with an empty name, which is why the warning below
    // shows ''.
    ASSERT_NE(nullptr, UseShaderText("Shader { SubShader"));
    EXPECT_TRUE(console.Contains("WARNING: Shader Unsupported: '' - Setting to default shader.\n"));
    EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), DrawWithMaterial());
}

// A material whose shader is gone draws with the error shader too.
TEST_F(MaterialPixelTest, AMaterialWithoutAShaderDrawsMagenta)
{
    m_Material = Material::Create();
    m_Made.push_back(m_Material->GetInstanceID());
    EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), DrawWithMaterial());
}

// The shadow caster is a pass of its own: applying it draws with its program.
TEST_F(MaterialPixelTest, TheShadowCasterPassDrawsWithItsOwnProgram)
{
    // The first pass paints red and the tagged one blue, so the pixel tells which program ran.
    const std::string text = std::string("Shader \"Test/Caster\" { SubShader {\n") +
                             " Pass { Cull Off Program \"vp\" { SubProgram \"gles3\" { \"" + ProgramText("1.0, 0.0, 0.0") +
                             "\" } } }\n"
                             " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off Program \"vp\" { SubProgram \"gles3\" { \"" +
                             ProgramText("0.0, 0.0, 1.0") + "\" } } }\n} }\n";
    ASSERT_NE(nullptr, UseShaderText(text.c_str()));
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
    const VertexInputBindings* bindings = m_Material->SetShadowCasterPass(0, Glintor::GetGlobalShaderState());
    ASSERT_NE(nullptr, bindings);
    DrawFullScreenQuad(*bindings);
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(7, 7));
    // The ordinary pass 0 must still draw red after the caster was applied.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), DrawWithMaterial());
}

// Immediate drawing reads the channel assignment of the pass last set; it
// stays readable after that pass's shader is gone.
TEST_F(MaterialPixelTest, ThePassLastSetOutlivesItsShader)
{
    ASSERT_NE(nullptr, UseShaderText(kColorShader));
    const VertexInputBindings* set = GetShaderServices().SetMaterialPass(*m_Material, 0, nullptr);
    ASSERT_NE(nullptr, set);
    // Copied by value while the shader is alive, so the comparison below does not depend on the
    // memory the pointer leads to.
    const VertexInputBindings expected = *set;
    const int shaderID = m_Material->GetShaderInstanceID();
    DestroyObjectWithChecks(Object::IDToPointer(shaderID));
    // The shader is gone already, so its ID leaves the list before TearDown looks it up.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), shaderID));
    const VertexInputBindings* current = GetShaderServices().GetCurrentPassBindings();
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(0, memcmp(&expected, current, sizeof(expected)));
    CapturedConsole console;
    // A pass that cannot be set gives null and also forgets the current bindings, so immediate
    // drawing cannot go on with the earlier pass.
    EXPECT_EQ(nullptr, GetShaderServices().SetMaterialPass(*m_Material, 5, nullptr));
    EXPECT_TRUE(console.Contains("Trying to access pass 5"));
    EXPECT_EQ(nullptr, GetShaderServices().GetCurrentPassBindings());
}
}
