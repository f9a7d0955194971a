// A camera rendering into a readable cube map: each chosen face's pixels
// land in the cube map's image, which is then uploaded.
#include <cmath>

#include "Runtime/Textures/Texture/Cubemap.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace cubemap_render_tests
{
const std::string kRedShader =
    "Shader \"Test/FlatRed\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version "
    "300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n\" } } } } }\n";

class CubemapRenderPixelTest : public GroundAndCubePixelTest
{
protected:
    void TearDown() override
    {
        if (m_Cube != nullptr)
            DestroyObjectWithChecks(m_Cube);
        GroundAndCubePixelTest::TearDown();
    }
    Cubemap* m_Cube = nullptr;
};

// A camera 2 units above a red ground under a blue clear: the face looking
// down (-Y, face 3) shows the ground, the one looking up (+Y, face 2) the clear.
TEST_F(CubemapRenderPixelTest, TheChosenFacesReadTheirViewsAndTheOthersStayAsTheyWere)
{
    m_Material = PPtr<Orvix::Material>(MaterialFromText(kRedShader.c_str()));
    MakeRenderer("ground", MakeGround(), Vector3f(0.0f, 0.0f, 0.0f));
    Camera& camera = MakeCamera(Vector3f(0.0f, 2.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    m_Cube = static_cast<Cubemap*>(Object::CreateByClassID(ClassID_Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    m_Cube->Reset();
    ASSERT_TRUE(m_Cube->InitTexture(16, 16, Orvix::kTexFormatARGB32, 0, 6, 0));
    m_Cube->SetIsReadable(true);
    const ColorRGBAf before = m_Cube->GetPixel(0, 8, 8);

    ASSERT_TRUE(camera.RenderToCubemap(m_Cube, (1 << 2) | (1 << 3)));
    const ColorRGBAf up = m_Cube->GetPixel(2, 8, 8);
    const ColorRGBAf down = m_Cube->GetPixel(3, 8, 8);
    const ColorRGBAf side = m_Cube->GetPixel(0, 8, 8);
    EXPECT_NEAR(0.0f, up.r, 0.01f);
    EXPECT_NEAR(1.0f, up.b, 0.01f);
    EXPECT_NEAR(1.0f, down.r, 0.01f);
    EXPECT_NEAR(0.0f, down.b, 0.01f);
    EXPECT_TRUE(side == before) << "a face not asked for keeps its pixels";
    EXPECT_EQ(1, m_Cube->GetStoredColorSpace());
}
}
