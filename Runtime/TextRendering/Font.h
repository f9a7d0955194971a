#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace Orvix
{
class Material;
}
struct FT_FaceRec_;

namespace TextRenderingPrivate
{
class Font;
class FontFaceCache;
struct TextFormatTag;
}
template<>
struct PPtrTypeString<TextRenderingPrivate::Font>
{
    static const char* Get() { return "PPtr<Font>"; }
};

namespace TextRenderingPrivate
{

// One glyph: where it lies in the font's texture, its quad and the pen's
// advance. Stored as version 2 (index, uv, vert, width, flipped).
struct CharacterInfo
{
    unsigned int index; // glyph index (code minus m_AsciiStartOffset); stored -1 = its position
    Rectf uv;           // texture coordinates of the quad
    Rectf vert;         // pixels from the pen on the row's top line, y up, height negative
    float width;        // pen advance in pixels, before m_Kerning
    int size;           // 0 = the font's own size
    int style;          // 1 bold, 2 italic
    int lastUsedFrame;  // frame count of the last request that needed it
    bool flipped;       // stored transposed in the texture

    CharacterInfo() : index(0), width(0.0f), size(0), style(0), lastUsedFrame(0), flipped(false) {}
};

// A kerning pair's value: the pen moves by it between `first` and `second`.
struct KerningValue
{
    uint16_t first;
    uint16_t second;
    float value;
};

// A free cell origin of the glyph packer, in page coordinates, ordered along
// the anti-diagonals so cells fill the page's top-left corner first.
struct PackCorner
{
    int x, y;
    bool operator<(const PackCorner& o) const
    {
        return x + y != o.x + o.y ? x + y < o.x + o.y : x < o.x;
    }
};

// A glyph's lookup key: index, then size, then style.
struct GlyphKey
{
    unsigned int index;
    int size;
    int style;
    bool operator<(const GlyphKey& o) const
    {
        if (index != o.index)
            return index < o.index;
        return size != o.size ? size < o.size : style < o.style;
    }
};

struct PackCell
{
    int x, y, width, height;
};

// Class 128: a font, either a fixed glyph set made offline (records in the
// asset, all in one texture) or a dynamic font (m_ConvertCase -2) whose
// glyphs FreeType renders into a texture the font owns.
class Font : public NamedObject
{
public:
    explicit Font(MemLabelIdentifier label);
    ~Font() override;

    ORVIX_DECLARE_CLASS_ID(Font)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // --- Glyph lookup -------------------------------------------------------------------
    int ConvertCharacterToIndex(int code) const;
    // The code less the start offset, wrapping as the unsigned index does: a
    // stored offset far from the codes must not overflow.
    unsigned int OffsetFromAsciiStart(int code) const
    {
        return static_cast<unsigned int>(code) - static_cast<unsigned int>(m_AsciiStartOffset);
    }
    // Zero rects and false when the glyph is absent.
    bool GetCharacterRenderInfo(int code, int size, int style, Rectf& vert, Rectf& uv) const;
    // Stamps the glyph as used in the current frame when it is present.
    bool HasCharacterInTexture(int code, int size, int style);
    bool HasCharacter(int code);
    float GetCharacterWidth(int code, int size = 0, int style = 0) const;
    float ScaleToFontSize(float value) const;
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, int style);
    void RebuildCharacterLookup();
    void SetCharacterInfos(const std::vector<CharacterInfo>& infos);
    const std::vector<CharacterInfo>& GetCharacterInfos() const { return m_CharacterRects; }

