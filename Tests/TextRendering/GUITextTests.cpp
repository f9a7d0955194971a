// Screen-space text: its stored form, its placement on screen and what it
// draws on the OpenGL ES device.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace gui_text_tests
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;

// A GUI text on a game object of its own, over DejaVu Sans at size 16 drawn
// with the game's text shader, on the 64 x 64 target.
class GUITextTest : public GLESDeviceTest
{
protected:
    // The label sits at (0.5, 0.5) by default. The position is a fraction of the rectangle it is
    // drawn in, so on the 64 x 64 target that is pixel (32, 32), and in a 640 x 480 rectangle it
    // is (320, 240).
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The font engine and the element registry the layers draw from.
        EnsureModuleManagersStarted();
        GLESDeviceTest::SetUp();
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
        go = CreateGameObjectWithComponents("Label", true, 0, "Transform", "GUIText", nullptr);
        ASSERT_NE(nullptr, go);
        text = static_cast<GUIText*>(go->QueryComponentExactClassID(ClassID_GUIText));
        ASSERT_NE(nullptr, text);
        go->GetTransform().SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    }
    void TearDown() override
    {
        // The label goes before the font and material it refers to by ID, and the cached text
        // meshes are flushed before the font they were laid out with is destroyed.
        DestroyGameObjectHierarchy(*go);
        TextRenderingPrivate::FlushTextMeshCache();
        // Walked backwards so that users go before what they use: the list {shader, texture,
        // material, font} is destroyed as font, material, texture, shader.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroySingleObject(*it);
        GLESDeviceTest::TearDown();
    }
    // The font is found by family name among the installed fonts and is added to the list that
    // TearDown destroys, so callers must not destroy it. Returns null, with a failed expectation,
    // when it cannot be made.
    Font* MakeDejaVuFont()
    {
        Font* font = Font::CreateDynamicFont({EngineString("DejaVu Sans")}, 16);
        EXPECT_NE(nullptr, font);
        if (font == nullptr)
            return nullptr;
        Orvix::Material* material = font->m_DefaultMaterial;
        Object* texture = static_cast<Texture*>(font->GetTexture());
        objects.insert(objects.end(), {texture, material, font});
        std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/DefaultResources/Font.shader");
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Shader* shader = Shader::CreateFromText(EngineString(source.c_str()));
        EXPECT_NE(nullptr, shader);
        // EXPECT does not leave the function, so a shader that failed to compile still has to be
        // kept away from the calls below.
        if (shader != nullptr && material != nullptr)
        {
            // Put at the front, not the end, so that the backward walk in TearDown destroys the
            // shader last, after the material that uses it.
            objects.insert(objects.begin(), shader);
            material->SetShaderInstanceID(shader->GetInstanceID());
        }
        return font;
    }
    // The bounding box (x, y, width, height) of the pixels whose red is above 0.
    Rectf CoveredPixels()
    {
        // Four bytes a pixel, with red first, which is why the test below reads the byte at index
        // * 4 with nothing added.
        std::vector<uint8_t> rgba(kTargetSize * kTargetSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kTargetSize, kTargetSize, rgba.data()));
        // The box starts inside out, so the first covered pixel sets all four sides. An x1 still
        // at -1 after the loops means that no pixel was covered.
        int x0 = kTargetSize, y0 = kTargetSize, x1 = -1, y1 = -1;
        for (int y = 0; y < kTargetSize; ++y)
            for (int x = 0; x < kTargetSize; ++x)
                if (rgba[(y * kTargetSize + x) * 4] > 0)
                {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        // Both ends are inclusive, hence the + 1: columns 16 to 20 make a width of 5. With no
        // covered pixel the result is all zeros, which callers tell by the width.
        return x1 < 0 ? Rectf(0.0f, 0.0f, 0.0f, 0.0f) : Rectf(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    Orvix::GameObject* go = nullptr;
    // Belongs to the game object above and goes with it; it is not in the list below.
    GUIText* text = nullptr;
    std::vector<Object*> objects;
};

TEST_F(GUITextTest, TheStoredFormPutsTheAnchorBeforeTheAlignment)
{
    TypeTree tree;
    GenerateTypeTree(*text, tree, 0);
    std::vector<std::string> names;
    // Only the direct children of the root are walked, so the parts of a compound field such as
    // m_PixelOffset do not appear among the names.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_Text", "m_Anchor", "m_Alignment",
                                               "m_PixelOffset", "m_LineSpacing", "m_TabSize", "m_Font", "m_Material",
                                               "m_FontSize", "m_FontStyle", "m_Color", "m_PixelCorrect", "m_RichText"};
    // Whole lists are compared, so a field that is added, missing, renamed or out of place fails
    // here.
    EXPECT_EQ(expected, names);
    for (const char* marked : {"m_Text", "m_Anchor", "m_Alignment"})
        EXPECT_NE(0u, tree.Root().FindByPath(marked).GetNode().m_MetaFlag & 2048u) << marked;
    // A field without the bit shows that the check above tells fields apart, and is not met by
    // every field alike.
    EXPECT_EQ(0u, tree.Root().FindByPath("m_TabSize").GetNode().m_MetaFlag & 2048u);
}

