#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace text_mesh_tests
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMesh;

// A text mesh with a mesh renderer on a game object of its own, over the fixed font.
class TextMeshTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        font = MakeFixedFont();
        font->m_PixelScale = 0.1f;
        go = CreateGameObjectWithComponents("Label", true, 0, "Transform", nullptr);
        ASSERT_NE(nullptr, go);
        renderer = ObjectCast<MeshRenderer>(AddComponent(*go, ClassID_MeshRenderer, nullptr));
        text = ObjectCast<TextMesh>(AddComponent(*go, ClassID_TextMesh, nullptr));
        ASSERT_NE(nullptr, text);
        ASSERT_NE(nullptr, renderer);
        text->SetFont(font->GetInstanceID());
        text->SetCharacterSize(0.1f);
    }
    void TearDown() override
    {
        // The object goes first, then the cached layouts, and the base fixture last, so no layout
        // made with this test's font is left for the next test.
        DestroyGameObjectHierarchy(*go);
        TextRenderingPrivate::FlushTextMeshCache();
        FontTest::TearDown();
    }
    std::vector<Vector3f> Positions()
    {
        // The positions are a copy and don't follow later rebuilds, so a test has to call this
        // again after a change.
        Mesh* mesh = text->GetOrCreateTextMeshMesh();
        std::vector<Vector3f> positions(static_cast<size_t>(mesh->GetVertexCount()));
        if (!positions.empty())
            mesh->ExtractVertices(positions.data());
        return positions;
    }
    static float Width(const std::vector<Vector3f>& p, int quad)
    {
        // Takes the spread over all four corners, so the order of the corners doesn't matter. p
        // must hold the whole quad.
        float lo = p[4 * quad].x, hi = p[4 * quad].x;
        for (int v = 1; v < 4; ++v)
        {
            lo = std::min(lo, p[4 * quad + v].x);
            hi = std::max(hi, p[4 * quad + v].x);
        }
        return hi - lo;
    }
    static float Top(const std::vector<Vector3f>& p, int quad)
    {
        // In the mesh y grows upwards, so the top is the largest y.
        float top = p[4 * quad].y;
        for (int v = 1; v < 4; ++v)
            top = std::max(top, p[4 * quad + v].y);
        return top;
    }

    Font* font = nullptr;
    Orvix::GameObject* go = nullptr;
    MeshRenderer* renderer = nullptr;
    TextMesh* text = nullptr;
};

TEST_F(TextMeshTest, AFontPixelIsCharacterSizeTimesPixelScaleAndLinesGoDown)
{
    text->SetText("A\nB");
    const std::vector<Vector3f> p = Positions();
    ASSERT_EQ(16u, p.size()); // 4 x 3 positions + 4
    EXPECT_NEAR(0.08f, Width(p, 0), 1e-6f);  // 8 pixels
    // Quad 1 belongs to the line break, so B is quad 2.
    EXPECT_NEAR(-0.1f, Top(p, 2) - Top(p, 0), 1e-6f); // one line of 10 pixels down
    for (const Vector3f& v : p)
        EXPECT_LE(v.y, 1e-6f);
    EXPECT_EQ(text->GetOrCreateTextMeshMesh(), static_cast<Mesh*>(renderer->GetSharedMesh()));
}

TEST_F(TextMeshTest, OffsetZMovesTheTextWithoutScalingIt)
{
    text->SetText("A");
    text->SetOffsetZ(2.5f);
    const std::vector<Vector3f> p = Positions();
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(0.08f, Width(p, 0), 1e-6f);
    for (const Vector3f& v : p)
        EXPECT_FLOAT_EQ(2.5f, v.z);
}

