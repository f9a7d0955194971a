// The glyph texture as the OpenGL ES device holds it: drawn point-sampled
// into a render surface of its own size and read back, it equals what
// FreeType renders for every packed glyph, transposed ones included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace glyph_texture_pixel_tests
{
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;

class GlyphTexturePixelTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The font engine the glyphs are rasterised with.
        EnsureModuleManagersStarted();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        if (surface != nullptr)
            device->DestroyRenderSurface(surface);
        if (surfaceTexture.m_ID != 0)
            device->DeleteTexture(surfaceTexture);
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroySingleObject(*it);
        GLESDeviceTest::TearDown();
    }

    // DejaVu Sans from its own bytes: the OS folder holds several faces of
    // that family name (condensed, extra light), any of which a lookup by
    // name may give.
    Font* MakeDejaVuFont()
    {
        Font* font = static_cast<Font*>(Object::CreateByClassID(ClassID_Font, 0, kMemBaseObject, ObjectCreationMode(0)));
        font->Reset();
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontSize = 16;
        font->m_FontData = ReadFontFile("DejaVuSans.ttf");
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, ObjectCreationMode(0)));
        texture->Reset();
        objects.insert(objects.end(), {texture, font});
        font->m_Texture = PPtr<Texture>(texture);
        CapturedConsole quiet; // it has no font names to fall back to
        font->OnCreatedOrLoaded(kAwakeDefault);
        return font;
    }

    // The alpha of every texel of the device texture, rows in texture order.
    std::vector<uint8_t> ReadBack(TextureID texture, int width, int height)
    {
        surfaceTexture = device->CreateTextureID();
        surface = device->CreateRenderColorSurface(surfaceTexture, width, height, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        EXPECT_NE(nullptr, surface);
        if (surface == nullptr)
            return {};
        device->BeginFrame();
        RenderTargetSetup setup = MakeRenderTargetSetup();
        setup.color[0] = surface;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt(0, 0, width, height));
        const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f}; // no texel may keep this
        device->Clear(kGfxClearColor, grey, 1.0f, 0);
        EXPECT_TRUE(DrawQuadWithTexture(texture));
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        ::ImageView image(width, height, width * 4, Orvix::kTexFormatRGBA32, rgba.data());
        EXPECT_TRUE(device->ReadPixelsToImage(image, 0, 0, width, height, 0, 0));
        setup.color[0] = device->GetBackBufferColorSurface();
        setup.depth = device->GetBackBufferDepthSurface();
        device->SetRenderTargets(setup);
        device->EndFrame();
        std::vector<uint8_t> alpha(size_t(width) * size_t(height));
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = rgba[i * 4 + 3];
        return alpha;
    }

    // The texture the packed records promise: each glyph's FreeType bitmap
    // inside its padding, transposed (x, y) -> row w-1-x, column h-1-y when
    // flipped, zero everywhere else.
    std::vector<uint8_t> Expected(const Font& font, int width, int height, int& transposed)
    {
        std::vector<uint8_t> texels(size_t(width) * size_t(height), 0);
        const int padding = font.m_CharacterPadding;
        transposed = 0;
        for (const CharacterInfo& info : font.GetCharacterInfos())
        {
            const ReferenceGlyph glyph = reference.Render(info.index, info.size != 0 ? info.size : 16);
            const int left = int(info.uv.x * float(width) + 0.5f) + padding;
            const int top = int((info.uv.y + info.uv.height) * float(height) + 0.5f) + padding;
            transposed += info.flipped;
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x)
                {
                    const int column = info.flipped ? glyph.rows - 1 - y : x;
                    const int row = info.flipped ? glyph.width - 1 - x : y;
                    texels[size_t(top + row) * size_t(width) + size_t(left + column)] = glyph.bytes[size_t(y * glyph.width + x)];
                }
        }
        return texels;
    }

    ReferenceFace reference;
    std::vector<Object*> objects;
    RenderSurfaceBase* surface = nullptr;
    TextureID surfaceTexture;
};

TEST_F(GlyphTexturePixelTest, TheDeviceTextureHoldsFreeTypesBitmapsByteForByte)
{
    // At 16 the glyphs go into the first 256 texture one by one; at 64 they
    // outgrow it, so the texture is rebuilt larger and uploaded whole.
    struct Case
    {
        int size;
        bool grows;
    };
    const Case cases[] = {{16, false}, {64, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        Font* font = MakeDejaVuFont();
        ASSERT_NE(nullptr, font);
        for (uint16_t code = 32; code < 127; ++code)
            ASSERT_TRUE(font->RequestCharactersInTexture(&code, 1, c.size, 0)) << code;
        Texture2D* texture = ObjectCast<Texture2D>(static_cast<Texture*>(font->GetTexture()));
        ASSERT_NE(nullptr, texture);
        ASSERT_EQ(Orvix::kTexFormatAlpha8, texture->GetTextureFormatOrDefault());
        ASSERT_TRUE(texture->IsUploaded());
        const int width = font->GetGlyphTextureWidth();
        const int height = font->GetGlyphTextureHeight();
        EXPECT_EQ(c.grows, width > 256) << width;
        EXPECT_EQ(95u, font->GetCharacterInfos().size());

        int transposed = 0;
        const std::vector<uint8_t> expected = Expected(*font, width, height, transposed);
        EXPECT_GT(transposed, 0) << "'-', '=' and '~' are wider than tall";
        const std::vector<uint8_t> actual = ReadBack(texture->GetTextureID(), width, height);
        ASSERT_EQ(expected.size(), actual.size());
        int mismatches = 0;
        for (size_t i = 0; i < expected.size() && mismatches < 10; ++i)
            if (expected[i] != actual[i])
            {
                ++mismatches;
                ADD_FAILURE() << "texel (" << i % size_t(width) << ", " << i / size_t(width) << ") is " << int(actual[i])
                              << ", FreeType gives " << int(expected[i]);
            }

        device->DestroyRenderSurface(surface);
        device->DeleteTexture(surfaceTexture);
        surfaceTexture = TextureID();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroySingleObject(*it);
        objects.clear();
    }
}
}