TEST_F(GUITextTest, ResetMakesItPixelCorrectAtTheUpperLeftWithPlainSpacing)
{
    // These three are moved away from their defaults first, so that Reset has something to undo.
    text->SetPixelCorrect(false);
    text->SetAnchor(4);
    text->SetLineSpacing(3.0f);
    text->Reset();
    EXPECT_TRUE(text->GetPixelCorrect());
    EXPECT_EQ(0, text->GetAnchor());
    EXPECT_EQ(0, text->GetAlignment());
    EXPECT_EQ(1.0f, text->GetLineSpacing());
    EXPECT_EQ(4.0f, text->GetTabSize());
    EXPECT_TRUE(text->GetRichText());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), text->GetColor());
}

TEST_F(GUITextTest, APixelCorrectTextAtTheCentreAnchorsAtTheCentrePixelPlusItsOffset)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(nullptr, font);
    text->SetFont(font->GetInstanceID());
    text->SetText("Hi");
    // Nothing is drawn in this test, so the rectangle may be larger than the 64 x 64 target.
    GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    // Upper left anchor: the block hangs right and down from (320, 240).
    EXPECT_FLOAT_EQ(320.0f, rect.x);
    // y grows upwards, so the top edge of the block is y + height, and that is the edge an upper
    // left anchor pins.
    EXPECT_FLOAT_EQ(240.0f, rect.y + rect.height);
    EXPECT_GT(rect.width, 0.0f);

    // The offset is in pixels and follows the same axes: 320 + 3 = 323, and 240 - 2 = 238, which
    // is two pixels lower on screen.
    text->SetPixelOffset(Vector2f(3.0f, -2.0f));
    const Rectf moved = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_FLOAT_EQ(323.0f, moved.x);
    EXPECT_FLOAT_EQ(238.0f, moved.y + moved.height);

    // Middle centre: the block's centre sits on the anchor.
    text->SetPixelOffset(Vector2f(0.0f, 0.0f));
    // Anchors count from 0 at the upper left, row by row, so 4 is the middle of the three by
    // three.
    text->SetAnchor(4);
    const Rectf centred = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    // Half a pixel of slack, because a block of odd size on whole pixels cannot have its centre on
    // a whole number: 15 wide from 313 has its centre at 320.5.
    EXPECT_NEAR(320.0f, centred.x + centred.width * 0.5f, 0.5f);
    EXPECT_NEAR(240.0f, centred.y + centred.height * 0.5f, 0.5f);
}

TEST_F(GUITextTest, AnEmptyTextDrawsNothingAndHasAnEmptyRectangle)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(nullptr, font);
    // The font is set and the text is not, so the empty rectangle comes from the empty text and
    // not from a missing font.
    text->SetFont(font->GetInstanceID());
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    EXPECT_EQ(0.0f, rect.width);
    EXPECT_EQ(0.0f, rect.height);
    // CoveredPixels counts any red above 0, so the target has to be black before the draw.
    ClearToBlack();
    text->RenderGUIElement(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    EXPECT_EQ(0.0f, CoveredPixels().width);
}

TEST_F(GUITextTest, TheDrawnPixelsLieInTheTextRectangleFromTheAnchorOn)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(nullptr, font);
    text->SetFont(font->GetInstanceID());
    text->SetText("HH");
    // On 64 pixels this is (0.25 * 64, 0.75 * 64) = (16, 48), the corner expected below.
    go->GetTransform().SetPosition(Vector3f(0.25f, 0.75f, 0.0f));
    const Rectf pixelRect(0.0f, 0.0f, kTargetSize, kTargetSize);
    const Rectf rect = text->GetScreenRect(pixelRect);
    ClearToBlack();
    text->RenderGUIElement(pixelRect);
    const Rectf covered = CoveredPixels();
    ASSERT_GT(covered.width, 0.0f);
    EXPECT_FLOAT_EQ(16.0f, rect.x);
    EXPECT_FLOAT_EQ(48.0f, rect.y + rect.height);
    // The covered box and the text rectangle are compared directly, as both count pixels from the
    // lower left. These four checks keep the glyphs inside; the ones after them keep the rectangle
    // from being much too large.
    EXPECT_GE(covered.x, rect.x);
    EXPECT_LE(covered.x + covered.width, rect.x + rect.width);
    EXPECT_GE(covered.y, rect.y);
    EXPECT_LE(covered.y + covered.height, rect.y + rect.height);
    // 'H' has a pixel of bearing each side; its cap stands near the line's top.
    EXPECT_LE(covered.x - rect.x, 2.0f);
    EXPECT_LE(rect.x + rect.width - (covered.x + covered.width), 2.0f);
    // The bottom has no such limit: 'H' does not go below the baseline, so the room the line keeps
    // for descenders stays empty.
    EXPECT_LE(rect.y + rect.height - (covered.y + covered.height), 6.0f);
}

