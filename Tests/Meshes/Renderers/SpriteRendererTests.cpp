/*
 * Checks how sprite renderers turn sprites into draws, by rendering on a recording device and
 * reading back strides, indices and raw vertex floats. The fixture makes renderers and sprites
 * over one shared 256x128 texture and destroys them after the test. Single draws go through Render
 * and batches through RenderMultiple on hand-made nodes; both take bindings that say whether the
 * pass reads normals and tangents. A test that draws several times clears the records in between,
 * because its draw counts and indices start from an empty list. One test swaps in a fencing device
 * and has to put the recording one back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace sprite_renderer_tests
{
using Orvix::GameObject;

// The four sprite layouts, by what the pass reads.
struct SpriteLayoutCase
{
    bool normal, tangent;
    uint32_t stride;
};
// Strides in bytes: position 12, colour 4 and UV 8 make 24; a normal adds 12 and a tangent 16, so
// both together give 24 + 12 + 16 = 52.
const SpriteLayoutCase kSpriteLayouts[] = {{false, false, 24}, {true, false, 36}, {false, true, 40}, {true, true, 52}};

class SpriteRendererTest : public RecordingDeviceTest
{
protected:
    // Vertex `v` carries the normal (0, 0, -scale) and the tangent (scale, 0, 0,
    // -1) where the layout has them: the columns of a matrix scaled by `scale`.
    static void ExpectSpriteFrame(const RecordingGfxDevice::RecordedDraw& draw, const SpriteLayoutCase& c, size_t v,
                                  float scale)
    {
        // The streamed flags name the failing layout, since callers run this in a loop over the
        // layouts.
        EXPECT_EQ(c.stride, draw.stride) << c.normal << c.tangent;
        // Keeps the float reads below inside the recorded bytes. A failed ASSERT leaves only this
        // helper, so the calling test goes on.
        ASSERT_GE(draw.vertices.size(), (v + 1) * c.stride);
        if (c.normal)
        {
            // The normal sits straight after the position, as floats 3 to 5, so its z is float 5.
            // Without normals the same float is the V coordinate, hence the condition.
            EXPECT_EQ(-scale, VertexFloat(draw, v, 5)) << "normal z";
        }
        if (c.tangent)
        {
            // The tangent is the last 16 bytes of the vertex: float 6 at stride 40, float 9 at
            // stride 52. Its w stays -1 whatever the scale is.
            const size_t tangentFloat = (c.stride - 16) / 4;
            EXPECT_EQ(scale, VertexFloat(draw, v, tangentFloat));
            EXPECT_EQ(-1.0f, VertexFloat(draw, v, tangentFloat + 3));
        }
    }

    void SetUp() override
    {
        // The classes have to be registered before a test creates textures, sprites or components.
        EnsureClassesAndMessagesReady();
        RecordingDeviceTest::SetUp();
        m_Texture = Texture2D::Create(256, 128, Orvix::kTexFormatRGBA32, false, false);
        ASSERT_NE(m_Texture, nullptr);
    }
    void TearDown() override
    {
        // Users go before what they refer to: renderers, then their sprites, then the texture the
        // sprites were cut from. The base fixture is torn down last, so the device is still there
        // while the objects go.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Sprite* sprite : m_Sprites)
            DestroyObjectWithChecks(sprite);
        DestroyObjectWithChecks(m_Texture);
        RecordingDeviceTest::TearDown();
    }
    SpriteRenderer& MakeRenderer()
    {
        // The nullptr ends the list of component names.
        GameObject* go = CreateGameObjectWithComponents("Sprite", true, 0, "Transform", "SpriteRenderer", nullptr);
        m_Objects.push_back(go);
        return *static_cast<SpriteRenderer*>(go->QueryComponentExactClassID(ClassID_SpriteRenderer));
    }
    // A 100x50 quad sprite, or, with triangleCount, a fan of that many
    // triangles over the same rectangle.
    Sprite& MakeSprite(int triangleCount = 0)
    {
        // At 100 pixels per unit with the pivot in the middle, the quad spans x from -0.5 to 0.5
        // and y from -0.25 to 0.25; the position and bounds checks in the tests rest on these
        // numbers.
        Sprite* sprite = Sprite::Create(m_Texture, Rectf(0, 0, 100, 50), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                        kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
        m_Sprites.push_back(sprite);
        if (triangleCount > 0)
        {
            // Vertex 0 is the hub at the lower left corner and triangleCount + 1 points follow
            // along the top edge. A fan of n triangles thus has n + 2 vertices and 3n indices: 333
            // triangles give 335 and 999.
            std::vector<Vector2f> vertices = {Vector2f(0, 0)};
            std::vector<uint16_t> indices;
            for (int i = 0; i <= triangleCount; ++i)
                vertices.push_back(Vector2f(100.0f * i / triangleCount, 50));
            // Triangle i joins the hub to top points i + 1 and i + 2, so the highest index is
            // triangleCount + 1, the last vertex pushed.
            for (int i = 0; i < triangleCount; ++i)
                indices.insert(indices.end(), {0, uint16_t(i + 1), uint16_t(i + 2)});
            // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
            // that returns void.
            EXPECT_TRUE(sprite->OverrideGeometry(vertices.data(), vertices.size(), indices.data(), indices.size()));
        }
        return *sprite;
    }
    // Position, colour and the first UV set are bound in each case; the two flags choose the
    // layout out of kSpriteLayouts that the renderer should write.
    static VertexInputBindings Bindings(bool normal, bool tangent)
    {
        VertexInputBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        bindings.Bind(kShaderChannelColor, kVertexInputColor);
        bindings.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0);
        if (normal)
            bindings.Bind(kShaderChannelNormal, kVertexInputNormal);
        // The tangent channel is fed through the fourth texture coordinate input, not through an
        // input of its own.
        if (tangent)
            bindings.Bind(kShaderChannelTangent, kVertexInputTexCoord3);
        return bindings;
    }
    // The matrix and transform type are read when the node is made, so a test must place the
    // object before calling this. The node points at the renderer, which has to stay alive until
    // the batch is drawn.
    static RenderNode NodeOf(SpriteRenderer& renderer)
    {
        RenderNode node;
        node.worldMatrix = renderer.GetWorldMatrix();
        node.renderer = &renderer;
        node.subMeshIndex = 0;
        node.transformType = renderer.GetTransformType();
        return node;
    }

    Texture2D* m_Texture = nullptr;

private:
    std::vector<GameObject*> m_Objects;
    std::vector<Sprite*> m_Sprites;
};

TEST_F(SpriteRendererTest, TheTintPacksInGammaOrLinearSpace)
{
    // Half grey is 127.5 of 255 and rounds to 128. In linear space the colour channels become
    // about 0.214, which gives 55, while alpha is not converted and stays 128. Values outside 0 to
    // 1 are clamped in both spaces.
    struct Case
    {
        ColorRGBAf color;
        int colorSpace;
        ColorRGBA32 expected;
    } cases[] = {
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), kGammaColorSpace, ColorRGBA32(128, 128, 128, 128)},
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), kLinearColorSpace, ColorRGBA32(55, 55, 55, 128)},
        {ColorRGBAf(1.5f, 0.0f, -1.0f, 1.0f), kGammaColorSpace, ColorRGBA32(255, 0, 0, 255)},
        {ColorRGBAf(1.5f, 0.0f, -1.0f, 1.0f), kLinearColorSpace, ColorRGBA32(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SpriteRenderer::ComputeTintColor(c.color, c.colorSpace))
            << c.color.r << " in colour space " << c.colorSpace;
}

TEST_F(SpriteRendererTest, WithoutASpriteNothingIsDrawnAndTheBoundsAreZero)
{
    SpriteRenderer& renderer = MakeRenderer();
    renderer.Render(0, Bindings(false, false));
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetWorldBounds().GetExtent());
    // Starting at 1 shows that the refused call still writes zero to both counts, rather than
    // leaving them alone.
    uint32_t vertices = 1, indices = 1;
    EXPECT_FALSE(renderer.GetGeometryCounts(vertices, indices));
    EXPECT_EQ(0u, vertices + indices);
}

TEST_F(SpriteRendererTest, ASpriteIsDrawnAloneWithItsColourAndTexture)
{
    SpriteRenderer& renderer = MakeRenderer();
    Sprite& sprite = MakeSprite();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    renderer.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(Vector3f(3, 0, 0), renderer.GetWorldBounds().GetCenter());
    // The flat quad still has a z extent of 0.1 in its bounds.
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.1f), renderer.GetWorldBounds().GetExtent());

    ASSERT_NE(renderer.GetCustomProperties(), nullptr);
    EXPECT_EQ(m_Texture->GetTextureID().m_ID,
              renderer.GetCustomProperties()->GetTextureID(FastPropertyName::Intern("_MainTex")).m_ID);
    // The vector holds 1/width in x, the width in z and the height in w.
    const float* texelSize = renderer.GetCustomProperties()->GetVector(FastPropertyName::Intern("_MainTex_TexelSize"));
    ASSERT_NE(texelSize, nullptr);
    EXPECT_FLOAT_EQ(1.0f / 256, texelSize[0]);
    EXPECT_FLOAT_EQ(256.0f, texelSize[2]);
    EXPECT_FLOAT_EQ(128.0f, texelSize[3]);

    renderer.Render(0, Bindings(false, false));
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(24u, draw.stride);
    // Two triangles that share the edge between vertices 1 and 2.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), std::vector<uint16_t>(draw.indices.begin(), draw.indices.begin() + 6));
    EXPECT_EQ(-0.5f, VertexFloat(draw, 0, 0)) << "drawn in local units: the world matrix places it";
    EXPECT_EQ(0.25f, VertexFloat(draw, 0, 1));
    ColorRGBA32 color;
    // In the 24-byte layout the colour follows the three position floats, at byte 12. It is copied
    // out because the recorded data is plain bytes.
    memcpy(&color, draw.vertices.data() + 12, 4);
    EXPECT_EQ(ColorRGBA32::FromColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f)), color);
    // The sprite covers the lowest 50 rows of a texture 128 high, so its top edge has v = 50/128.
    EXPECT_FLOAT_EQ(50.0f / 128, VertexFloat(draw, 0, 5)) << "v of the upper left corner";
}

TEST_F(SpriteRendererTest, NormalsAndTangentsAreWrittenOnlyWhenThePassReadsThem)
{
    SpriteRenderer& renderer = MakeRenderer();
    Sprite& sprite = MakeSprite();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    for (const SpriteLayoutCase& c : kSpriteLayouts)
    {
        // Without this the draw count would be 2 on the second layout and draw 0 would still be
        // the first layout's.
        device.ClearRecords();
        renderer.Render(0, Bindings(c.normal, c.tangent));
        ASSERT_EQ(1u, device.GetDraws().size());
        ExpectSpriteFrame(device.GetDraws()[0], c, 1, 1.0f);
    }
}

TEST_F(SpriteRendererTest, BatchesHoldAtMost2048Indices)
{
    // 999 + 999 fit one batch; another 102 would pass 2048.
    SpriteRenderer& a = MakeRenderer();
    SpriteRenderer& b = MakeRenderer();
    SpriteRenderer& c = MakeRenderer();
    // Has no sprite. Placed between a and b in the node list, it must neither add indices nor
    // split their batch.
    SpriteRenderer& empty = MakeRenderer();
    a.SetSprite(PPtr<Sprite>(&MakeSprite(333)));
    b.SetSprite(PPtr<Sprite>(&MakeSprite(333)));
    c.SetSprite(PPtr<Sprite>(&MakeSprite(34)));
    b.GetGameObject().GetTransform().SetPosition(Vector3f(10, 0, 0));
    RenderNode nodes[4] = {NodeOf(a), NodeOf(empty), NodeOf(b), NodeOf(c)};
    // The nodes decide what is drawn and in which order; the renderer the call is made on is just
    // the entry point, and in the second call below it is not among the nodes.
    a.RenderMultiple(nodes, 4, true, Bindings(false, false));
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(1998u, device.GetDraws()[0].ranges.at(0).indexCount);
    EXPECT_EQ(102u, device.GetDraws()[1].ranges.at(0).indexCount);
    // The second sprite's vertices follow the first's, moved by its own matrix.
    EXPECT_EQ(uint16_t(335), device.GetDraws()[0].indices.at(999)) << "indices offset by the first sprite's vertices";
    // Vertex 335 is the second sprite's hub: local x -0.5 plus its object's 10 gives 9.5. Batched
    // vertices are therefore in world space, unlike those of a single draw.
    EXPECT_FLOAT_EQ(9.5f, VertexFloat(device.GetDraws()[0], 335, 0));

    device.ClearRecords();
    SpriteRenderer& big = MakeRenderer();
    big.SetSprite(PPtr<Sprite>(&MakeSprite(1000)));
    // The 3000 indices of the big sprite end the batch before it, and c after it starts a new one.
    // The two c nodes are not joined across it, which keeps the node order.
    RenderNode more[3] = {NodeOf(c), NodeOf(big), NodeOf(c)};
    a.RenderMultiple(more, 3, true, Bindings(false, false));
    ASSERT_EQ(3u, device.GetDraws().size()) << "a sprite over the budget goes alone";
    EXPECT_EQ(3000u, device.GetDraws()[1].ranges.at(0).indexCount);
}

TEST_F(SpriteRendererTest, BatchedSpritesGetTheNormalsAndTangentsThePassReads)
{
    SpriteRenderer& a = MakeRenderer();
    SpriteRenderer& b = MakeRenderer();
    a.SetSprite(PPtr<Sprite>(&MakeSprite()));
    b.SetSprite(PPtr<Sprite>(&MakeSprite()));
    // The second node's matrix is scaled by 2: its normal and tangent are the
    // matrix's columns, not normalised.
    b.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    for (const SpriteLayoutCase& c : kSpriteLayouts)
    {
        device.ClearRecords();
        RenderNode nodes[2] = {NodeOf(a), NodeOf(b)};
        a.RenderMultiple(nodes, 2, true, Bindings(c.normal, c.tangent));
        ASSERT_EQ(1u, device.GetDraws().size());
        ExpectSpriteFrame(device.GetDraws()[0], c, 1, 1.0f);
        // A quad has four vertices, so vertex 5 is vertex 1 of the second sprite.
        ExpectSpriteFrame(device.GetDraws()[0], c, 5, 2.0f);
    }
}

// A threaded device replays a sprite batch later and reads the sprites' own
// vertices then: the batch is fenced, and changing or destroying a sprite it
// read waits for that fence first.
TEST_F(SpriteRendererTest, ChangingOrDestroyingABatchedSpriteWaitsForTheDrawsFence)
{
    FencingGfxDevice fencing;
    // The device is set before the batch is drawn, so that the fence is placed on it and later
    // waits are counted there.
    SetGfxDevice(&fencing);
    SpriteRenderer& a = MakeRenderer();
    SpriteRenderer& b = MakeRenderer();
    Sprite& kept = MakeSprite();
    // Not made with MakeSprite: the test destroys this sprite itself, and TearDown would destroy
    // it a second time if it were in the fixture's list.
    Sprite* destroyed = Sprite::Create(m_Texture, Rectf(0, 0, 100, 50), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                       kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    ASSERT_NE(nullptr, destroyed);
    a.SetSprite(PPtr<Sprite>(&kept));
    b.SetSprite(PPtr<Sprite>(destroyed));
    RenderNode nodes[2] = {NodeOf(a), NodeOf(b)};
    a.RenderMultiple(nodes, 2, true, Bindings(false, false));
    ASSERT_EQ(1u, fencing.GetDraws().size());
    EXPECT_EQ(1u, fencing.placed);
    // Drawing places one fence for the whole batch and does not wait for it.
    EXPECT_TRUE(fencing.waits.empty());

    const Vector2f corners[3] = {Vector2f(0, 0), Vector2f(100, 0), Vector2f(0, 50)};
    const uint16_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(kept.OverrideGeometry(corners, 3, triangle, 3));
    EXPECT_EQ(std::vector<uint32_t>{1u}, fencing.waits) << "new geometry waits for the draw";
    ASSERT_TRUE(kept.OverrideGeometry(corners, 3, triangle, 3));
    EXPECT_EQ(std::vector<uint32_t>{1u}, fencing.waits) << "no draw read it since";
    // This sprite was read by the same batch but has not been waited for yet, so fence 1 is waited
    // for again: the wait on the other sprite did not count for it.
    DestroyObjectWithChecks(destroyed);
    EXPECT_EQ((std::vector<uint32_t>{1u, 1u}), fencing.waits) << "destruction waits for the draw";
    // TearDown still destroys the renderers and sprites, and the fencing device is a local that is
    // gone by then.
    SetGfxDevice(&device);
}

TEST_F(SpriteRendererTest, SettingTheSameSpriteAgainChangesNothing)
{
    SpriteRenderer& renderer = MakeRenderer();
    Sprite& sprite = MakeSprite();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // Called for its side effect: computing the bounds clears the dirty flag, so the next check
    // can tell whether SetSprite raised it again.
    renderer.GetWorldBounds();
    ASSERT_FALSE(renderer.AreBoundsDirty());
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    EXPECT_FALSE(renderer.AreBoundsDirty());
    // Going from a sprite to none is a real change and makes the bounds dirty.
    renderer.SetSprite(PPtr<Sprite>());
    EXPECT_TRUE(renderer.AreBoundsDirty());
}
}
