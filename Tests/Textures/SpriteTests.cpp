/*
 * Runs sprites against a recording device and checks the mesh, texture coordinates, outlines and
 * bounds they produce. A test makes a texture through the fixture, may paint opaque blocks into
 * it, builds a sprite on it and compares the render data or traced paths with hand-computed
 * numbers. Pixel sizes become local units at 100 pixels per unit, measured from the pivot, so many
 * expectations convert from one to the other. The later tests push the same data through geometry
 * overrides, object copies, texture reloads and damaged stored bytes. The fixture destroys what
 * its makers created before the device is torn down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Batching/Polygon2D.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace sprite_tests
{
// Fixture that owns the textures and sprites made through its two makers. Tests hold plain
// references, which stay valid until TearDown.
class SpriteTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        // Class registration comes before the device is set up, and both come before a test
        // creates its first object.
        EnsureClassesAndMessagesReady();
        RecordingDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // Objects go in the order they were made, while the recording device is still in place to
        // take their release calls. The base TearDown therefore has to come last.
        for (Object* object : m_Objects)
            DestroyObjectWithChecks(object);
        RecordingDeviceTest::TearDown();
    }
    Texture2D& MakeTexture(int width, int height)
    {
        Texture2D* texture = Texture2D::Create(width, height, Orvix::kTexFormatRGBA32, false, false);
        // EXPECT is used since the ASSERT macros return without a value and so compile only in
        // functions returning void.
        EXPECT_NE(texture, nullptr);
        m_Objects.push_back(texture);
        return *texture;
    }
    Sprite& MakeSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot = Vector2f(0.5f, 0.5f),
                       int meshType = kSpriteMeshTypeFullRect, const Vector4f& border = Vector4f(0, 0, 0, 0))
    {
        // The fixed 100 pixels per unit is what the expected positions rest on: a 100 x 50
        // rectangle measures 1 x 0.5 units.
        Sprite* sprite = Sprite::Create(texture, rect, pivot, 100.0f, 0, meshType, border);
        EXPECT_NE(sprite, nullptr);
        // The copy test and the damaged data test look for this name, so changing it breaks their
        // expectations.
        sprite->SetName("Icon");
        m_Objects.push_back(sprite);
        return *sprite;
    }
    // A half-open pixel rectangle: x0 and y0 are painted, x1 and y1 are not. {16, 8, 48, 40}
    // covers columns 16 to 47 and rows 8 to 39, which is 32 x 32 pixels.
    struct Block
    {
        int x0, y0, x1, y1;
    };
    // Every pixel transparent but the opaque blocks.
    static void PaintBlocks(Texture2D& texture, std::initializer_list<Block> blocks)
    {
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        // The buffer starts fully transparent and replaces the whole top level, so painting a
        // second time wipes the blocks of the first.
        std::vector<ColorRGBA32> pixels(size_t(width * height), ColorRGBA32(0, 0, 0, 0));
        for (const Block& b : blocks)
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x)
                    pixels[size_t(y * width + x)] = ColorRGBA32(255, 255, 255, 255);
        // A failed ASSERT leaves just this helper; the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(texture.SetPixels32(0, pixels.data(), int(pixels.size())));
    }
    static void PaintBlock(Texture2D& texture, int x0, int y0, int x1, int y1)
    {
        PaintBlocks(texture, {{x0, y0, x1, y1}});
    }

private:
    // Pointers to be destroyed in TearDown. An object listed here must not also be destroyed by a
    // test.
    std::vector<Object*> m_Objects;
};

TEST_F(SpriteTest, AQuadSpriteCentresItsRectangleOnThePivotInUnits)
{
    Texture2D& texture = MakeTexture(256, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 100, 50));
    const AABB bounds = CalculateSpriteBounds(sprite);
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.GetCenter());
    // The extents are half sizes: 100 / 100 / 2 = 0.5 and 50 / 100 / 2 = 0.25. The depth of 0.1
    // does not come from the vertices, which lie at z = 0.
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.1f), bounds.GetExtent());

    const SpriteRenderData& data = sprite.GetRenderData();
    ASSERT_EQ(4u, data.vertices.size());
    EXPECT_EQ(Vector3f(-0.5f, 0.25f, 0), data.vertices[0].pos) << "upper left";
    EXPECT_EQ(Vector3f(0.5f, -0.25f, 0), data.vertices[3].pos) << "lower right";
    // Vertices run upper left, upper right, lower left, lower right, so the two triangles share
    // the edge from 1 to 2. The outer parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), data.indices);
    // The rectangle sits in the texture's lower left corner.
    EXPECT_FLOAT_EQ(0.0f, data.vertices[0].uv.x);
    // Texture coordinates divide by the texture's size, not the sprite's: the top edge at pixel 50
    // of 128 gives 50 / 128.
    EXPECT_FLOAT_EQ(50.0f / 128, data.vertices[0].uv.y);
    EXPECT_FLOAT_EQ(100.0f / 256, data.vertices[3].uv.x);
    EXPECT_FLOAT_EQ(0.0f, data.vertices[3].uv.y);
    EXPECT_EQ(0u, data.settingsRaw & kSpriteMeshTight);

    // With the pivot in the corner the same rectangle spans 0 to 1 and 0 to 0.5 units, which puts
    // its centre at (0.5, 0.25).
    Sprite& corner = MakeSprite(&texture, Rectf(0, 0, 100, 50), Vector2f(0, 0));
    EXPECT_EQ(Vector3f(0, 0, 0), corner.GetRenderData().vertices[2].pos) << "pivot (0, 0): lower left at the origin";
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0), CalculateSpriteBounds(corner).GetCenter());
}

TEST_F(SpriteTest, ATightRequestBelow32PixelsKeepsTheQuadButMayBeOverridden)
{
    Texture2D& texture = MakeTexture(64, 64);
    // One short side is enough: the width is 31 while the height of 64 is well above the limit.
    // The tight flag stays set although the mesh is the plain quad.
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 31, 64), Vector2f(0.5f, 0.5f), kSpriteMeshTypeTight);
    EXPECT_EQ(4u, sprite.GetRenderData().vertices.size());
    EXPECT_NE(0u, sprite.GetRenderData().settingsRaw & kSpriteMeshTight);
}

TEST_F(SpriteTest, ATightSpriteFollowsTheOpaquePixels)
{
    Texture2D& texture = MakeTexture(64, 64);
    PaintBlock(texture, 16, 8, 48, 40);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshTypeTight);
    const SpriteRenderData& data = sprite.GetRenderData();
    ASSERT_FALSE(data.indices.empty());
    EXPECT_EQ(0u, data.indices.size() % 3);
    EXPECT_NE(0u, data.settingsRaw & kSpriteMeshTight);
    // The mesh hugs the block (grown by a pixel, then pushed out by one more), far inside the 64-pixel square.
    for (const SpriteVertex& v : data.vertices)
    {
        // Position * 100 + 32 undoes the conversion to units for a pivot at pixel 32. The limits
        // are the block's edges moved by two pixels: 16 - 2 = 14, 48 + 2 = 50, 8 - 2 = 6 and 40 +
        // 2 = 42.
        EXPECT_GE(v.pos.x * 100.0f + 32.0f, 14.0f);
        EXPECT_LE(v.pos.x * 100.0f + 32.0f, 50.0f);
        EXPECT_GE(v.pos.y * 100.0f + 32.0f, 6.0f);
        EXPECT_LE(v.pos.y * 100.0f + 32.0f, 42.0f);
    }
    // Between 14 and 50 the mesh is at most 36 pixels wide, so 40 leaves a margin yet still rules
    // out the full width of 64.
    EXPECT_LT(data.textureRect.width, 40.0f);
    EXPECT_EQ(data.textureRect.x, data.textureRectOffset.x) << "the sprite rectangle starts at the texture's corner";

    std::vector<std::vector<Vector2f> > paths;
    ASSERT_TRUE(sprite.TraceOutlines(1.0f, 0, true, -1, paths));
    ASSERT_EQ(1u, paths.size());
    EXPECT_GE(paths[0].size(), 4u);
}

// Traced paths of a 64-pixel square sprite (100 pixels per unit, centred), back in pixels.
std::vector<std::vector<Vector2f> > PathsInPixels(const std::vector<std::vector<Vector2f> >& paths)
{
    // The input is copied so the caller keeps its paths in units. A traced x of -0.1 becomes -0.1
    // * 100 + 32 = 22.
    std::vector<std::vector<Vector2f> > pixels(paths);
    for (std::vector<Vector2f>& path : pixels)
        for (Vector2f& p : path)
            p = Vector2f(p.x * 100.0f + 32.0f, p.y * 100.0f + 32.0f);
    return pixels;
}

// What 2D colliders ask of a sprite: its traced outline, moved by the offset.
TEST_F(SpriteTest, APolygonFromASpriteHoldsItsOutlineMovedByTheOffset)
{
    Texture2D& texture = MakeTexture(64, 64);
    PaintBlock(texture, 16, 8, 48, 40);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 64, 64));
    std::vector<std::vector<Vector2f> > traced;
    ASSERT_TRUE(sprite.TraceOutlines(0.5f, 10, true, -1, traced));
    ASSERT_EQ(1u, traced.size());

    Polygon2D polygon;
    // The detail, the second value and the flag repeat those of the trace above, since the two
    // point lists are compared index by index. This call takes no extrude, so its outline has to
    // match a trace given -1.
    polygon.GenerateFromSprite(sprite, Vector2f(1.0f, -2.0f), 0.5f, 10, true);
    ASSERT_EQ(1u, polygon.GetPathCount());
    const Polygon2D::Path& path = polygon.GetPath(0);
    // The sizes must agree before the loop, which indexes the traced path by the polygon's count.
    ASSERT_EQ(traced[0].size(), path.size());
    for (size_t i = 0; i < path.size(); ++i)
    {
        // The offset is in local units and is added after tracing: 1 to x and -2 to y, whatever
        // the pixels per unit.
        EXPECT_FLOAT_EQ(traced[0][i].x + 1.0f, path[i].x) << i;
        EXPECT_FLOAT_EQ(traced[0][i].y - 2.0f, path[i].y) << i;
    }
}

TEST_F(SpriteTest, TracedOutlinesGrowTheOpaqueAreaByTheExtrudeThenPushOutAPixel)
{
    Texture2D& texture = MakeTexture(64, 64);
    // The sprite is made before anything is painted, so the traces below must read the texture's
    // pixels at the time of the call, not at creation.
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 64, 64));
    std::vector<std::vector<Vector2f> > paths;

    // An extrude of 0 still grows the area by a pixel, so a lone pixel keeps an outline.
    PaintBlock(texture, 32, 32, 33, 33);
    ASSERT_TRUE(sprite.TraceOutlines(1.0f, 0, true, -1, paths));
    EXPECT_EQ(1u, paths.size());

    // Repainting also clears the lone pixel, which leaves one 16-pixel block from 24 to 40.
    PaintBlock(texture, 24, 24, 40, 40);
    struct Case
    {
        int extrude;
        float minX, maxX;
    };
    // Each edge moves by the extrude, at least 1, plus one more pixel. Extrudes 0 and 1 both give
    // 24 - 2 = 22 and 40 + 2 = 42; an extrude of 8 gives 24 - 9 = 15 and 40 + 9 = 49.
    const Case cases[] = {{0, 22, 42}, {1, 22, 42}, {8, 15, 49}};
    for (const Case& c : cases)
    {
        // The same vector is passed on every round, so a count of one path holds only if the trace
        // replaces the old contents instead of appending.
        ASSERT_TRUE(sprite.TraceOutlines(1.0f, 0, true, c.extrude, paths)) << c.extrude;
        ASSERT_EQ(1u, paths.size()) << c.extrude;
        float minX = 1e9f, maxX = -1e9f;
        const std::vector<std::vector<Vector2f> > pixels = PathsInPixels(paths);
        for (const Vector2f& p : pixels[0])
        {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        EXPECT_FLOAT_EQ(c.minX, minX) << "extrude " << c.extrude;
        EXPECT_FLOAT_EQ(c.maxX, maxX) << "extrude " << c.extrude;
    }

    std::vector<std::vector<Vector2f> > limited;
    ASSERT_TRUE(sprite.TraceOutlines(1.0f, 0, true, 32, limited));
    ASSERT_TRUE(sprite.TraceOutlines(1.0f, 0, true, 40, paths));
    // The paths are compared exactly, point by point, so even a rounding difference between the
    // two extrudes would fail.
    EXPECT_EQ(limited, paths) << "the extrude stops at 32 pixels";
}

TEST_F(SpriteTest, TracedOutlinesHoldNoRepeatedOrCollinearPoints)
{
    Texture2D& texture = MakeTexture(64, 64);
    // The blocks overlap in columns 20 to 29 and rows 15 to 19, which joins them into one stepped
    // shape with inward corners as well as outward ones.
    PaintBlocks(texture, {{10, 10, 30, 20}, {20, 15, 40, 40}});
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 64, 64));
    std::vector<std::vector<Vector2f> > paths;
    for (float detail : {1.0f, 0.5f, -1.0f})
    {
        ASSERT_TRUE(sprite.TraceOutlines(detail, 0, true, -1, paths)) << detail;
        ASSERT_FALSE(paths.empty()) << detail;
        for (const std::vector<Vector2f>& path : PathsInPixels(paths))
        {
            const size_t n = path.size();
            ASSERT_GE(n, 3u) << detail;
            for (size_t i = 0; i < n; ++i)
            {
                const Vector2f& a = path[i];
                // The index wraps, so a last point equal to the first counts as repeated too. The
                // straight-line check below does not wrap and stops at the path's last three
                // points.
                const Vector2f& b = path[(i + 1) % n];
                EXPECT_FALSE(a.x == b.x && a.y == b.y) << "detail " << detail << ": point " << i << " repeated";
                if (i + 2 >= n)
                    continue;
                // Distance of the middle point from the line through its neighbours,
                // and whether it falls between them.
                const Vector2f& c = path[i + 2];
                const float ex = c.x - a.x, ey = c.y - a.y;
                const float length = std::sqrt(ex * ex + ey * ey);
                // The dot product is the projection of b onto a-c times the length of a-c, so it
                // is compared with the squared length. For a (0, 0), b (5, 0) and c (10, 0) it is
                // 50, within 0 to 100.
                const float along = (b.x - a.x) * ex + (b.y - a.y) * ey;
                const bool between = along >= 0.0f && along <= length * length;
                // The cross product over the length is b's distance from the line. If a and c
                // coincide the length is 0; the floor avoids 0 / 0, the distance comes out as 0
                // and the path is reported as folding back on itself.
                const float off = std::fabs(ex * (b.y - a.y) - ey * (b.x - a.x)) / std::max(length, 1e-6f);
                EXPECT_FALSE(between && off <= 0.0001f)
                    << "detail " << detail << ": point " << i + 1 << " (" << b.x << ", " << b.y << ") lies on its neighbours' line";
            }
        }
    }
}

TEST_F(SpriteTest, OverrideGeometryRefusesBadDataWithItsMessageAndKeepsTheMesh)
{
    Texture2D& texture = MakeTexture(128, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 100, 50));
    const std::vector<Vector2f> square = {Vector2f(0, 0), Vector2f(100, 0), Vector2f(0, 50), Vector2f(100, 50)};
    // Its second vertex lies half a pixel beyond the 100-pixel width. The table also uses it with
    // a bad index, where the index message is expected although that vertex is outside as well.
    const std::vector<Vector2f> outside = {Vector2f(0, 0), Vector2f(100.5f, 0), Vector2f(0, 50)};
    // One vertex more than the 65535 the message allows.
    const std::vector<Vector2f> huge(65536, Vector2f(1, 1));
    struct Case
    {
        const std::vector<Vector2f>* vertices;
        std::vector<uint16_t> indices;
        const char* message;
    } cases[] = {
        {&huge, {0, 1, 2}, "Vertex array is too large. A sprite mesh may not have more than 65535 vertices."},
        {&square, {0, 1, 2, 3, 1}, "Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3."},
        {&outside, {0, 1, 3},
         "Invalid triangle index array. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3."},
        {&outside, {0, 1, 2}, "Invalid vertex array. Some vertices are outside of the Sprite rectangle: (100.000000, 50.000000)."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps an earlier message from satisfying a later check.
        CapturedConsole console;
        EXPECT_FALSE(sprite.OverrideGeometry(c.vertices->data(), c.vertices->size(), c.indices.data(), c.indices.size()));
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        // 4 vertices and 6 indices are the quad from creation, so a refused call must leave both
        // arrays as they were.
        EXPECT_EQ(4u, sprite.GetRenderData().vertices.size()) << c.message;
        EXPECT_EQ(6u, sprite.GetRenderData().indices.size()) << c.message;
    }
}

TEST_F(SpriteTest, OverrideGeometryStoresPixelsAsLocalUnitsWithFreshUVs)
{
    Texture2D& texture = MakeTexture(256, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 100, 50));
    const Vector2f triangle[3] = {Vector2f(0, 0), Vector2f(100, 0), Vector2f(50, 50)};
    const uint16_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(sprite.OverrideGeometry(triangle, 3, indices, 3)) << "a vertex on the rectangle's edge is inside";
    const SpriteRenderData& data = sprite.GetRenderData();
    ASSERT_EQ(3u, data.vertices.size());
    // The input is in pixels from the rectangle's corner. Less the pivot at (50, 25) and over 100,
    // (0, 0) becomes (-0.5, -0.25) and (50, 50) becomes (0, 0.25).
    EXPECT_EQ(Vector3f(-0.5f, -0.25f, 0), data.vertices[0].pos);
    EXPECT_EQ(Vector3f(0.0f, 0.25f, 0), data.vertices[2].pos);
    EXPECT_FLOAT_EQ(50.0f / 256, data.vertices[2].uv.x);
    EXPECT_FLOAT_EQ(50.0f / 128, data.vertices[2].uv.y);
}

TEST_F(SpriteTest, TextureCoordinatesPaddingAndMinimumSize)
{
    Texture2D& texture = MakeTexture(256, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(20, 10, 100, 50), Vector2f(0.5f, 0.5f), kSpriteMeshTypeFullRect,
                                Vector4f(4, 3, 2, 1));
    // The order is left, bottom, right, top, with the far edges at 20 + 100 = 120 and 10 + 50 =
    // 60.
    EXPECT_EQ(Vector4f(20.0f / 256, 10.0f / 128, 120.0f / 256, 60.0f / 128), sprite.GetOuterUV());
    const Vector4f inner = sprite.GetInnerUV();
    // The border (4, 3, 2, 1) is left, bottom, right, top and moves each edge inward: 20 + 4 = 24,
    // 10 + 3 = 13, 120 - 2 = 118 and 60 - 1 = 59.
    EXPECT_FLOAT_EQ(24.0f / 256, inner.x);
    EXPECT_FLOAT_EQ(13.0f / 128, inner.y);
    EXPECT_FLOAT_EQ(118.0f / 256, inner.z);
    EXPECT_FLOAT_EQ(59.0f / 128, inner.w);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), sprite.GetPadding());
    // Opposite borders add up: 4 + 2 across and 3 + 1 up.
    EXPECT_EQ(Vector2f(6, 4), sprite.GetMinSize());
    // The pivot comes back in pixels from the rectangle's own corner; the rectangle's place at
    // (20, 10) is not added.
    EXPECT_EQ(Vector2f(50, 25), sprite.GetPivot());

    Sprite& bare = MakeSprite(nullptr, Rectf(0, 0, 10, 10));
    // Without a texture there is no size to divide by, so both calls fall back to the full 0 to 1
    // range.
    EXPECT_EQ(Vector4f(0, 0, 1, 1), bare.GetOuterUV());
    EXPECT_EQ(Vector4f(0, 0, 1, 1), bare.GetInnerUV());
}

TEST_F(SpriteTest, ChannelsAlwaysCarryPositionColourAndUVAndNormalOrTangentOnlyWhenAsked)
{
    EXPECT_EQ(0xDu, GetSpriteVertexChannels(0));
    EXPECT_EQ(0xDu, GetSpriteVertexChannels(1u << kShaderChannelTexCoord1));
    // 0xD is bits 0, 2 and 3. Asking for all eight channels adds just bits 1 and 7, and asking for
    // the second texture coordinate adds nothing.
    EXPECT_EQ(0x8Fu, GetSpriteVertexChannels(0xFFu));
}

TEST_F(SpriteTest, ACopyKeepsTheMeshAndRecomputesItsUVs)
{
    Texture2D& texture = MakeTexture(256, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 100, 50));
    // The target starts with no texture and a 1 x 1 rectangle, so the values checked below can
    // come only from the copy.
    Sprite& copy = MakeSprite(nullptr, Rectf(0, 0, 1, 1));
    ASSERT_TRUE(CopySerialized(sprite, copy));
    EXPECT_STREQ("Icon", copy.GetName());
    EXPECT_EQ(sprite.GetRenderData().indices, copy.GetRenderData().indices);
    ASSERT_EQ(4u, copy.GetRenderData().vertices.size());
    EXPECT_FLOAT_EQ(100.0f / 256, copy.GetRenderData().vertices[3].uv.x);
    // The copy refers to the same texture object by its instance ID instead of owning a duplicate.
    EXPECT_EQ(texture.GetInstanceID(), copy.GetRenderData().texture.GetInstanceID());
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.1f), CalculateSpriteBounds(copy).GetExtent());
}

// Textures reloaded on the device may change size: every sprite recomputes
// its texture coordinates at its next refresh.
TEST_F(SpriteTest, ReloadingTexturesMarksEverySpriteForFreshUVs)
{
    struct Case
    {
        const char* what;
        void (*reload)();
        int width;
    } cases[] = {
        {"master texture limit", [] { SetMasterTextureLimit(1, true); }, 512},
        {"device reload", [] { ReloadAllTextures(true, true, false); }, 1024},
    };
    Texture2D& texture = MakeTexture(256, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 100, 50));
    for (const Case& c : cases)
    {
        // The new width makes the stored coordinates stale: the right edge at pixel 100 moves from
        // 100 / 256 to 100 / 512, then to 100 / 1024.
        ASSERT_TRUE(texture.Resize(c.width, 128, Orvix::kTexFormatRGBA32, false));
        c.reload();
        // The reload just sets the mark; the coordinates change in the explicit call that follows.
        EXPECT_TRUE(sprite.GetRenderData().uvDirty) << c.what;
        sprite.RecomputeVertexUVs(false);
        EXPECT_FLOAT_EQ(100.0f / c.width, sprite.GetRenderData().vertices[3].uv.x) << c.what;
    }
    // The limit is global and the first case raised it to 1, so it goes back to 0 for the tests
    // that run later.
    SetMasterTextureLimit(0, false);
}

// Stored sprite data whose triangles do not fit its vertices is refused on
// load, naming the sprite; nothing downstream indexes past the vertices.
TEST_F(SpriteTest, LoadedMeshDataThatLeavesItsVerticesIsDroppedWithTheSpriteNamed)
{
    Texture2D& texture = MakeTexture(256, 128);
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 100, 50));
    dynamic_array<uint8_t> stored;
    ASSERT_TRUE(WriteObjectToVector(sprite, stored, 0));
    // The index array: its count, then 0, 1, 2, 2, 1, 3.
    const uint8_t indices[] = {6, 0, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0};
    const std::string bytes(stored.begin(), stored.end());
    // The pattern is 16 bytes: a 4-byte count and six 2-byte indices, low byte first. Its length
    // is passed explicitly since a C string would end at the first zero byte.
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(indices), sizeof(indices)));
    ASSERT_NE(std::string::npos, at);
    struct Case
    {
        // Counted from the start of the index array. Offset 14 is 4 + 5 * 2, the low byte of the
        // last index, which turns 3 into 9 with just 4 vertices. Offset 0 is the count itself:
        // five indices end at byte 14, which aligns up to the same 16.
        size_t offset;
        uint8_t value;
        const char* fault;
    } cases[] = {
        {14, 9, "indices past the last vertex"},
        // Five indices still end where the alignment after the array ends.
        {0, 5, "an index count that is not a multiple of 3"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bad = stored;
        bad[at + c.offset] = c.value;
        // This sprite has a quad of its own before the read, so the empty arrays at the end show
        // that the bad mesh was dropped and the old one did not survive either.
        Sprite& loaded = MakeSprite(&texture, Rectf(0, 0, 10, 10));
        CapturedConsole console;
        // Reading the bytes is expected to succeed even with the damage; the arrays are checked
        // after the load callback has run.
        ASSERT_TRUE(ReadObjectFromVector(loaded, bad, 0));
        loaded.OnCreatedOrLoaded(kAwakeLoadedFromFile);
        EXPECT_TRUE(console.Contains((std::string("Sprite 'Icon' has invalid mesh data (") + c.fault).c_str()))
            << console.Text();
        EXPECT_TRUE(loaded.GetRenderData().vertices.empty());
        EXPECT_TRUE(loaded.GetRenderData().indices.empty());
    }
}
}