TEST_F(GUITextTest, TheGlyphsAreDrawnThroughTheirCoverageNotAsBlocks)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(nullptr, font);
    text->SetFont(font->GetInstanceID());
    text->SetText("O");
    // Overrides the font's own size of 16, so that the hole in the letter is several pixels wide
    // and its middle is clear of the smoothed edge.
    text->SetFontSize(32);
    text->SetAnchor(4);
    const Rectf pixelRect(0.0f, 0.0f, kTargetSize, kTargetSize);
    ClearToBlack();
    text->RenderGUIElement(pixelRect);
    const Rectf covered = CoveredPixels();
    ASSERT_GT(covered.width, 8.0f);
    // The ring is drawn, the hole in its middle is not.
    const int cx = static_cast<int>(covered.x + covered.width * 0.5f);
    const int cy = static_cast<int>(covered.y + covered.height * 0.5f);
    // A glyph drawn as a filled quad would light this pixel.
    EXPECT_EQ(0, ReadPixel(cx, cy)[0]);
    // One pixel in from the left edge, as the outermost column may be only partly covered and so
    // too dim.
    EXPECT_GT(ReadPixel(static_cast<int>(covered.x) + 1, cy)[0], 128);
}

TEST_F(GUITextTest, WithoutAnyFontItDrawsNothingAndSaysSo)
{
    // With some text set, the missing font is the only reason for the failure.
    text->SetText("x");
    CapturedConsole console;
    Font* font = nullptr;
    Orvix::Material* material = nullptr;
    EXPECT_FALSE(text->GetFontAndMaterial(font, material));
    EXPECT_EQ(nullptr, font);
    EXPECT_EQ(nullptr, material);
    EXPECT_TRUE(console.Contains("Couldn't load default font!"));
    // With no font there is no material to make an instance of.
    EXPECT_EQ(nullptr, text->GetInstantiatedMaterial());
}

TEST_F(GUITextTest, AFontWithoutAMaterialUsesTheFontsMaterialAndTheInstanceIsMadeOnce)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(nullptr, font);
    text->SetFont(font->GetInstanceID());
    Font* usedFont = nullptr;
    Orvix::Material* usedMaterial = nullptr;
    // The text has no material of its own yet, so both results come from the font.
    ASSERT_TRUE(text->GetFontAndMaterial(usedFont, usedMaterial));
    EXPECT_EQ(font, usedFont);
    EXPECT_EQ(font->GetMaterialInstanceID(), usedMaterial->GetInstanceID());

    Orvix::Material* first = text->GetInstantiatedMaterial();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(usedMaterial, first);
    EXPECT_STREQ((std::string(usedMaterial->GetName()) + " (Instance)").c_str(), first->GetName());
    // The second call finds the first instance, which has become the text's own material, as the
    // ID below shows. Making another would lose the changes a script made to the first.
    EXPECT_EQ(first, text->GetInstantiatedMaterial());
    EXPECT_EQ(first->GetInstanceID(), text->GetMaterialInstanceID());
}

// The instance is what a script was handed: neither a later instance nor the
// element's end may take it from the script.
TEST_F(GUITextTest, AnInstanceOutlivesTheNextInstanceAndTheElement)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(nullptr, font);
    text->SetFont(font->GetInstanceID());
    Orvix::Material* first = text->GetInstantiatedMaterial();
    ASSERT_NE(nullptr, first);
    // IDs are kept and not just pointers, since looking up an ID tells whether the object still
    // exists, while a pointer to a destroyed object cannot be used.
    const int firstID = first->GetInstanceID();
    // Setting the shared font material again takes the instance off the text, so the next call has
    // to make a new one.
    text->SetMaterial(font->GetMaterialInstanceID());
    Orvix::Material* second = text->GetInstantiatedMaterial();
    ASSERT_NE(nullptr, second);
    const int secondID = second->GetInstanceID();
    EXPECT_NE(firstID, secondID);
    EXPECT_NE(nullptr, Object::IDToPointer(firstID)) << "the first instance was destroyed by the second";

    // A second element is needed for this half, because the fixture's own is destroyed only in
    // TearDown.
    Orvix::GameObject* other = CreateGameObjectWithComponents("Other", true, 0, "Transform", "GUIText", nullptr);
    ASSERT_NE(nullptr, other);
    GUIText* otherText = static_cast<GUIText*>(other->QueryComponentExactClassID(ClassID_GUIText));
    otherText->SetFont(font->GetInstanceID());
    Orvix::Material* held = otherText->GetInstantiatedMaterial();
    ASSERT_NE(nullptr, held);
    const int heldID = held->GetInstanceID();
    DestroyGameObjectHierarchy(*other);
    EXPECT_NE(nullptr, Object::IDToPointer(heldID)) << "the element took its instance with it";
    // The instances outlive their elements and are not in the fixture's list, so the test destroys
    // them. Each is looked up first, in case one is already gone.
    for (int id : {firstID, secondID, heldID})
        if (Object* instance = Object::IDToPointer(id))
            DestroySingleObject(instance);
}
}
