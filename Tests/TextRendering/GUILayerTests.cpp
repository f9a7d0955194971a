// The legacy GUI layer: which element a screen point hits, and the textured
// quad routine's errors.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/TextRendering/GUILayer.h"
#include "Runtime/TextRendering/GUITexture.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace gui_layer_tests
{
using TextRenderingPrivate::GUIElement;
using TextRenderingPrivate::GUILayer;
using TextRenderingPrivate::GUITexture;

// A camera with a GUI layer over the 64 x 64 target; elements are GUI
// textures placed in viewport units, half the screen wide by default.
class GUILayerTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The font engine and the element registry the layers draw from.
        EnsureModuleManagersStarted();
        GLESDeviceTest::SetUp();
        // The window matches the render target, so a viewport position times 64 is the pixel that
        // HitTest takes.
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
        Orvix::GameObject* go = Make("Camera", "Camera", "GUILayer");
        layer = static_cast<GUILayer*>(go->QueryComponentExactClassID(ClassID_GUILayer));
        ASSERT_NE(nullptr, layer);
    }
    void TearDown() override
    {
        // The game objects go while the GLES device still exists, because the base class takes it
        // down next. The layer pointer dies with its camera object.
        for (Orvix::GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        objects.clear();
        GLESDeviceTest::TearDown();
    }
    Orvix::GameObject* Make(const char* name, const char* a, const char* b)
    {
        // The component names end at the first null. An element passes null for b and gets one
        // component besides its Transform; with two names the last argument ends the list.
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", a, b, nullptr);
        objects.push_back(go);
        return go;
    }
    // The x and y of the position are the centre of the rectangle, z decides which element is in
    // front, and scale is the size. A new element is only queued: HitTest does not find it until
    // the layer has rendered.
    GUITexture* MakeElement(const Vector3f& position, const Vector3f& scale, int gameObjectLayer = 0)
    {
        Orvix::GameObject* go = Make("Element", "GUITexture", nullptr);
        go->SetLayer(gameObjectLayer);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetLocalScale(scale);
        return static_cast<GUITexture*>(go->QueryComponentExactClassID(ClassID_GUITexture));
    }

    GUILayer* layer = nullptr;
    std::vector<Orvix::GameObject*> objects;
};

TEST_F(GUILayerTest, TheLeftAndBottomEdgesHitTheRightAndTopEdgesDoNot)
{
    // Centred, half the screen: pixels 16 up to (not including) 48.
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 1.0f));
    layer->RenderGUILayer(); // applies the queued registration
    // The left edge is (0.5 - 0.25) x 64 = 16 and the width 0.5 x 64 = 32, which puts the right
    // edge at 48.
    const Rectf rect = element->GetScreenRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    EXPECT_FLOAT_EQ(16.0f, rect.x);
    EXPECT_FLOAT_EQ(32.0f, rect.width);
    struct Case
    {
        float x, y;
        bool hits;
    };
    // With the far edges left out, two elements that meet at x = 48 never both claim that point;
    // it belongs to the one on the right.
    const Case cases[] = {
        {16.0f, 30.0f, true},  // left edge
        {30.0f, 16.0f, true},  // bottom edge
        {48.0f, 30.0f, false}, // right edge
        {30.0f, 48.0f, false}, // top edge
        {47.5f, 47.5f, true},  {15.9f, 30.0f, false}, {30.0f, 30.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hits ? element : nullptr, layer->HitTest(Vector2f(c.x, c.y))) << c.x << ", " << c.y;
}