TEST_F(TextMeshTest, OnlyAChangedValueRebuildsTheMesh)
{
    text->SetText("AB");
    Mesh* mesh = text->GetOrCreateTextMeshMesh();
    ASSERT_GT(mesh->GetVertexCount(), 0);
    mesh->Clear(false); // a rebuild would fill it again
    text->SetText("AB");
    // White is the colour already in use, and 0.1 the size from SetUp, so none of these three
    // calls may fill the mesh.
    text->SetColor(ColorRGBA32(255, 255, 255, 255));
    text->SetCharacterSize(0.1f);
    EXPECT_EQ(0, mesh->GetVertexCount());
    text->SetColor(ColorRGBA32(255, 0, 0, 255));
    // The mesh is read through the old pointer without asking for it again, so the setter itself
    // must have refilled this same object.
    EXPECT_GT(mesh->GetVertexCount(), 0);
    mesh->Clear(false);
    text->SetText("AC");
    EXPECT_GT(mesh->GetVertexCount(), 0);
}

// Records replaced at run time reach the text laid out with the font before;
// a font read from a file leaves the text meshes alone.
TEST_F(TextMeshTest, AFontAwakenedAtRunTimeLaysTheTextOutAgain)
{
    struct Case
    {
        AwakeFromLoadMode mode;
        float width; // of the A quad after the awakening
    };
    const Case cases[] = {{kAwakeDefault, 0.16f}, {kAwakeLoadedFromFile, 0.08f}};
    const std::vector<TextRenderingPrivate::CharacterInfo> narrow = font->GetCharacterInfos();
    text->SetText("A");
    for (const Case& c : cases)
    {
        // Each pass starts from the narrow records: the flush drops cached layouts, among them the
        // one an earlier pass made with wide records, and the update builds the mesh anew.
        font->SetCharacterInfos(narrow);
        TextRenderingPrivate::FlushTextMeshCache();
        text->UpdateTextMesh();
        ASSERT_NEAR(0.08f, Width(Positions(), 0), 1e-6f);
        std::vector<TextRenderingPrivate::CharacterInfo> wide = narrow;
        for (TextRenderingPrivate::CharacterInfo& info : wide)
            info.vert.width = 16.0f;
        // The field is written directly instead of through the setter, so a new layout can come
        // only from OnCreatedOrLoaded below. The default mode gives 16 x 0.01 = 0.16; after a load
        // from file the old 0.08 stays.
        font->m_CharacterRects = wide;
        font->OnCreatedOrLoaded(c.mode);
        EXPECT_NEAR(c.width, Width(Positions(), 0), 1e-6f) << c.mode;
    }
}

// The bounds are the laid-out text rectangle (two lines here, the second
// one empty) placed like the vertices, not just the glyphs.
TEST_F(TextMeshTest, TheBoundsAreTheTextRectanglePlacedLikeTheVertices)
{
    text->SetOffsetZ(2.5f);
    text->SetText("A\n");
    const AABB bounds = text->GetOrCreateTextMeshMesh()->GetLocalAABB();
    const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
    // The rectangle is 8 pixels wide and 20 high at 0.01 each, hanging down from y = 0. The text
    // is flat, so both z ends equal the offset.
    EXPECT_NEAR(0.0f, low.x, 1e-6f);
    EXPECT_NEAR(0.08f, high.x, 1e-6f);
    EXPECT_NEAR(-0.2f, low.y, 1e-6f) << "two lines of 10 pixels";
    EXPECT_NEAR(0.0f, high.y, 1e-6f);
    EXPECT_NEAR(2.5f, low.z, 1e-6f);
    EXPECT_NEAR(2.5f, high.z, 1e-6f);
    // The submesh's box holds its glyphs where they are drawn.
    Mesh& mesh = *text->GetOrCreateTextMeshMesh();
    MinMaxAABB glyphs;
    // Every vertex counts, also those of the line break and of the extra last quad.
    for (const Vector3f& p : Positions())
        glyphs.Encapsulate(p);
    ASSERT_EQ(1u, mesh.GetSubMeshCount());
    EXPECT_EQ(AABB(glyphs), mesh.GetSubMesh(0).localAABB);
}
}
