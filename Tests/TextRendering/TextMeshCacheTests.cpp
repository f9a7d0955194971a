/*
 * Exercises the text mesh cache through GetCachedTextMesh, which returns an existing entry when
 * text and settings match and makes one otherwise. The tests tell a hit from a miss by comparing
 * entry pointers and by the cache size. The cache outlives a single test, so the fixture flushes
 * it on both sides, and entry age is counted in frames of a TimeManager that the fixture installs
 * and steps by hand. The last tests feed an entry's stored cursor positions to the functions that
 * turn an index into a point and back.
 */
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingServicesImpl.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace text_mesh_cache_tests
{
using TextRenderingPrivate::CachedTextMesh;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GetCachedTextMesh;
using TextRenderingPrivate::GetTextMeshCacheSize;
using TextRenderingPrivate::TextMeshRequest;

// The cache with a time manager of its own, so frames can be counted.
class TextMeshCacheTest : public FontTest
{
protected:
    // The base fixture comes first, then the flush, so entries left by earlier tests can't change
    // the sizes counted here. The time manager has to be in the context before a test makes its
    // first request.
    void SetUp() override
    {
        FontTest::SetUp();
        TextRenderingPrivate::FlushTextMeshCache();
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
    }
    // Undoes SetUp in reverse. The cache is flushed while the manager and the base fixture are
    // still up, and the context slot is cleared before the manager is destroyed so that it never
    // holds a dangling pointer.
    void TearDown() override
    {
        TextRenderingPrivate::FlushTextMeshCache();
        SetManagerInContext(kTimeManagerIndex, nullptr);
        DestroySingleObject(time);
        FontTest::TearDown();
    }
    // Steps one Update at a time until the count is reached. It can't go back: a frame already
    // passed leaves the count as it is.
    void AdvanceTo(int frame)
    {
        while (time->GetFrameCount() < frame)
            time->Update();
    }
    // The entry belongs to the cache, so the pointer is good only until a collection or flush
    // removes it.
    CachedTextMesh* Get(const std::u16string& text, const TextMeshRequest& request)
    {
        return GetCachedTextMesh(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), request);
    }
    // Leaves all settings but the font at their defaults, so two calls with the same font give
    // equal requests and must find the same entry.
    TextMeshRequest Request(Font* font)
    {
        TextMeshRequest request;
        request.font = font;
        return request;
    }

    // Owned by the fixture and registered in the manager context for the length of one test.
    TimeManager* time = nullptr;
};

TEST_F(TextMeshCacheTest, AnEntryUnusedForMoreThanFiveFramesIsCollected)
{
    Font* font = MakeFixedFont();
    AdvanceTo(10);
    Get(u"hello", Request(font));
    ASSERT_EQ(1u, GetTextMeshCacheSize());
    // Last used in frame 10, the entry is 5 frames old at 15 and stays; at 16 it is 6 old and
    // goes. Collecting in each frame also shows that a collection doesn't count as a use.
    for (int frame = 11; frame <= 15; ++frame)
    {
        AdvanceTo(frame);
        TextRenderingPrivate::CollectUnusedTextMeshes();
        EXPECT_EQ(1u, GetTextMeshCacheSize()) << frame;
    }
    AdvanceTo(16);
    TextRenderingPrivate::CollectUnusedTextMeshes();
    EXPECT_EQ(0u, GetTextMeshCacheSize());
}

// The engine's teardown releases the cached meshes before it deletes the objects.
TEST_F(TextMeshCacheTest, TheEnginesTeardownReleasesTheCachedMeshes)
{
    Font* font = MakeFixedFont();
    CachedTextMesh* entry = Get(u"bye", Request(font));
    ASSERT_NE(nullptr, entry);
    // The ID is taken now because the entry is gone after the release; looking it up later shows
    // whether the mesh object still exists.
    const int mesh = entry->mesh.GetInstanceID();
    ASSERT_NE(nullptr, Object::IDToPointer(mesh));
    GetTextRenderingModuleServices().ReleaseTextRenderingData();
    EXPECT_EQ(0u, GetTextMeshCacheSize());
    EXPECT_EQ(nullptr, Object::IDToPointer(mesh));
}