TEST_F(GUILayerTest, TheGreatestZWinsAndEqualZGoesToTheLowerInstanceID)
{
    GUITexture* a = MakeElement(Vector3f(0.5f, 0.5f, 1.0f), Vector3f(0.5f, 0.5f, 1.0f));
    GUITexture* b = MakeElement(Vector3f(0.5f, 0.5f, 1.0f), Vector3f(0.5f, 0.5f, 1.0f));
    // The test sorts the two by instance ID instead of assuming that IDs rise in the order of
    // creation.
    GUITexture* first = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    GUITexture* second = first == a ? b : a;
    layer->RenderGUILayer();
    EXPECT_EQ(first, layer->HitTest(Vector2f(32.0f, 32.0f)));
    // No render follows this move: unlike registration, a new z counts at the next HitTest.
    second->GetGameObject().GetTransform().SetLocalPosition(Vector3f(0.5f, 0.5f, 2.0f));
    EXPECT_EQ(second, layer->HitTest(Vector2f(32.0f, 32.0f)));
}

TEST_F(GUILayerTest, LayerTwoIsNeverHitAndDisabledElementsLeaveAtTheNextRender)
{
    // Its z of 5 beats the other element's 0, so it would win every hit if its layer were not
    // passed over.
    GUITexture* onTwo = MakeElement(Vector3f(0.5f, 0.5f, 5.0f), Vector3f(0.5f, 0.5f, 1.0f), 2);
    GUITexture* below = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 1.0f));
    layer->RenderGUILayer();
    EXPECT_EQ(below, layer->HitTest(Vector2f(32.0f, 32.0f)));
    // On the screen but outside both elements, which begin at pixel 16.
    EXPECT_EQ(nullptr, layer->HitTest(Vector2f(2.0f, 2.0f)));
    // Off screen: no hit at all.
    EXPECT_EQ(nullptr, layer->HitTest(Vector2f(-1.0f, 32.0f)));
    // The screen covers 0 up to but not including 64, so this is the first point past its right
    // edge.
    EXPECT_EQ(nullptr, layer->HitTest(Vector2f(64.0f, 32.0f)));

    // Disabling only queues the removal, so the element goes on answering until RenderGUILayer
    // applies it.
    below->SetEnabled(false);
    EXPECT_EQ(below, layer->HitTest(Vector2f(32.0f, 32.0f))) << "a change waits for the next render";
    layer->RenderGUILayer();
    EXPECT_EQ(nullptr, layer->HitTest(Vector2f(32.0f, 32.0f)));
    (void)onTwo;
}

TEST_F(GUILayerTest, DrawingANullTextureReportsItAndDrawsNothing)
{
    CapturedConsole console;
    TextRenderingPrivate::DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), nullptr, ColorRGBA32(255, 255, 255, 255),
                                         nullptr);
    EXPECT_TRUE(console.Contains("DrawGUITexture: texture is null"));
}

// A material handed to the textured-quad routine draws the texture whole:
// the tiling and offset it carries for "_MainTex" do not apply.
TEST_F(GUILayerTest, DrawingWithAMaterialIgnoresItsMainTextureTilingAndOffset)
{
    // The fragment stage writes plain green and samples nothing. The shader is there to give the
    // material a "_MainTex" property, and the checks read the material's values, not pixels.
    Shader* shader = Shader::CreateFromText(EngineString(
        "Shader \"Test/Textured\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n"
        " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
        "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" } } }\n"
        "} }\n"));
    ASSERT_NE(nullptr, shader);
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    Texture2D* texture = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, texture);
    const int mainTex = FastPropertyName::Intern("_MainTex");
    // Scale and offset differ from 1 and 0 on both axes, so a reset that missed one axis would
    // show.
    material->SetTextureScale(mainTex, Vector2f(2.0f, 3.0f));
    material->SetTextureOffset(mainTex, Vector2f(0.5f, 0.25f));
    TextRenderingPrivate::DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), texture, ColorRGBA32(255, 255, 255, 255),
                                         material);
    // The routine overwrites the values in the material itself and does not put them back, so a
    // caller that wants its own tiling again has to set it after the call.
    EXPECT_EQ(Vector2f(1.0f, 1.0f), material->GetTextureScale(mainTex));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), material->GetTextureOffset(mainTex));
    // The material refers to the shader, so it goes before it.
    DestroyObjectWithChecks(material);
    DestroyObjectWithChecks(texture);
    DestroyObjectWithChecks(shader);
}

