/*
 * Stores a font's glyph records and answers lookups by character code, size and style. The records
 * in m_CharacterRects are the source; lookups use copies of them, held in a 256-slot table for low
 * indices at the font's own size and plain style, and in a sorted vector for the rest. Requests
 * are normalised first, so that asking for the font's own size finds the records stored with size
 * 0. Loading converts old grid-cell units, rebuilds the lookup and, for a dynamic font, loads its
 * face data and empties its texture. Code that edits the records directly must rebuild the lookup
 * afterwards.
 */
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace TextRenderingPrivate
{
namespace
{
const int kCharacterTableSize = 256;

Object* FontFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Font>(label);
}

// The texture a grid font's cells are measured against: its own, else its
// material's main texture.
Texture* GridTextureOf(const Font& font, const PPtr<Orvix::Material>& material)
{
    if (Texture* texture = font.GetTexture())
        return texture;
    Orvix::Material* mat = material;
    if (mat == nullptr)
        return nullptr;
    const OrvixPropertySheet::TexEnvMap& envs = mat->GetSavedProperties().m_TexEnvs;
    OrvixPropertySheet::TexEnvMap::const_iterator it = envs.find(FastPropertyName::Intern("_MainTex"));
    return it != envs.end() ? static_cast<Texture*>(it->second.m_Texture) : nullptr;
}
}

// Compares the key fields alone, so a record with just index, size and style filled in can serve
// as a search key.
bool Font::CharacterKeyLess::operator()(const CharacterInfo& a, const CharacterInfo& b) const
{
    return GlyphKey{a.index, a.size, a.style} < GlyphKey{b.index, b.size, b.style};
}

Font::Font(MemLabelIdentifier label)
    : NamedObject(label),
      m_AsciiStartOffset(0),
      m_Kerning(1.0f),
      m_LineSpacing(0.1f),
      m_CharacterSpacing(1),
      m_CharacterPadding(0),
      m_ConvertCase(0),
      m_PixelScale(0.1f),
      m_FontSize(0),
      m_Ascent(0.0f),
      m_DefaultStyle(0),
      m_FontRenderingMode(0),
      m_CharacterTable(kCharacterTableSize),
      m_TexWidth(256),
      m_TexHeight(256),
      m_PageSize(1),
      m_PageIndex(0),
      m_FaceCache(new FontFaceCache())
{
    // The packer starts with one free corner, the page's origin.
    m_FreeCorners.push_back(PackCorner{0, 0});
}

Font::~Font()
{
    delete m_FaceCache;
}

void Font::Reset()
{
    NamedObject::Reset();
    m_LineSpacing = 0.1f;
    m_Kerning = 1.0f;
    m_AsciiStartOffset = 0;
}

int Font::GetCurrentFrame() const
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Applies the case conversion, then subtracts the start offset. With conversion 1 and an offset of
// 32, 'q' (113) becomes 'Q' (81) and then index 49. A dynamic font's marker matches neither
// branch, so its codes keep their full range.
int Font::ConvertCharacterToIndex(int code) const
{
    if (m_ConvertCase == 2)
    {
        signed char byte = static_cast<signed char>(code & 0xFF);
        // One unsigned comparison tests both ends of the range: 'A' gives 0 and 'Z' gives 25,
        // while '@' gives -1, which wraps to 255 and fails.
        if (static_cast<unsigned char>(byte - 'A') < 26)
            byte = static_cast<signed char>(byte + 32);
        code = byte;
    }
    else if (m_ConvertCase == 1)
    {
        signed char byte = static_cast<signed char>(code & 0xFF);
        if (static_cast<unsigned char>(byte - 'a') < 26)
            byte = static_cast<signed char>(byte - 32);
        code = byte;
    }
    return static_cast<int>(OffsetFromAsciiStart(code));
}

int Font::NormaliseRequest(int code, int& size, int& style) const
{
    // Must come before the check below: a fixed font asked for its own size explicitly is a valid
    // request and should not report an error.
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
    return ConvertCharacterToIndex(code);
}

const CharacterInfo* Font::FindInSet(unsigned int index, int size, int style) const
{
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    std::vector<CharacterInfo>::const_iterator it =
        std::lower_bound(m_CharacterSet.begin(), m_CharacterSet.end(), key, CharacterKeyLess());
    // lower_bound gives the first record not less than the key, so the key being less than that
    // record means there is no match.
    if (it == m_CharacterSet.end() || CharacterKeyLess()(key, *it))
        return nullptr;
    return &*it;
}

// The result is the glyph's flipped flag, not whether it was found: an upright glyph returns false
// too. An unfilled table slot needs no special case, since its default record already holds empty
// rects.
bool Font::GetCharacterRenderInfo(int code, int size, int style, Rectf& vert, Rectf& uv) const
{
    const unsigned int index = static_cast<unsigned int>(NormaliseRequest(code, size, style));
    const CharacterInfo* info = nullptr;
    if (index >= static_cast<unsigned int>(kCharacterTableSize) || size != 0 || style != 0)
        info = FindInSet(index, size, style);
    else
        info = &m_CharacterTable[index];
    if (info == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        return false;
    }
    vert = info->vert;
    uv = info->uv;
    return info->flipped;
}

