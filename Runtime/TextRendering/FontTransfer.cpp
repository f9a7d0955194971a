#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include <vector>

#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
struct StoredRect
{
    Rectf* rect;

    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rect->x, "x");
        transfer.Transfer(rect->y, "y");
        transfer.Transfer(rect->width, "width");
        transfer.Transfer(rect->height, "height");
    }
};

// A glyph record as stored; older records had no width of their own.
struct StoredCharacterInfo
{
    CharacterInfo info;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(info.index, "index");
        StoredRect uv = {&info.uv};
        transfer.Transfer(uv, "uv");
        StoredRect vert = {&info.vert};
        transfer.Transfer(vert, "vert");
        transfer.Transfer(info.width, "width");
        transfer.Transfer(info.flipped, "flipped", kMetaFlagAlignBytes);
        if (transfer.IsReading() && !transfer.IsCurrentVersion())
            info.width = info.vert.width;
    }
};

// A stored "pair": kerning's character pair and value, and a grid font's
// per-character advance.
template<class First, class Second>
struct StoredPair
{
    First first;
    Second second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
typedef StoredPair<uint16_t, uint16_t> StoredCharacterPair;
typedef StoredPair<StoredCharacterPair, float> StoredKerning;
typedef StoredPair<int, float> StoredCharacterKerning; // in cells
}

// Grid fonts (stored version 3 and older) kept a cell count instead of
// records: each cell becomes a record in cell units, which OnCreatedOrLoaded
// turns into pixels.
template<class TransferFunction>
static void TransferGridFont(Font& font, TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int countX = 0;
    int countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    std::vector<StoredCharacterKerning> perCharacter;
    transfer.Transfer(perCharacter, "m_PerCharacterKerning");
    // A cell is a character code past the start offset, and codes are 16-bit:
    // a damaged count would otherwise ask for millions of records.
    const int kMaxCells = 65536;
    if (countX <= 0 || countY <= 0 || countX > kMaxCells || countY > kMaxCells / countX)
        return; // no cells to make
    font.m_PixelScale = -static_cast<float>(countX);
    const float cellWidth = 1.0f / static_cast<float>(countX);
    const float cellHeight = 1.0f / static_cast<float>(countY);
    const int cells = countX * countY;
    // The last pair naming a cell gives its advance.
    std::vector<float> advances(static_cast<size_t>(cells), 1.0f);
    for (const StoredCharacterKerning& entry : perCharacter)
    {
        const unsigned int cell = font.OffsetFromAsciiStart(entry.first);
        if (cell < static_cast<unsigned int>(cells))
            advances[cell] = entry.second;
    }
    font.m_CharacterRects.reserve(font.m_CharacterRects.size() + static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i)
    {
        const int column = i % countX;
        const int row = i / countX;
        const float left = static_cast<float>(column) * cellWidth;
        const float right = left + cellWidth;
        const float top = 1.0f - static_cast<float>(row) * cellHeight;
        const float bottom = top - cellHeight;
        CharacterInfo info;
        info.index = static_cast<unsigned int>(i);
        info.uv = Rectf(left, bottom, right - left, top - bottom);
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.width = advances[static_cast<size_t>(i)];
        font.m_CharacterRects.push_back(info);
    }
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");

    // A dynamic font's glyphs are rendered again on demand: never stored.
    std::vector<StoredCharacterInfo> rects;
    if (transfer.IsWriting() && !IsDynamic())
    {
        rects.resize(m_CharacterRects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            rects[i].info = m_CharacterRects[i];
    }
    if (!transfer.IsRemapPPtrTransfer())
        transfer.Transfer(rects, "m_CharacterRects");
    if (transfer.IsReading())
    {
        m_CharacterRects.clear();
        if (!IsDynamic())
        {
            m_CharacterRects.resize(rects.size());
            for (size_t i = 0; i < rects.size(); ++i)
                m_CharacterRects[i] = rects[i].info;
        }
    }

    transfer.Transfer(m_Texture, "m_Texture");

    std::vector<StoredKerning> kerning;
    if (transfer.IsWriting())
    {
        kerning.resize(m_KerningValues.size());
        for (size_t i = 0; i < kerning.size(); ++i)
            kerning[i] = StoredKerning{{m_KerningValues[i].first, m_KerningValues[i].second}, m_KerningValues[i].value};
    }
    if (!transfer.IsRemapPPtrTransfer())
        transfer.TransferWithTypeString(kerning, "m_KerningValues", CommonString(map), kNoTransferMetaFlags);
    if (transfer.IsReading())
    {
        m_KerningValues.resize(kerning.size());
        for (size_t i = 0; i < kerning.size(); ++i)
            m_KerningValues[i] = KerningValue{kerning[i].first.first, kerning[i].first.second, kerning[i].second};
        // Version 1 stored the line spacing one pixel short.
        if (transfer.IsOldVersion(1))
            m_LineSpacing += 1.0f;
    }

    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaFlagAlignBytes);
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(3))
        TransferGridFont(*this, transfer);

    // Faces read the data in place: they close before it can move.
    if (transfer.IsReading())
        ResetFaceCache();
    transfer.Transfer(m_FontData, "m_FontData", kMetaFlagAlignBytes);
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    if (transfer.IsReading())
    {
        // Truncated toward zero; a value no int holds reads as 0.
        m_FontSize = fontSize > -2147483648.0f && fontSize < 2147483648.0f ? static_cast<int>(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaFlagAlignBytes);
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)
}