    // --- Simple queries -----------------------------------------------------------------
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    float GetAscent() const { return m_Ascent; }
    float GetLineSpacing() const { return m_LineSpacing; }
    int GetFontSize() const { return m_FontSize; }
    float GetKerning() const { return m_Kerning; }
    float GetPixelScale() const { return m_PixelScale; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    const std::vector<KerningValue>& GetKerningValues() const { return m_KerningValues; }
    const std::vector<EngineString>& GetFontNames() const { return m_FontNames; }
    const std::vector<char>& GetFontData() const { return m_FontData; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    int GetMaterialInstanceID() const { return m_DefaultMaterial.GetInstanceID(); }
    void SetFontNames(const std::vector<EngineString>& names);

    // A dynamic font over OS fonts found by name, with its own glyph texture
    // and a material drawing it; the first name names all three. Null when
    // the objects cannot be made.
    static Font* CreateDynamicFont(const std::vector<EngineString>& names, int size);

    // --- Faces (FontFaces.cpp) ----------------------------------------------------------
    FontFaceCache& GetFaceCache();
    // Closes every open face.
    void ResetFaceCache();
    // Opens m_FontData as the font's own face (its family becomes the first
    // name), then measures ascent and line spacing when none are stored.
    void LoadFontData();
    // The first face that maps the code: the names in order (a " Bold" or
    // " Italic" suffix also read as a style), then the OS fallback names.
    FT_FaceRec_* FindFaceForCharacter(const std::vector<EngineString>& names, int style, unsigned int code);
    // Ascent and line height at a pixel size from the first named face; false
    // and outputs untouched when no name has a face.
    bool ComputeMetricsFromFaces(const std::vector<EngineString>& names, int size, float& ascent, float& lineHeight);

    // --- Dynamic glyph texture (FontGlyphTexture.cpp) -----------------------------------
    // Makes sure every code unit from 32 up is in the texture at the size
    // (0 = m_FontSize) and style; repacks and grows the texture when it runs
    // full. Rich-text tags (in text order) change size and style on the way
    // and are skipped. False when the texture cannot be made.
    [[nodiscard]] bool RequestCharactersInTexture(const uint16_t* codes, int count, int size, int style,
                                    const TextFormatTag* tags = nullptr, int tagCount = 0);
    // Empties the texture at m_TexWidth x m_TexHeight; false when that exceeds
    // the device's limit or the texture cannot be made.
    [[nodiscard]] bool ClearDynamicTexture();
    // Doubles the shorter side (the height first); takes effect at the next clear.
    void GrowTexture(int maxSize);
    int GetGlyphTextureWidth() const { return m_TexWidth; }
    int GetGlyphTextureHeight() const { return m_TexHeight; }
    int GetGlyphPageSize() const { return m_PageSize; }

    // Dynamic font marker of m_ConvertCase.
    static const int kDynamicFont = -2;

    // Serialized fields (the stored form's order).
    int m_AsciiStartOffset;
    float m_Kerning;
    float m_LineSpacing;
    int m_CharacterSpacing;
    int m_CharacterPadding;
    int m_ConvertCase;                   // 0 none, 1 upper, 2 lower, -2 dynamic
    PPtr<Orvix::Material> m_DefaultMaterial;
    std::vector<CharacterInfo> m_CharacterRects; // for a dynamic font: the glyphs now in the texture
    PPtr<Texture> m_Texture;
    std::vector<KerningValue> m_KerningValues;   // sorted by (first, second)
    float m_PixelScale;                  // negative: records still in grid-cell units
    std::vector<char> m_FontData;        // never moves while a face over it is open
    int m_FontSize;                      // stored as a float
    float m_Ascent;
    unsigned int m_DefaultStyle;
    std::vector<EngineString> m_FontNames;
    std::vector<PPtr<Font> > m_FallbackFonts;
    int m_FontRenderingMode;

private:
    struct CharacterKeyLess
    {
        bool operator()(const CharacterInfo& a, const CharacterInfo& b) const;
    };
    void InsertIntoCharacterLookup(const CharacterInfo& info);
    // Index and normalised size and style; false when the index is not a table slot.
    int NormaliseRequest(int code, int& size, int& style) const;
    const CharacterInfo* FindInSet(unsigned int index, int size, int style) const;
    int GetCurrentFrame() const;

    // A glyph as FreeType rendered it; `bytes` stays valid until the face renders again.
    struct RenderedGlyph
    {
        const uint8_t* bytes; // null for an empty glyph
        int width, rows, pitch;
        Rectf vert;
        float advance;
    };
    void RenderGlyph(int code, int size, int style, RenderedGlyph& glyph);
    // A rendered glyph as it goes into the texture: upright, or transposed
    // when wider than tall.
    struct PreparedGlyph
    {
        GlyphKey key = {0, 0, 0};
        const uint8_t* texels = nullptr; // in m_PreparedTexels, width * height bytes
        int width = 0;
        int height = 0;
        bool flipped = false;
        bool rendered = false; // FreeType gave a bitmap
        Rectf vert;
        float advance = 0.0f;
    };
    // Texels of prepared glyphs in blocks that never move, so growing needs
    // neither a copy of what is there nor a zero fill of what comes.
    class GlyphTexelStore
    {
    public:
        uint8_t* Allocate(size_t size);
        // Forgets the texels, keeping the blocks.
        void Clear()
        {
            m_Block = 0;
            m_Used = 0;
        }

    private:
        struct Block
        {
            std::unique_ptr<uint8_t[]> bytes;
            size_t size;
        };
        std::vector<Block> m_Blocks;
        size_t m_Block = 0; // the block being filled
        size_t m_Used = 0;  // bytes of it in use
    };
    // The glyph writes of one packing pass, made when it ends (FontGlyphTexture.cpp).
    struct GlyphTexelTarget;
    void PrepareGlyph(int code, int size, int style, PreparedGlyph& prepared);
    const PreparedGlyph& FindOrPrepareGlyph(int code, int size, int style);
    [[nodiscard]] bool PackGlyph(int code, int size, int style, GlyphTexelTarget& target);
    bool IsCellFree(int x, int y, int width, int height) const;
    // Where a free cell ends when slid left (or up) until it meets a used cell.
    int SlideCellTowardOrigin(const PackCell& cell, bool alongX) const;
    void ResetGlyphPacker();
    void AddFreeCorner(const PackCorner& corner);
    // The requested code units (size and style -1: the request's own), then
    // every glyph stamped in the current frame with its size and style.
    void CollectCharactersUsedThisFrame(const uint16_t* codes, int count, std::vector<uint16_t>& outCodes,
                                        std::vector<int>& outSizes, std::vector<int>& outStyles) const;
    // Writes a pass's glyphs to the texture and the device, in packing order.
    void WriteGlyphTexels(GlyphTexelTarget& target);
    bool IsKnownMiss(int code, int size, int style) const;

    std::vector<CharacterInfo> m_CharacterTable; // 256 slots: index 0-255, size 0, style 0
    std::vector<CharacterInfo> m_CharacterSet;   // every other record, sorted by key

    // Glyph packing state of the dynamic texture.
    std::vector<PackCell> m_UsedCells;
    // Sorted and unique; a vector, as a packed glyph replaces one corner by
    // two and node allocations would cost more than the short moves.
    std::vector<PackCorner> m_FreeCorners;
    size_t m_PackCursor = 0; // where the next search starts
    int m_TexWidth;
    int m_TexHeight;
    int m_PageSize;
    int m_PageIndex;

    // Glyphs no face could render, by (index, size, style) after normalising:
    // their empty records count as absent, so without this they would be
    // packed again at every request. Forgotten at every clear.
    std::set<GlyphKey> m_MissingGlyphs;
    // The glyphs one request prepared, sorted by the key it asked with, and
    // their texels; emptied when it ends, keeping the storage.
    std::vector<PreparedGlyph> m_PreparedGlyphs;
    GlyphTexelStore m_PreparedTexels;
    // The face a request last sized and the size, while it renders unhinted:
    // setting the same size again would change nothing.
    FT_FaceRec_* m_SizedFace = nullptr;
    int m_SizedFaceSize = 0;

    FontFaceCache* m_FaceCache; // open FreeType faces; owned
};

void RegisterClass_Font();

// Told after a font's glyph texture was rebuilt (cleared and every glyph in
// use packed again), so holders of glyph coordinates can regenerate. The
// script bindings install it; empty, a rebuild tells no one.
typedef void (*FontTextureRebuiltHook)(Font& font);
EngineHookSlot<FontTextureRebuiltHook>& GetFontTextureRebuiltHook();
// Tells the hook, when one is installed.
void InvokeFontTextureRebuilt(Font& font);

// Clears the glyph texture of every dynamic font and lays every text mesh out
// again, which packs the glyphs they show: after a lost context, the glyphs
// whose CPU copy the texture dropped are gone from the device.
void RebuildAllDynamicFontTextures();
}
