// The dynamic font's glyph texture: glyphs rendered with FreeType on demand,
// packed into square pages of one Alpha8 texture, repacked from the glyphs
// the current frame still uses when it runs full, and grown when those alone
// fill most of it.
#include "Runtime/TextRendering/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

// From 2.10 on, loading an outline glyph presets its bitmap's size.
#if FREETYPE_MAJOR < 2 || (FREETYPE_MAJOR == 2 && FREETYPE_MINOR < 10)
#error "FreeType 2.10 or later is needed"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace TextRenderingPrivate
{
namespace
{
const int kMaxGlyphTextureSize = 4096;
const int kFirstRenderedCode = 32; // control characters are never drawn

// Receives glyph images that are not 8-bit gray (mono rendering).
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapReady = false;

int NextPowerOfTwoAtLeast(int64_t value)
{
    int power = 1;
    while (static_cast<int64_t>(power) < value && power < (1 << 30))
        power <<= 1;
    return power;
}

FT_Int32 LoadFlagsOfRenderingMode(int mode)
{
    switch (mode)
    {
        case 0:
        case 3:
            return FT_LOAD_NO_HINTING;
        case 1:
            return FT_LOAD_DEFAULT;
        case 2:
            return FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// Whether the mode loads glyphs without hinting, so that a face's size is
// all the state a glyph load reads from it.
bool RendersUnhinted(int mode)
{
    return mode != 1 && mode != 2;
}

const size_t kFirstTexelBlockSize = 16 * 1024;
}

uint8_t* Font::GlyphTexelStore::Allocate(size_t size)
{
    while (m_Block < m_Blocks.size() && m_Used + size > m_Blocks[m_Block].size)
    {
        ++m_Block;
        m_Used = 0;
    }
    if (m_Block == m_Blocks.size())
    {
        // A new block holds at least what all before it do, so the blocks
        // stay few, as a vector's doublings would.
        size_t held = 0;
        for (const Block& block : m_Blocks)
            held += block.size;
        const size_t blockSize = std::max(std::max(size, held), kFirstTexelBlockSize);
        m_Blocks.push_back(Block{std::unique_ptr<uint8_t[]>(new uint8_t[blockSize]), blockSize});
    }
    uint8_t* bytes = m_Blocks[m_Block].bytes.get() + m_Used;
    m_Used += size;
    return bytes;
}

void ReleaseGlyphConversionBitmap()
{
    if (s_ConversionBitmapReady && GetFreeTypeLibrary() != nullptr)
        FT_Bitmap_Done(GetFreeTypeLibrary(), &s_ConversionBitmap);
    s_ConversionBitmapReady = false;
}

void Font::ResetGlyphPacker()
{
    m_UsedCells.clear();
    m_FreeCorners.clear();
    m_FreeCorners.push_back(PackCorner{0, 0});
    m_PackCursor = 0;
}

void Font::AddFreeCorner(const PackCorner& corner)
{
    std::vector<PackCorner>::iterator at = std::lower_bound(m_FreeCorners.begin(), m_FreeCorners.end(), corner);
    if (at != m_FreeCorners.end() && !(corner < *at))
        return;
    m_FreeCorners.insert(at, corner);
}

bool Font::IsCellFree(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0 || x + width > m_PageSize || y + height > m_PageSize)
        return false;
    // Newest first: a corner is usually blocked by a cell placed near it lately.
    for (std::vector<PackCell>::const_reverse_iterator it = m_UsedCells.rbegin(); it != m_UsedCells.rend(); ++it)
    {
        const PackCell& u = *it;
        if (x < u.x + u.width && y < u.y + u.height && u.x < x + width && u.y < y + height)
            return false;
    }
    return true;
}

namespace
{
// SlideCellTowardOrigin along one axis, fixed at compile time so that the
// loop over the used cells does not test it.
template<bool alongX>
int SlideAlong(const std::vector<PackCell>& usedCells, const PackCell& cell)
{
    // The cell moves one pixel at a time while it stays free, never below 1.
    // A used cell across its path stops it right after the last position
    // the two would share; the nearest such stop wins. This finds where the
    // stepping would end in one pass over the used cells.
    const int position = alongX ? cell.x : cell.y;
    const int length = alongX ? cell.width : cell.height;
    if (position - 1 < 1)
        return position;
    const int crossStart = alongX ? cell.y : cell.x;
    const int crossEnd = crossStart + (alongX ? cell.height : cell.width);
    int stop = 1;
    for (const PackCell& u : usedCells)
    {
        const int usedCrossStart = alongX ? u.y : u.x;
        const int usedCrossEnd = usedCrossStart + (alongX ? u.height : u.width);
        if (!(crossStart < usedCrossEnd && usedCrossStart < crossEnd))
            continue;
        const int usedStart = alongX ? u.x : u.y;
        const int usedEnd = usedStart + (alongX ? u.width : u.height);
        // Positions p with usedStart - length < p < usedEnd overlap it.
        const int lastBlocked = std::min(position - 1, usedEnd - 1);
        if (lastBlocked >= std::max(1, usedStart - length + 1))
            stop = std::max(stop, lastBlocked + 1);
    }
    return stop;
}
}

int Font::SlideCellTowardOrigin(const PackCell& cell, bool alongX) const
{
    return alongX ? SlideAlong<true>(m_UsedCells, cell) : SlideAlong<false>(m_UsedCells, cell);
}

ORVIX_DEFINE_HOOK_SLOT(FontTextureRebuilt, FontTextureRebuiltHook)

namespace
{
// Text meshes refreshed after a rebuild request glyphs again and may rebuild
// a texture themselves; scripts hear once, when the outermost one is done.
int s_RebuildsInProgress = 0;
}

void InvokeFontTextureRebuilt(Font& font)
{
    if (FontTextureRebuiltHook rebuilt = GetFontTextureRebuiltHook().Get())
        rebuilt(font);
}

void RebuildAllDynamicFontTextures()
{
    dynamic_array<int> ids;
    Object::FindAllDerivedObjects(ClassID_Font, &ids, false);
    for (size_t i = 0; i < ids.size(); ++i)
        if (Font* font = ObjectCast<Font>(Object::IDToPointer(ids[i])))
            // A texture that cannot be made is reported inside; the font then draws nothing.
            (void)font->ClearDynamicTexture();
    RefreshAllTextMeshes();
}

Font* Font::CreateDynamicFont(const std::vector<EngineString>& names, int size)
{
    Font* font = NewObjectWithLabel<Font>(kMemBaseObject);
    if (font == nullptr || Object::AssignNewInstanceID(font) == nullptr)
        return nullptr;
    font->Reset();
    font->OnCreatedOrLoaded(kAwakeInstantiated);
    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
    if (texture != nullptr && Object::AssignNewInstanceID(texture) != nullptr)
    {
        texture->Reset();
        texture->OnCreatedOrLoaded(kAwakeInstantiated);
    }
    Orvix::Material* material = Orvix::Material::Create();
    if (!names.empty())
    {
        font->SetName(names[0].c_str());
        if (texture != nullptr)
            texture->SetName(names[0].c_str());
        if (material != nullptr)
            material->SetName(names[0].c_str());
    }
    font->m_ConvertCase = kDynamicFont;
    font->SetFontNames(names);
    font->m_Texture = texture;
    font->m_FontSize = size;
    font->m_DefaultMaterial = material;
    font->LoadFontData();
    // A texture that cannot be made is reported inside; the font then draws nothing.
    (void)font->ClearDynamicTexture();
    if (material != nullptr)
    {
        if (Object* shader = GetBuiltinResource<Object>(ClassID_Shader, "Font.shader"))
            material->SetShaderInstanceID(shader->GetInstanceID());
        material->SetTexture(FastPropertyName::Intern("_MainTex"), texture);
    }
    return font;
}

bool Font::ClearDynamicTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    m_MissingGlyphs.clear();

    const int limit = std::min(GetGraphicsCaps().maxTextureSize, kMaxGlyphTextureSize);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorStringWithContext("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                               "single texture. Try using less text or a smaller font size.",
                               GetInstanceID());
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = ObjectCast<Texture2D>(static_cast<Texture*>(m_Texture));
    if (texture == nullptr)
        return false;
    // The texels live in the texture's own image as well as on the device, so
    // a reload of the device texture keeps the glyphs.
    texture->SetIsReadable(true);
    if (texture->GetDataWidth() != m_TexWidth || texture->GetDataHeight() != m_TexHeight ||
        texture->GetTextureFormatOrDefault() != Orvix::kTexFormatAlpha8 || texture->GetTextureData() == nullptr)
    {
        // Not filled here: the whole image is cleared below.
        if (!texture->InitTexture(m_TexWidth, m_TexHeight, Orvix::kTexFormatAlpha8, kTextureInitUninitialized, 1, 0))
            return false;
    }
    Orvix::ImageView image = texture->GetWritableImageView(0, 0);
    if (image.GetData() == nullptr)
        return false;
    for (int y = 0; y < image.GetHeight(); ++y)
        memset(image.GetRowPtr(y), 0, static_cast<size_t>(image.GetWidth()));
    texture->UploadTexture(true);

    ResetGlyphPacker();
    m_PageIndex = 0;
    const int wanted = m_FontSize > 0 ? NextPowerOfTwoAtLeast(8 * static_cast<int64_t>(m_FontSize)) : 0;
    m_PageSize = std::min(m_TexWidth, std::max(m_PageSize, wanted));
    return true;
}

void Font::GrowTexture(int maxSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const int wanted = maxSize > 0 ? NextPowerOfTwoAtLeast(4 * static_cast<int64_t>(maxSize)) : 0;
    m_PageSize = std::min(m_TexWidth, std::max(m_PageSize, wanted));
}

namespace
{
// Whether a glyph's bitmap fits a glyph texture; one that does not is reported.
bool GlyphFitsTexture(const Font& font, int code, int size, int64_t width, int64_t rows)
{
    if (width <= kMaxGlyphTextureSize && rows <= kMaxGlyphTextureSize)
        return true;
    ErrorStringWithContext(Format("The glyph of character U+%04X at size %d is %lldx%lld pixels, more than a font texture "
                                  "holds (%d): it is left out.",
                                  static_cast<unsigned int>(code), size, static_cast<long long>(width), static_cast<long long>(rows),
                                  kMaxGlyphTextureSize)
                               .c_str(),
                           font.GetInstanceID());
    return false;
}
}

void Font::RenderGlyph(int code, int size, int style, RenderedGlyph& glyph)
{
    glyph = RenderedGlyph{nullptr, 0, 0, 0, Rectf(), 0.0f};
    if (size == 0)
        size = m_FontSize;
    const unsigned int character = static_cast<unsigned int>(code);
    FT_Face face = FindFaceForCharacter(m_FontNames, style, character);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinResource<Font>(ClassID_Font, "Arial.ttf");
        if (builtin != nullptr && builtin != this)
            face = builtin->FindFaceForCharacter(builtin->m_FontNames, style, character);
    }
    if (face == nullptr)
        return;

    // Synthetic bold widens, synthetic italic shears; both only when the face lacks the style.
    FT_Matrix matrix;
    matrix.xx = (style & kFontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    matrix.xy = (style & kFontStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    if (face != m_SizedFace || size != m_SizedFaceSize)
    {
        m_SizedFace = nullptr;
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72) != 0)
            return;
        // A hinted load runs the size's programs again after every resize; that stays as it is.
        if (RendersUnhinted(m_FontRenderingMode))
        {
            m_SizedFace = face;
            m_SizedFaceSize = size;
        }
    }
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0)
        return;
    const FT_Int32 loadFlags = LoadFlagsOfRenderingMode(m_FontRenderingMode);
    if (FT_Load_Glyph(face, index, loadFlags) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    // FreeType makes bitmaps of up to 32767 pixels a side; a glyph no glyph
    // texture could hold is left out before its bitmap is made. Loading an
    // outline presets the bitmap's size to what rendering it will make.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && !GlyphFitsTexture(*this, code, size, slot->bitmap.width, slot->bitmap.rows))
        return;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((loadFlags >> 16) & 15)) != 0)
        return;
    if (!GlyphFitsTexture(*this, code, size, slot->bitmap.width, slot->bitmap.rows))
        return;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapReady)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapReady = true;
        }
        if (FT_Bitmap_Convert(GetFreeTypeLibrary(), bitmap, &s_ConversionBitmap, 4) != 0)
            return;
        const int grays = s_ConversionBitmap.num_grays;
        if (grays > 1 && grays != 256)
        {
            const size_t count = static_cast<size_t>(s_ConversionBitmap.rows) * static_cast<size_t>(s_ConversionBitmap.pitch);
            const float scale = 1.0f / static_cast<float>(grays - 1) * 255.0f;
            for (size_t i = 0; i < count; ++i)
                s_ConversionBitmap.buffer[i] = static_cast<unsigned char>(static_cast<float>(s_ConversionBitmap.buffer[i]) * scale);
        }
        bitmap = &s_ConversionBitmap;
    }
    glyph.width = static_cast<int>(bitmap->width);
    glyph.rows = static_cast<int>(bitmap->rows);
    glyph.pitch = bitmap->pitch;
    glyph.vert = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - m_Ascent,
                       static_cast<float>(glyph.width), -static_cast<float>(glyph.rows));
    glyph.advance = static_cast<float>(std::floor(static_cast<double>(slot->advance.x) / 64.0 + 0.5));
    if (glyph.width * glyph.rows != 0 && glyph.pitch >= glyph.width)
        glyph.bytes = bitmap->buffer;
}