TEST_F(TextMeshCacheTest, ARequestKeepsItsEntryAliveAndTheOthersKeepTheirOrder)
{
    Font* font = MakeFixedFont();
    AdvanceTo(10);
    CachedTextMesh* a = Get(u"a", Request(font));
    Get(u"b", Request(font));
    CachedTextMesh* c = Get(u"c", Request(font));
    // Only a and c are requested again here. At frame 16 they are 2 frames old, while b, last used
    // at 10, is 6 old and is the one collected.
    AdvanceTo(14);
    EXPECT_EQ(a, Get(u"a", Request(font)));
    EXPECT_EQ(c, Get(u"c", Request(font)));
    AdvanceTo(16);
    TextRenderingPrivate::CollectUnusedTextMeshes();
    ASSERT_EQ(2u, GetTextMeshCacheSize());
    // A new request for "b" makes a third entry after the two survivors.
    Get(u"b", Request(font));
    EXPECT_EQ(3u, GetTextMeshCacheSize());
    EXPECT_EQ(a, Get(u"a", Request(font)));
}

TEST_F(TextMeshCacheTest, RequestsDifferingInOneSettingMakeSeparateEntries)
{
    Font* font = MakeFixedFont();
    const TextMeshRequest base = Request(font);
    CachedTextMesh* first = Get(u"text", base);
    EXPECT_EQ(first, Get(u"text", base));

    TextMeshRequest alpha = base;
    alpha.color.a = 254;
    TextMeshRequest wrap = base;
    wrap.wrapWidth = 20.0f;
    TextMeshRequest spacing = base;
    spacing.lineSpacing = 2.0f;
    TextMeshRequest rich = base;
    rich.richText = true;
    TextMeshRequest pixel = base;
    pixel.pixelCorrect = true;
    // Each variant differs from base in one field, so a field left out of the comparison would
    // return first here.
    for (const TextMeshRequest* r : {&alpha, &wrap, &spacing, &rich, &pixel})
        EXPECT_NE(first, Get(u"text", *r));
    // Base and five variants. The two requests below differ in the text alone, one by the case of
    // a letter and one by length.
    EXPECT_EQ(6u, GetTextMeshCacheSize());
    EXPECT_NE(first, Get(u"texT", base));
    EXPECT_NE(first, Get(u"tex", base));
}

TEST_F(TextMeshCacheTest, AlignmentOfTheAnchorColumnIsStoredAsThatColumn)
{
    Font* font = MakeFixedFont();
    TextMeshRequest request = Request(font);
    // Anchors run in rows of three, so 5 lies in column 5 % 3 = 2. Alignment 3 is replaced by that
    // column before the lookup, which is why asking for 2 outright finds the same entry.
    request.anchor = 5;
    request.alignment = 3;
    CachedTextMesh* entry = Get(u"x", request);
    EXPECT_EQ(2, entry->alignment);
    EXPECT_EQ(5, entry->anchor);
    request.alignment = 2;
    EXPECT_EQ(entry, Get(u"x", request));
}

TEST_F(TextMeshCacheTest, AnyAnchorReusesAnEntryAndIsStoredAsUpperLeft)
{
    Font* font = MakeFixedFont();
    TextMeshRequest request = Request(font);
    request.anchor = 7;
    request.alignment = 1;
    CachedTextMesh* entry = Get(u"x", request);
    // Anchor 9 matches an entry whatever its anchor, here 7, and the differing alignment doesn't
    // prevent the match. With no entry for the text, as for "y" below, a new one is made with
    // anchor 0.
    request.anchor = 9;
    request.alignment = 0;
    EXPECT_EQ(entry, Get(u"x", request));
    TextMeshRequest other = Request(font);
    other.anchor = 9;
    EXPECT_EQ(0, Get(u"y", other)->anchor);
}

TEST_F(TextMeshCacheTest, SizeAndStyleOverridesOfAFixedFontAreDroppedWithAWarning)
{
    Font* font = MakeFixedFont();
    CapturedConsole console;
    TextMeshRequest request = Request(font);
    request.fontSize = 20;
    request.style = 1;
    CachedTextMesh* entry = Get(u"x", request);
    EXPECT_EQ(0, entry->fontSize);
    EXPECT_EQ(0, entry->style);
    EXPECT_EQ(1, console.Count("Font size and style overrides are only supported for dynamic fonts."));
    // The overrides are reset to 0 before the entry is stored, so a plain request shares it rather
    // than building a second mesh.
    EXPECT_EQ(entry, Get(u"x", Request(font)));
}