TEST_F(GUILayerTest, ThePixelRectanglesOffsetDoesNotMoveATexturesRectangle)
{
    GUITexture* element = MakeElement(Vector3f(0.25f, 0.5f, 0.0f), Vector3f(0.5f, 0.25f, 1.0f));
    // The inset is added to the scaled rectangle: its x and y move the corner, and its width and
    // height enlarge the size.
    element->SetPixelInset(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    const Rectf a = element->GetScreenRect(Rectf(0.0f, 0.0f, 100.0f, 200.0f));
    const Rectf b = element->GetScreenRect(Rectf(50.0f, 70.0f, 100.0f, 200.0f));
    EXPECT_FLOAT_EQ(0.0f * 100.0f + 1.0f, a.x);
    // The lower edge is 0.5 - 0.25 / 2 = 0.375 of the height, so y is 75 + 2 = 77. The height is
    // 0.25 x 200 + 4 = 54.
    EXPECT_FLOAT_EQ(0.375f * 200.0f + 2.0f, a.y);
    EXPECT_FLOAT_EQ(50.0f + 3.0f, a.width);
    EXPECT_FLOAT_EQ(50.0f + 4.0f, a.height);
    // The second rectangle differs only in its corner of 50, 70. The result is the same, so it is
    // relative to that corner and not to the window.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

// What a final image filter of the layer's camera finds: whether the layer
// has drawn (and so taken in its queued elements) before the filter ran.
GUILayer* s_FilteredLayer = nullptr;
// Kept outside the test because the filter callback is a plain function with no argument for the
// test's own data.
bool s_LayerDrewBeforeFilter = false;
// Uses HitTest as a probe: the element is still queued when the render starts, so a hit here means
// the layer has already drawn. s_FilteredLayer must be set before the filter can run.
void NoteLayerState(Orvix::Component*, Object*, Object*)
{
    s_LayerDrewBeforeFilter = s_FilteredLayer->HitTest(Vector2f(32.0f, 32.0f)) != nullptr;
}

// The GUI is drawn over the finished image: after the camera's final image
// filters, so they do not filter it.
TEST_F(GUILayerTest, TheLayerDrawsAfterTheCamerasImageFilters)
{
    // The fixture does not create this manager, so the test makes it before the filtered render
    // and destroys it at the end.
    CreateTempRenderTextureManager();
    Camera* camera = static_cast<Camera*>(layer->GetGameObject().QueryComponentExactClassID(ClassID_Camera));
    camera->SetClearFlags(kCameraClearSolidColor);
    // RenderGUILayer is deliberately not called after this: taken in beforehand, the element would
    // be hit in the callback whatever the order of drawing.
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 1.0f));
    ImageFilter filter;
    filter.owner = camera;
    filter.callback = &NoteLayerState;
    filter.transformsToLDR = false;
    // Makes it a filter of the finished image, not one that runs between the opaque and the later
    // geometry.
    filter.afterOpaque = false;
    camera->AddImageFilter(filter);
    s_FilteredLayer = layer;
    // Starts as true so that a filter that never ran fails the check below; starting from false,
    // the test would pass without having seen anything.
    s_LayerDrewBeforeFilter = true;
    camera->StandaloneRender(kRenderFlagSetRenderTarget);
    EXPECT_FALSE(s_LayerDrewBeforeFilter);
    EXPECT_EQ(element, layer->HitTest(Vector2f(32.0f, 32.0f))) << "the layer drew in the render";
    camera->RemoveImageFilter(filter);
    // The layer is destroyed in TearDown, and the static pointer must not outlast it.
    s_FilteredLayer = nullptr;
    DestroyTempRenderTextureManager();
}
}