// A packing pass's glyph writes, made when the pass ends: one that runs full
// is cleared away unwritten. All go to the same texture and image, looked up
// once.
struct Font::GlyphTexelTarget
{
    struct Write
    {
        const uint8_t* texels;
        int x, y, width, height;
    };
    std::vector<Write> pending;
};

void Font::WriteGlyphTexels(GlyphTexelTarget& target)
{
    if (target.pending.empty())
        return;
    Texture2D* texture = ObjectCast<Texture2D>(static_cast<Texture*>(m_Texture));
    if (texture == nullptr)
        return;
    const Orvix::ImageView image = texture->GetWritableImageView(0, 0);
    const bool upload = IsGfxDevicePresent() && texture->IsUploaded();
    const int textureWidth = image.GetData() != nullptr ? image.GetWidth() : m_TexWidth;
    const int textureHeight = image.GetData() != nullptr ? image.GetHeight() : m_TexHeight;
    for (const GlyphTexelTarget::Write& write : target.pending)
    {
        const int x = write.x;
        const int y = write.y;
        const int width = write.width;
        const int height = write.height;
        const uint8_t* bytes = write.texels;
        // A write outside the texture would land outside its memory and make an invalid device call.
        if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > textureWidth || y + height > textureHeight)
            continue;
        if (image.GetData() != nullptr)
        {
            for (int row = 0; row < height; ++row)
                memcpy(image.GetRowPtr(y + row) + x, bytes + static_cast<size_t>(row) * width, static_cast<size_t>(width));
        }
        if (upload)
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), bytes, static_cast<size_t>(width) * height, 0, x, y,
                                                  width, height, Orvix::kTexFormatAlpha8, 0);
    }
    target.pending.clear();
}