bool Font::HasCharacterInTexture(int code, int size, int style)
{
    const unsigned int index = static_cast<unsigned int>(NormaliseRequest(code, size, style));
    CharacterInfo* info = nullptr;
    // A table slot exists for each low index, so a width of 0 is what marks it as absent. The
    // search in the other branch then finds nothing, because such keys are not put into the sorted
    // set.
    if (index < static_cast<unsigned int>(kCharacterTableSize) && size == 0 && style == 0 &&
        m_CharacterTable[index].width != 0.0f)
        info = &m_CharacterTable[index];
    else
        info = const_cast<CharacterInfo*>(FindInSet(index, size, style));
    if (info == nullptr)
        return false;
    // Stamps the lookup copy; the record in m_CharacterRects keeps its older frame, and a rebuild
    // of the lookup brings that one back.
    info->lastUsedFrame = GetCurrentFrame();
    return true;
}

bool Font::HasCharacter(int code)
{
    // No face is consulted here, so true does not promise that a glyph can be rendered.
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, 0, 0);
}

float Font::GetCharacterWidth(int code, int size, int style) const
{
    const unsigned int index = static_cast<unsigned int>(NormaliseRequest(code, size, style));
    if (index < static_cast<unsigned int>(kCharacterTableSize) && size == 0 && style == 0)
        return m_CharacterTable[index].width * m_Kerning;
    const CharacterInfo* info = FindInSet(index, size, style);
    return info != nullptr ? info->width * m_Kerning : 0.0f;
}

// Maps a line height to the font size: with size 16 and line spacing 20, a value of 20 gives 16.
// The line spacing must not be 0.
float Font::ScaleToFontSize(float value) const
{
    return value * static_cast<float>(m_FontSize) / m_LineSpacing;
}

// Duplicates are treated differently in the two stores: in the table the later record replaces the
// earlier one, in the sorted set the first one stays.
void Font::InsertIntoCharacterLookup(const CharacterInfo& info)
{
    if (info.index < static_cast<unsigned int>(kCharacterTableSize) && info.size == 0 && info.style == 0)
    {
        m_CharacterTable[info.index] = info;
        return;
    }
    std::vector<CharacterInfo>::iterator it =
        std::lower_bound(m_CharacterSet.begin(), m_CharacterSet.end(), info, CharacterKeyLess());
    if (it != m_CharacterSet.end() && !CharacterKeyLess()(info, *it))
        return; // the present record stays
    m_CharacterSet.insert(it, info);
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, int style)
{
    CharacterInfo info;
    info.index = OffsetFromAsciiStart(code);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Folded to 0 just as NormaliseRequest does; otherwise the glyph would be stored under a key
    // that no request looks up.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = GetCurrentFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    InsertIntoCharacterLookup(info);
}

void Font::RebuildCharacterLookup()
{
    m_CharacterTable.assign(kCharacterTableSize, CharacterInfo());
    m_CharacterSet.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // The position is written back into the record, so later rebuilds see an ordinary index.
        if (info.index == static_cast<unsigned int>(-1))
            info.index = static_cast<unsigned int>(i);
        InsertIntoCharacterLookup(info);
    }
}

void Font::SetCharacterInfos(const std::vector<CharacterInfo>& infos)
{
    // GetCharacterInfos hands out this very vector, so a caller may pass it back; then only the
    // lookup needs rebuilding.
    if (&infos != &m_CharacterRects)
        m_CharacterRects = infos;
    RebuildCharacterLookup();
}

void Font::SetFontNames(const std::vector<EngineString>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // Unchanged names keep the glyphs already in the texture.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    // A texture that cannot be made is reported inside; the font then draws nothing.
    (void)ClearDynamicTexture();
}

void Font::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // A negative scale is the cell size in texels, with the records in cell units. For -16 and a
    // texture 256 wide, the scale becomes 0.0625, each quad 16 by -16, and a width of 1 becomes
    // 16. The scale ends up positive, so a second call does not convert again. Without a usable
    // texture the factor is 1 and widths keep their values.
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = GridTextureOf(*this, m_DefaultMaterial);
        const float cellScale = texture != nullptr && texture->GetDataWidth() > 0
                                    ? -m_PixelScale / static_cast<float>(texture->GetDataWidth())
                                    : 1.0f;
        m_PixelScale = cellScale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / cellScale, -1.0f / cellScale);
            info.width /= cellScale;
        }
        m_LineSpacing /= cellScale;
    }
    // Has to follow the conversion, because the lookup holds copies of the records.
    RebuildCharacterLookup();
    if (IsDynamic() && m_FontNames.empty())
    {
        ErrorString("Font does not contain font names!");
        m_FontNames.push_back(EngineString("Arial"));
    }
    // Read from a file: scripts holding a dynamic font's glyphs hear of its
    // fresh texture. Made or changed at run time: text laid out with it
    // before is stale.
    const bool fromFile = (mode & kAwakeLoadedFromFile) != 0;
    if (IsDynamic())
    {
        LoadFontData();
        // A texture that cannot be made is reported inside; the font then draws nothing.
        (void)ClearDynamicTexture();
        if (fromFile)
            InvokeFontTextureRebuilt(*this);
        else
            RefreshAllTextMeshes();
    }
    else if (!fromFile)
        RefreshAllTextMeshes();
}

void RegisterClass_Font()
{
    // The base class must be registered first, and the test avoids registering it twice.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Font, ClassID_NamedObject, "Font", sizeof(Font), &FontFactory, false, false);
}
}
