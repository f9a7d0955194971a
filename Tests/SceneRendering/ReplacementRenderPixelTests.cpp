// A camera's render with a replacement shader: which objects are drawn and
// with what, read back from the device.
#include <string>

#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace replacement_render_tests
{
std::string ColourSubShader(const char* tags, const char* colour)
{
    return std::string("SubShader { Tags { ") + tags + " }" + FlatColourPassText("", colour) + "}\n";
}

const std::string kRedOpaque =
    "Shader \"Test/RedOpaque\" { " + ColourSubShader("\"RenderType\" = \"Opaque\"", "1.0, 0.0, 0.0, 1.0") + "}\n";
const std::string kGreenUntagged = "Shader \"Test/GreenUntagged\" { " + ColourSubShader("", "0.0, 1.0, 0.0, 1.0") + "}\n";
// Its first subshader matches no material here; the second matches "Opaque".
const std::string kReplacement = "Shader \"Test/Replacement\" { " +
                                 ColourSubShader("\"RenderType\" = \"Other\"", "1.0, 0.0, 1.0, 1.0") +
                                 ColourSubShader("\"RenderType\" = \"Opaque\"", "1.0, 1.0, 1.0, 1.0") + "}\n";

// One sub-program painting the colour, for the keywords given (none: "").
std::string ColourSubProgram(const char* keywords, const char* colour)
{
    return std::string("SubProgram \"gles3\" { ") + keywords +
           " \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(" +
           colour + "); }\n#endif\n\" }\n";
}

// White, or yellow while the keyword MY_TINT is on.
const std::string kKeywordReplacement =
    "Shader \"Test/KeywordReplacement\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Cull Off "
    "Program \"vp\" { " +
    ColourSubProgram("", "1.0, 1.0, 1.0, 1.0") +
    ColourSubProgram("Keywords { \"MY_TINT\" }", "1.0, 1.0, 0.0, 1.0") + "} } } }\n";

// A red "Opaque" cube on a green untagged ground, seen from 10 units up by
// a camera clearing to blue.
class ReplacementRenderPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        LookDownOnGround(MaterialFromText(kGreenUntagged.c_str()));
        m_CubeMaterial = MaterialFromText(kRedOpaque.c_str());
        AddCube(m_CubeMaterial, Vector3f(0.0f, 1.0f, 0.0f));
        Shader* replacement = ShaderFromText(kReplacement);
        ASSERT_NE(nullptr, replacement);
        KeepAsset(replacement->GetInstanceID());
        m_Replacement = replacement->GetInstanceID();
    }
    FramePixels RenderWith(int shader, const char* tag)
    {
        RunPreRenderUpdates();
        m_Camera->StandaloneRender(kRenderFlagSetRenderTarget, shader, tag);
        GetGLESDevice().PresentFrame();
        return ReadDumpedFrame(m_Frame++);
    }
    int m_Replacement = 0;
    Orvix::Material* m_CubeMaterial = nullptr;
};

struct ReplacementCase
{
    const char* name;
    bool replace;
    const char* tag;
    std::vector<int> cube;
    std::vector<int> ground;
};

class ReplacementCaseTest : public ReplacementRenderPixelTest, public ::testing::WithParamInterface<ReplacementCase>
{
};

// Without a tag every material draws with the replacement's first
// subshader; with one, each material with the subshader its tag value
// picks, and a material without the tag is not drawn.
TEST_P(ReplacementCaseTest, ObjectsDrawWithTheReplacementSubshaderTheirTagPicks)
{
    const ReplacementCase& c = GetParam();
    const FramePixels frame = RenderWith(c.replace ? m_Replacement : 0, c.tag);
    EXPECT_EQ(c.cube, frame.RGBA(kSize / 2, kSize / 2)) << "the cube";
    EXPECT_EQ(c.ground, frame.RGBA(kSize / 2 + 40, kSize / 2)) << "the ground";
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacementCaseTest,
    ::testing::Values(ReplacementCase{"none", false, "", {255, 0, 0, 255}, {0, 255, 0, 255}},
                      ReplacementCase{"untagged", true, "", {255, 0, 255, 255}, {255, 0, 255, 255}},
                      ReplacementCase{"byRenderType", true, "RenderType", {255, 255, 255, 255}, {0, 0, 255, 255}}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

// The camera's own replacement shader applies to its frame renders too.
TEST_F(ReplacementRenderPixelTest, TheCamerasOwnReplacementShaderDrawsItsRenders)
{
    m_Camera->SetReplacementShader(m_Replacement, "RenderType");
    const FramePixels frame = RenderWith(0, "");
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), frame.RGBA(kSize / 2, kSize / 2));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), frame.RGBA(kSize / 2 + 40, kSize / 2));
}

// The replacement draws with the variant for the material's own keywords.
TEST_F(ReplacementRenderPixelTest, TheReplacementPicksTheVariantOfTheMaterialsKeywords)
{
    Shader* replacement = ShaderFromText(kKeywordReplacement);
    ASSERT_NE(nullptr, replacement);
    KeepAsset(replacement->GetInstanceID());
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}),
              RenderWith(replacement->GetInstanceID(), "RenderType").RGBA(kSize / 2, kSize / 2));
    m_CubeMaterial->EnableKeyword("MY_TINT");
    EXPECT_EQ((std::vector<int>{255, 255, 0, 255}),
              RenderWith(replacement->GetInstanceID(), "RenderType").RGBA(kSize / 2, kSize / 2));
}
}