void Font::PrepareGlyph(int code, int size, int style, PreparedGlyph& prepared)
{
    RenderedGlyph glyph;
    RenderGlyph(code, size, style | static_cast<int>(m_DefaultStyle), glyph);
    int width = glyph.width;
    int height = glyph.rows;
    if (glyph.bytes == nullptr && width * height != 0)
    {
        width = 0;
        height = 0;
        glyph.advance = 0.0f;
    }

    // A glyph wider than tall is stored transposed, so pages fill with tall cells.
    prepared.texels = nullptr;
    bool flipped = false;
    if (glyph.bytes != nullptr)
    {
        uint8_t* texels = m_PreparedTexels.Allocate(static_cast<size_t>(width) * height);
        prepared.texels = texels;
        if (width > height)
        {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texels[static_cast<size_t>(width - 1 - x) * height + (height - 1 - y)] = glyph.bytes[y * glyph.pitch + x];
            std::swap(width, height);
            flipped = true;
        }
        else
        {
            for (int y = 0; y < height; ++y)
                memcpy(&texels[static_cast<size_t>(y) * width], glyph.bytes + y * glyph.pitch, static_cast<size_t>(width));
        }
    }
    prepared.width = width;
    prepared.height = height;
    prepared.flipped = flipped;
    prepared.rendered = glyph.bytes != nullptr;
    prepared.vert = glyph.vert;
    prepared.advance = glyph.advance;
}