TEST_F(TextMeshCacheTest, TheMeshHoldsAQuadPerPositionAndTheTextBounds)
{
    Font* font = MakeFixedFont();
    CachedTextMesh* entry = Get(u"ab", Request(font));
    Mesh* mesh = entry->mesh;
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(12, mesh->GetVertexCount()); // 4 x length + 4
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    EXPECT_EQ(12u, mesh->GetSubMesh(0).indexCount);
    // Two characters of advance 8 give a width of 16. Their three cursor positions are the start,
    // the gap at x 8 and the end.
    EXPECT_FLOAT_EQ(16.0f, entry->textRect.width);
    EXPECT_FLOAT_EQ(10.0f, entry->textRect.height);
    EXPECT_EQ(3u, entry->cursorPositions.size());
    EXPECT_FLOAT_EQ(8.0f, entry->cursorPositions[1].x);
}

TEST_F(TextMeshCacheTest, FlushDestroysTheMeshes)
{
    Font* font = MakeFixedFont();
    const int mesh = Get(u"ab", Request(font))->mesh.GetInstanceID();
    ASSERT_NE(nullptr, Object::IDToPointer(mesh));
    TextRenderingPrivate::FlushTextMeshCache();
    EXPECT_EQ(0u, GetTextMeshCacheSize());
    EXPECT_EQ(nullptr, Object::IDToPointer(mesh));
}

TEST_F(TextMeshCacheTest, WithoutAnyFontTheEntryIsEmpty)
{
    // No built-in resources here, so the default font is missing too.
    CapturedConsole console;
    CachedTextMesh* entry = Get(u"abc", TextMeshRequest());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(nullptr, static_cast<Mesh*>(entry->mesh));
    // Three characters still get their four positions, so the entry can be indexed as usual though
    // it has no mesh.
    EXPECT_EQ(4u, entry->cursorPositions.size());
    EXPECT_TRUE(console.Contains("Arial.ttf"));
    // The empty result is cached like any other, so asking again returns the same entry.
    EXPECT_EQ(entry, Get(u"abc", TextMeshRequest()));
}

TEST_F(TextMeshCacheTest, CursorPositionsAreClampedAndPlacedByTheAnchor)
{
    Font* font = MakeFixedFont();
    TextMeshRequest request = Request(font);
    request.anchor = 8; // lower right
    request.pixelCorrect = true;
    CachedTextMesh* entry = Get(u"ab", request);
    const Rectf rect(100.0f, 50.0f, 40.0f, 30.0f);
    // Text height 10: the block's top sits at 50 + 30 - 10.
    const Vector2f first = TextRenderingPrivate::GetCursorPosition(*entry, rect, -4);
    // The right edge is 100 + 40 = 140, and the stored x is added to it. Index -4 is clamped to 0,
    // and 99 below to 2, the position after "b".
    EXPECT_FLOAT_EQ(140.0f + entry->cursorPositions[0].x, first.x);
    EXPECT_FLOAT_EQ(70.0f, first.y);
    const Vector2f last = TextRenderingPrivate::GetCursorPosition(*entry, rect, 99);
    EXPECT_FLOAT_EQ(140.0f + entry->cursorPositions[2].x, last.x);
}

TEST_F(TextMeshCacheTest, CursorIndexFindsThePositionUnderThePoint)
{
    Font* font = MakeFixedFont();
    font->m_FontSize = 10;
    TextMeshRequest request = Request(font);
    request.pixelCorrect = true;
    CachedTextMesh* entry = Get(u"abc\nde", request);
    const Rectf rect(0.0f, 0.0f, 100.0f, 100.0f);
    // With an advance of 8, a point goes to the nearest gap: x 5 is past the middle of "a" at 4
    // and gives 1, x 13 is past 12 and gives 2. At y 15 the second line applies, whose first index
    // is 4 because the newline takes 3. Points outside are held to the text: far left gives the
    // line's start, far below and right gives the end, 6.
    struct Case
    {
        Vector2f point;
        int index;
    } cases[] = {
        {Vector2f(1.0f, 5.0f), 0},   {Vector2f(5.0f, 5.0f), 1},  {Vector2f(13.0f, 5.0f), 2},
        {Vector2f(-50.0f, 15.0f), 4}, {Vector2f(9.0f, 15.0f), 5}, {Vector2f(500.0f, 500.0f), 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, TextRenderingPrivate::GetCursorIndex(*entry, rect, c.point)) << c.point.x << "," << c.point.y;
}
}
