// The built default font drawn on the OpenGL ES device (Mesa, 64 x 64) through
// a GUI text: glyphs come out as their coverage, not as filled quads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace default_font_pixel_tests
{
using namespace data_builder_test_support;

// Reads in binary mode, so the text reaches the project byte for byte. A path that cannot be
// opened gives an empty string and no error of its own.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DefaultFontPixelTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureBuilderReady();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // The cached text meshes go first, while the device that the base fixture is about to tear
        // down still exists.
        TextRenderingPrivate::FlushTextMeshCache();
        GLESDeviceTest::TearDown();
    }
};

TEST_F(DefaultFontPixelTest, AGUITextInTheDefaultFontDrawsTheGlyphsCoverage)
{
    SourceProject project;
    const std::string assets = ORVIX_GAME_ASSETS;
    project.Write({{"ProjectSettings.json", MinimalProjectSettings()},
                   {"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})"},
                   {"DefaultResources/Arial.asset.json", ReadText(assets + "/DefaultResources/Arial.asset.json")},
                   {"DefaultResources/Font.shader", ReadText(assets + "/DefaultResources/Font.shader")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    InitializeBuiltinResources();
    TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(view.Read("library/orvix default resources", 10102));
    ASSERT_NE(nullptr, font);

    GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    Orvix::GameObject* go = CreateGameObjectWithComponents("Label", true, 0, "Transform", "GUIText", nullptr);
    ASSERT_NE(nullptr, go);
    // The cast is unchecked: it relies on "GUIText" standing in the component list above.
    TextRenderingPrivate::GUIText* text = static_cast<TextRenderingPrivate::GUIText*>(go->QueryComponentExactClassID(ClassID_GUIText));
    // Half of the 64-pixel target in each direction puts the text at pixel (32, 32), the one read
    // for the hole below.
    go->GetTransform().SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    text->SetFont(font->GetInstanceID());
    text->SetText("Battle");
    text->SetFontSize(24);
    text->SetAnchor(4);
    // Nothing is measured from the "Battle" draw, since the second clear wipes it. It makes the
    // "O" a change of text and size on a component that has already drawn.
    ClearToBlack();
    text->RenderGUIElement(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    text->SetText("O");
    text->SetFontSize(32);
    ClearToBlack();
    text->RenderGUIElement(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    // Used only in the failure message of the hole check, to show where the text was laid out.
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    int lit = 0;
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x)
            lit += ReadPixel(x, y)[0] > 0 ? 1 : 0;
    // The two checks work as a pair. A filled quad would pass this count but light the centre, and
    // an empty draw would keep the centre dark but fail here. The count covers all 4096 pixels, by
    // their red channel.
    EXPECT_GT(lit, 20);
    // The hole of the O stays dark.
    EXPECT_EQ(0, ReadPixel(32, 32)[0]) << rect.x << " " << rect.y << " " << rect.width << " " << rect.height;
    DestroyGameObjectHierarchy(*go);
}
}