const Font::PreparedGlyph& Font::FindOrPrepareGlyph(int code, int size, int style)
{
    // A repack after a full texture places the same glyphs again: each is
    // rendered once per request.
    const GlyphKey key = {static_cast<unsigned int>(code), size, style};
    std::vector<PreparedGlyph>::iterator prepared =
        std::lower_bound(m_PreparedGlyphs.begin(), m_PreparedGlyphs.end(), key,
                         [](const PreparedGlyph& p, const GlyphKey& k) { return p.key < k; });
    if (prepared == m_PreparedGlyphs.end() || key < prepared->key)
    {
        prepared = m_PreparedGlyphs.insert(prepared, PreparedGlyph());
        prepared->key = key;
        PrepareGlyph(code, size, style, *prepared);
    }
    return *prepared;
}

bool Font::PackGlyph(int code, int size, int style, GlyphTexelTarget& target)
{
    const PreparedGlyph& glyph = FindOrPrepareGlyph(code, size, style);
    const uint8_t* texels = glyph.rendered ? glyph.texels : nullptr;
    const int width = glyph.width;
    const int height = glyph.height;
    const bool flipped = glyph.flipped;

    const int padding = m_CharacterPadding;
    Rectf vert = glyph.vert;
    vert.x -= padding;
    vert.y += padding;
    vert.width += 2 * padding;
    vert.height -= 2 * padding;

    const int cellWidth = m_CharacterSpacing + width + 2 * padding;
    const int cellHeight = m_CharacterSpacing + height + 2 * padding;
    size_t found;
    for (;;)
    {
        // A new page has fewer corners: the index means "none" afresh each round.
        found = m_FreeCorners.size();
        for (size_t i = m_PackCursor; i < m_FreeCorners.size(); ++i)
        {
            if (IsCellFree(m_FreeCorners[i].x, m_FreeCorners[i].y, cellWidth, cellHeight))
            {
                found = i;
                break;
            }
        }
        if (found == m_FreeCorners.size() && m_PackCursor != 0)
        {
            m_PackCursor = 0;
            continue;
        }
        if (found != m_FreeCorners.size())
            break;
        const int pages = (m_TexWidth / m_PageSize) * (m_TexHeight / m_PageSize);
        if (m_PageIndex + 1 >= pages)
            return false;
        ++m_PageIndex;
        ResetGlyphPacker();
    }

    PackCell cell = {m_FreeCorners[found].x, m_FreeCorners[found].y, cellWidth, cellHeight};
    cell.x = SlideCellTowardOrigin(cell, true);
    cell.y = SlideCellTowardOrigin(cell, false);
    m_UsedCells.push_back(cell);
    // The search goes on from the corner after the used one.
    const bool hasNext = found + 1 < m_FreeCorners.size();
    const PackCorner next = hasNext ? m_FreeCorners[found + 1] : PackCorner{0, 0};
    m_FreeCorners.erase(m_FreeCorners.begin() + static_cast<std::ptrdiff_t>(found));
    AddFreeCorner(PackCorner{cell.x + cellWidth, cell.y});
    AddFreeCorner(PackCorner{cell.x, cell.y + cellHeight});
    m_PackCursor = hasNext ? static_cast<size_t>(std::lower_bound(m_FreeCorners.begin(), m_FreeCorners.end(), next) -
                                                 m_FreeCorners.begin())
                           : 0;

    const int pageStart = m_PageSize * m_PageIndex;
    const int textureX = cell.x + pageStart % m_TexWidth;
    const int textureY = cell.y + m_PageSize * (pageStart / m_TexWidth);
    if (texels != nullptr)
        target.pending.push_back(GlyphTexelTarget::Write{texels, textureX + padding, textureY + padding, width, height});

    const float texWidth = static_cast<float>(m_TexWidth);
    const float texHeight = static_cast<float>(m_TexHeight);
    const Rectf uv(textureX / texWidth, (textureY + height + 2 * padding) / texHeight, (width + 2 * padding) / texWidth,
                   -(height + 2 * padding) / texHeight);
    AddCharacterInfo(uv, vert, glyph.advance, code, flipped, size, style);
    if (glyph.advance == 0.0f && !glyph.rendered)
    {
        int keySize = size;
        int keyStyle = style;
        const unsigned int index = static_cast<unsigned int>(NormaliseRequest(code, keySize, keyStyle));
        m_MissingGlyphs.insert(GlyphKey{index, keySize, keyStyle});
    }
    return true;
}

bool Font::IsKnownMiss(int code, int size, int style) const
{
    if (m_MissingGlyphs.empty())
        return false;
    const unsigned int index = static_cast<unsigned int>(NormaliseRequest(code, size, style));
    return m_MissingGlyphs.count(GlyphKey{index, size, style}) != 0;
}

void Font::CollectCharactersUsedThisFrame(const uint16_t* codes, int count, std::vector<uint16_t>& outCodes,
                                          std::vector<int>& outSizes, std::vector<int>& outStyles) const
{
    const int frame = GetCurrentFrame();
    outCodes.assign(codes, codes + count);
    outSizes.assign(static_cast<size_t>(count), -1);
    outStyles.assign(static_cast<size_t>(count), -1);
    for (const std::vector<CharacterInfo>* records : {&m_CharacterTable, &m_CharacterSet})
    {
        for (const CharacterInfo& info : *records)
        {
            if (info.lastUsedFrame != frame || info.width == 0.0f)
                continue;
            outCodes.push_back(static_cast<uint16_t>(info.index + static_cast<unsigned int>(m_AsciiStartOffset)));
            outSizes.push_back(info.size);
            outStyles.push_back(info.style);
        }
    }
}

bool Font::RequestCharactersInTexture(const uint16_t* codes, int count, int size, int style, const TextFormatTag* tags,
                                      int tagCount)
{
    if (!IsDynamic())
        return true;
    if (static_cast<Texture*>(m_Texture) == nullptr && !ClearDynamicTexture())
        return false;
    // A texture the device could not hold (no device gives a limit of 0) takes no glyphs.
    if (m_TexWidth <= 0 || m_TexHeight <= 0 || m_PageSize <= 0)
        return false;

    std::vector<uint16_t> listCodes;
    std::vector<int> listSizes;
    std::vector<int> listStyles;
    bool rebuilding = false;
    const uint16_t* current = codes;
    int currentCount = count;
    // Calls visit(code, size, style) for each code unit outside the tags, in
    // order, with the size and style its tags give (in a rebuild, a kept
    // glyph's own) until it returns false.
    auto walk = [&](auto&& visit) {
        // The size and style each opening tag sets, innermost last.
        std::vector<std::pair<int, int> > formats(1, std::make_pair(size, style));
        int nextTag = 0;
        for (int i = 0; i < currentCount; ++i)
        {
            while (nextTag < tagCount && i >= tags[nextTag].start)
            {
                const TextFormatTag& tag = tags[nextTag++];
                if (tag.flags & kTagClosing)
                {
                    if (formats.size() > 1)
                        formats.pop_back();
                }
                else
                {
                    std::pair<int, int> format = formats.back();
                    format.second |= tag.flags & (kTagBold | kTagItalic);
                    if (tag.flags & kTagSize)
                        format.first = tag.size;
                    formats.push_back(format);
                }
                i += tag.length;
            }
            if (i >= currentCount)
                break;
            int s = formats.back().first;
            int t = formats.back().second;
            if (rebuilding && listSizes[i] != -1)
            {
                s = listSizes[i];
                t = listStyles[i];
            }
            if (s == 0)
                s = m_FontSize;
            if (!visit(static_cast<int>(current[i]), s, t))
                break;
        }
    };
    for (;;)
    {
        // Every glyph missing is rendered first, then all are packed: each
        // loop keeps its own code hot.
        m_SizedFace = nullptr;
        walk([&](int code, int s, int t) {
            if (code >= kFirstRenderedCode && !HasCharacterInTexture(code, s, t) && !IsKnownMiss(code, s, t))
                (void)FindOrPrepareGlyph(code, s, t);
            return true;
        });
        m_SizedFace = nullptr;
        int maxSize = 0;
        bool full = false;
        GlyphTexelTarget target;
        walk([&](int code, int s, int t) {
            maxSize = std::max(maxSize, s);
            if (code < kFirstRenderedCode || HasCharacterInTexture(code, s, t) || IsKnownMiss(code, s, t))
                return true;
            if (PackGlyph(code, s, t, target))
                return true;
            full = true;
            return false;
        });
        if (full)
        {
            if (rebuilding)
                GrowTexture(maxSize);
            else
            {
                CollectCharactersUsedThisFrame(codes, count, listCodes, listSizes, listStyles);
                rebuilding = true;
                current = listCodes.data();
                currentCount = static_cast<int>(listCodes.size());
                if (static_cast<double>(currentCount) > 0.8 * static_cast<double>(m_CharacterRects.size()))
                    GrowTexture(maxSize);
            }
        }
        if (!full)
        {
            WriteGlyphTexels(target);
            m_PreparedGlyphs.clear();
            m_PreparedTexels.Clear();
            if (rebuilding)
            {
                // Every glyph moved: text meshes made before hold stale uvs.
                ++s_RebuildsInProgress;
                RefreshAllTextMeshes();
                if (--s_RebuildsInProgress == 0)
                    InvokeFontTextureRebuilt(*this);
            }
            return true;
        }
        // The clear wipes the full pass's glyphs; one that fails leaves the
        // texture as the pass would have.
        if (!ClearDynamicTexture())
        {
            WriteGlyphTexels(target);
            m_PreparedGlyphs.clear();
            m_PreparedTexels.Clear();
            return false;
        }
    }
}
}
