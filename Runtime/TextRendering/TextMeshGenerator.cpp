/*
 * Lays out UTF-16 text as textured quads: BeginLayout parses markup, requests glyphs and sizes the
 * arrays, Generate then walks the text, and GetTextRect reads the extent that walk left behind. A
 * text unit, markup included, takes one four-vertex quad, so vertices, advances and line heights
 * are all found by text index; a step that skips or doubles a quad breaks that link. Lines are
 * built from x = 0 with y growing downwards, then moved for alignment and baseline once they end.
 * The methods share the cursor, the open line and the current word, so one generator serves one
 * layout.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
// The order is a contract: the first six entries are tags and index kKindBits, the rest are
// attributes read inside a quad. The parser compares positions as numbers (2 color, 3 size, 4
// material, 6 to 9 the quad rectangle), so inserting a name means renumbering those tests.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int kTagNameCount = 10;
const int kQuadKind = 5;
const int kKindBits[] = {kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad};
// Size values come from outside text: larger sizes cannot fit any glyph texture.
const int kMaxTagSize = 4096;

struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};
// Names must be lower case, since ParseColor lowers the value before comparing. Alpha is not
// stored; a match gets 255.
const NamedColor kNamedColors[] = {
    {"red", 255, 0, 0},        {"cyan", 0, 255, 255},      {"blue", 0, 0, 255},      {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},  {"white", 255, 255, 255},   {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},        {"orange", 255, 165, 0},    {"brown", 165, 42, 42},   {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},      {"olive", 128, 128, 0},     {"navy", 0, 0, 128},      {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},     {"magenta", 255, 0, 255}};

// Keeps the low byte of the unit and lowers A to Z only, so matching ignores case without
// depending on the locale.
char LowerByte(uint16_t unit)
{
    const char c = static_cast<char>(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The leading decimal integer, saturated to the int range; 0 when there is none.
int LeadingInteger(const std::string& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    long long result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        result = result * 10 + (value[i] - '0');
        // Holding the value at INT_MAX + 1 keeps long digit runs from overflowing and still lets a
        // negative one reach INT_MIN: "-99999999999" stops at 2147483648, is negated and returns
        // -2147483648, while the positive form is cut to 2147483647 below.
        if (result > INT_MAX)
            result = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        result = -result;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, result)));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0; // non-hexadecimal characters read as 0
}

// Accepts '#' with 3, 4, 6 or 8 digits, or a name from the table in any case. Anything else gives
// opaque white, so a bad color never fails the tag.
ColorRGBA32 ParseColor(std::string value)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        // Short forms double each digit: "#f80" becomes "#ff8800", which reads as 255, 136, 0 with
        // alpha left at 255.
        if (value.size() == 4 || value.size() == 5)
        {
            std::string wide("#");
            for (size_t i = 1; i < value.size(); ++i)
                wide += std::string(2, value[i]);
            value = wide;
        }
        if (value.size() != 7 && value.size() != 9)
            return white;
        ColorRGBA32 color = white;
        const int channels = value.size() == 9 ? 4 : 3;
        for (int c = 0; c < channels; ++c)
            color[c] = static_cast<uint8_t>(HexDigit(value[1 + 2 * c]) * 16 + HexDigit(value[2 + 2 * c]));
        return color;
    }
    for (char& c : value)
        c = LowerByte(static_cast<uint8_t>(c));
    for (const NamedColor& named : kNamedColors)
    {
        if (value == named.name)
            return ColorRGBA32(named.r, named.g, named.b, 255);
    }
    return white;
}

// Removes one pair of equal quotes. Two quotes with nothing between them are returned unchanged,
// because at least one character must remain inside.
std::string StripQuotes(const std::string& value)
{
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        return value.substr(1, value.size() - 2);
    return value;
}

// Takes a double so that a scaled size beyond the int range can be clamped before the cast.
// Negative sizes become 0, which LineHeightForSize reads as the font's own size.
int ClampTagSize(double size)
{
    return static_cast<int>(std::max(0.0, std::min(static_cast<double>(kMaxTagSize), size)));
}
}

// Copies the text, so the caller's buffer need not outlive the call; a negative length counts as
// empty.
TextMeshGenerator::TextMeshGenerator(const uint16_t* text, int length, Font& font, const Settings& settings,
                                     dynamic_array<UIVertex>& vertices)
    : m_Text(text, text + std::max(length, 0)),
      m_Length(std::max(length, 0)),
      m_Font(font),
      m_Settings(settings),
      m_Vertices(vertices),
      m_Index(0),
      m_TagIndex(0),
      m_PreviousCharacter(-1),
      m_LineStart(0),
      m_WordStart(0),
      m_LineHeight(0.0f),
      m_BaseLineHeight(0.0f),
      m_LineWidth(0.0f),
      m_WordWidth(0.0f),
      m_WordStartX(0.0f),
      m_WhitespaceStartX(0.0f),
      m_PendingWhitespace(0.0f),
      m_PendingSpaces(0),
      m_Widest(0.0f),
      m_Fits(true),
      m_TabWidth(0),
      m_MaterialCount(1),
      m_VertexWrite(0)
{
    const int size = settings.fontSize != 0 ? settings.fontSize : font.GetFontSize();
    // Rounds half up: size 15 at scale 1.5 is 22.5 and becomes 23.
    m_FontSize = static_cast<int>(std::floor(static_cast<double>(size) * settings.scale + 0.5));
    TextFormat bottom = {settings.style, settings.color, m_FontSize, 0};
    // The bottom format holds the plain settings. ProcessTags never pops it, so Top() has an entry
    // even when no tag is open.
    m_Formats.push_back(bottom);
}

// Rounds half up in pixel-correct mode, also below zero (-2.5 becomes -2), and otherwise passes
// the value through.
float TextMeshGenerator::Round(float v) const
{
    return m_Settings.pixelCorrect ? std::floor(v + 0.5f) : v;
}

// Fills m_Tags in text order with start, length and values, without changing the text. Something
// that does not match a known name and terminator is left as ordinary characters. The result is
// kept only as a whole: one nesting error discards all tags and the markup is shown literally.
void TextMeshGenerator::ParseRichTextTags()
{
    const int length = m_Length;
    for (int i = 0; i + 1 < length; ++i)
    {
        if (m_Text[i] != '<')
            continue;
        int nameStart = i + 1;
        const bool closing = m_Text[nameStart] == '/';
        if (closing)
            ++nameStart;
        int kind = -1;
        int after = 0; // the unit right after the name
        for (int k = 0; k < kTagNameCount && kind < 0; ++k)
        {
            const int nameLength = static_cast<int>(strlen(kTagNames[k]));
            // The unit after the name is read below, so the name has to end before the last unit.
            if (nameStart + nameLength >= length)
                continue;
            bool same = true;
            for (int c = 0; c < nameLength && same; ++c)
                same = LowerByte(m_Text[nameStart + c]) == kTagNames[k][c];
            if (!same)
                continue;
            const uint16_t next = m_Text[nameStart + nameLength];
            // The terminator keeps a name from matching the start of a longer word. A closing tag
            // takes no '=', and only a quad may go on with a space before its attributes.
            if (next == '>' || (next == '=' && !closing) || (next == ' ' && k == kQuadKind))
            {
                kind = k;
                after = nameStart + nameLength;
            }
        }
        if (kind < 0)
            continue;

        TextFormatTag tag;
        tag.start = i;
        if (kind < kQuadKind + 1)
            tag.flags = closing ? (kTagClosing | kKindBits[kind]) : kKindBits[kind];
        else
            tag.flags = kTagClosing; // attributes outside a quad

        int end = after; // the unit where reading stopped
        const bool readsValue = !closing && kind >= 2 && kind <= kQuadKind;
        if (readsValue)
        {
            // The first '>' ends the tag, even inside quotes. Without one, valueEnd is the text
            // length and the tag's length reaches one unit past the text; ProcessTags cuts that
            // off.
            int valueEnd = after;
            while (valueEnd < length && m_Text[valueEnd] != '>')
                ++valueEnd;
            end = valueEnd;
            if (kind == kQuadKind)
            {
                // Scans for a name directly followed by '='. Where none starts, it moves on by one
                // unit, which is how separating spaces and unknown words are passed over.
                for (int u = after; u < valueEnd;)
                {
                    int attribute = -1;
                    int equals = 0;
                    for (int k = 0; k < kTagNameCount && attribute < 0; ++k)
                    {
                        const int nameLength = static_cast<int>(strlen(kTagNames[k]));
                        if (u + nameLength >= valueEnd || m_Text[u + nameLength] != '=')
                            continue;
                        bool same = true;
                        for (int c = 0; c < nameLength && same; ++c)
                            same = LowerByte(m_Text[u + c]) == kTagNames[k][c];
                        if (same)
                        {
                            attribute = k;
                            equals = u + nameLength;
                        }
                    }
                    if (attribute < 0)
                    {
                        ++u;
                        continue;
                    }
                    int v = equals + 1;
                    std::string value;
                    // A value ends at the next space, so quotes do not protect spaces inside it.
                    while (v < valueEnd && m_Text[v] != ' ')
                        value += static_cast<char>(m_Text[v++] & 0xFF);
                    value = StripQuotes(value);
                    char* parsedEnd = nullptr;
                    const float number = strtof(value.c_str(), &parsedEnd);
                    // strtof leaves parsedEnd at the start when it finds no number; the tag then
                    // keeps the value it had.
                    const bool isNumber = parsedEnd != value.c_str();
                    switch (attribute)
                    {
                        case 2:
                            tag.flags |= kTagColor;
                            tag.color = ParseColor(value);
                            break;
                        case 3:
                            tag.flags |= kTagSize;
                            tag.size = ClampTagSize(LeadingInteger(value));
                            break;
                        case 4:
                            tag.flags |= kTagMaterial;
                            tag.material = LeadingInteger(value);
                            break;
                        case 6:
                            tag.quadX = isNumber ? number : tag.quadX;
                            break;
                        case 7:
                            tag.quadY = isNumber ? number : tag.quadY;
                            break;
                        case 8:
                            tag.quadWidth = isNumber ? number : tag.quadWidth;
                            break;
                        case 9:
                            tag.quadHeight = isNumber ? number : tag.quadHeight;
                            break;
                        default:
                            break;
                    }
                    u = v;
                }
            }
            else if (m_Text[after] == '=')
            {
                std::string value;
                for (int u = after + 1; u < valueEnd; ++u)
                    value += static_cast<char>(m_Text[u] & 0xFF);
                value = StripQuotes(value);
                if (kind == 2)
                    tag.color = ParseColor(value);
                else if (kind == 3)
                    tag.size = ClampTagSize(std::floor(static_cast<double>(LeadingInteger(value)) * m_Settings.scale + 0.5));
                else
                    tag.material = LeadingInteger(value);
            }
        }
        tag.length = end - i + 1;
        m_Tags.push_back(tag);
        // A quad has no closing tag in the text, so a zero-length one is added at the same start.
        // Its flags are a copy including the attribute bits, because nesting compares flags
        // exactly. ProcessTags reaches it right after the quad and drops the quad's format again.
        if (kind == kQuadKind && !closing)
        {
            TextFormatTag closingQuad = tag;
            closingQuad.length = 0;
            closingQuad.flags |= kTagClosing;
            m_Tags.push_back(closingQuad);
        }
        // The loop's own increment then steps past the last unit of the tag, so text inside a tag
        // is not searched for further tags.
        i = end;
    }
    if (!TagsNestProperly())
        m_Tags.clear();
}

// Uses a stack of opening flags: a closing tag must equal the latest open one apart from the
// closing bit, and nothing may stay open at the end. Opening b then i and closing b first fails,
// as does a b that is never closed.
bool TextMeshGenerator::TagsNestProperly() const
{
    std::vector<int> open;
    for (const TextFormatTag& tag : m_Tags)
    {
        if ((tag.flags & kTagClosing) == 0)
        {
            open.push_back(tag.flags);
            continue;
        }
        if (open.empty() || (tag.flags & ~kTagClosing) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}

// Scales the font's line spacing to the size, then applies the line spacing setting. With a
// spacing of 20 at font size 16, size 32 gives 40. A zero size, or a font reporting size 0, uses
// the font's spacing as it is.
float TextMeshGenerator::LineHeightForSize(int size) const
{
    const int fontSize = m_Font.GetFontSize();
    float height = size != 0 && fontSize != 0 ? m_Font.GetLineSpacing() * static_cast<float>(size) / static_cast<float>(fontSize)
                                              : m_Font.GetLineSpacing();
    return Round(height * m_Settings.lineSpacing);
}

// Must run before Generate, which relies on the tags, tab width and arrays prepared here. Returns
// false when not even one line of the base height fits the extents.
bool TextMeshGenerator::BeginLayout()
{
    if (m_Settings.richText)
        ParseRichTextTags();

    int smallestTag = INT_MAX;
    for (TextFormatTag& tag : m_Tags)
    {
        if (tag.flags & kTagSize)
        {
            const float candidate = tag.size != 0 ? m_Settings.scale * static_cast<float>(tag.size) : static_cast<float>(m_FontSize);
            if (candidate < static_cast<float>(smallestTag))
                smallestTag = static_cast<int>(candidate);
        }
        // Indices are stored per material, so a number outside the range falls back to 0 before
        // AddIndices can use it. The count follows the highest number used: material 2 alone gives
        // 3.
        if (tag.flags & (kTagMaterial | kTagQuad))
        {
            if (tag.material < 0 || tag.material >= kMaxMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", static_cast<int>(kMaxMaterials)).c_str());
                tag.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.material + 1);
        }
    }

    // Tags are parsed first because the request for the text takes them along. The space is
    // requested separately, since the tab width needs its advance even when the text contains
    // none.
    SetDestroyImmediateDisallowed(true);
    const uint16_t space = ' ';
    // Without a texture the glyphs are missing and lay out empty.
    (void)m_Font.RequestCharactersInTexture(&space, 1, m_FontSize, m_Settings.style);
    (void)m_Font.RequestCharactersInTexture(m_Text.data(), m_Length, m_FontSize, m_Settings.style, m_Tags.data(),
                                      static_cast<int>(m_Tags.size()));
    SetDestroyImmediateDisallowed(false);

    float spaceAdvance = m_Font.GetCharacterWidth(' ', m_FontSize, m_Settings.style);
    // A space without an advance would give tabs no width, so 4 units stand in for it.
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // The cast drops the fraction: tab size 4 with a space of 4.6 gives 18, not 18.4.
    m_TabWidth = static_cast<int>(static_cast<float>(m_Settings.tabSize) * spaceAdvance);

    // The smallest size in the text sets the least height of a line, and larger characters raise
    // it from there. Without a size tag smallestTag is still INT_MAX and the base size wins.
    const int smallest = std::min(m_FontSize, smallestTag);
    m_BaseLineHeight = LineHeightForSize(smallest);
    m_LineHeight = m_BaseLineHeight;

    // Indices are 16 bits wide and the text needs four vertices per unit plus four for the final
    // line end. Length 16382 needs 65532 and passes; 16383 needs 65536 and is cut. The 64-bit
    // product keeps a huge length from overflowing the test.
    if (4 * static_cast<int64_t>(m_Length) + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_Length = kMaxTextLength;
    }
    // The extra entry belongs to the position after the last unit, which Generate visits as a line
    // end.
    m_CursorPositions.assign(static_cast<size_t>(m_Length) + 1, Vector2f());
    m_Advances.assign(static_cast<size_t>(m_Length) + 1, 0.0f);
    m_LineHeights.clear();
    m_LineHeights.reserve(static_cast<size_t>(m_Length) + 1);
    // If the array already has a vertex, its first one is the fill value, which lets a caller
    // preset the vertex fields that layout does not write.
    m_Vertices.resize_initialized(4 * static_cast<size_t>(m_Length) + 4, m_Vertices.empty() ? UIVertex() : m_Vertices[0]);
    m_VertexWrite = 0;
    m_Cursor = Vector3f();
    m_Fits = m_BaseLineHeight <= m_Settings.extents.y;
    return m_Fits;
}

// Units without a glyph still need their four vertices. All of them sit at the cursor and no
// indices are added, so nothing is drawn.
void TextMeshGenerator::WriteDegenerateQuad()
{
    for (int v = 0; v < 4; ++v)
        m_Vertices[m_VertexWrite + v].position = m_Cursor;
    m_VertexWrite += 4;
}

// Derives the vertices from m_Index, not from m_VertexWrite, so m_Index must name the unit that
// owns the quad. Unit 3 starts at vertex 12 and adds 13, 14, 12 and 14, 15, 12. The 16-bit values
// depend on the length limit in BeginLayout.
void TextMeshGenerator::AddIndices(int material)
{
    const uint16_t b = static_cast<uint16_t>(4 * m_Index);
    const uint16_t indices[] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
    std::vector<uint16_t>& list = m_Indices[material];
    list.insert(list.end(), indices, indices + 6);
}

// Shifts the units from first up to, but not including, end. Quads not written yet are skipped,
// while cursor positions in the range move regardless when cursorsToo is set.
void TextMeshGenerator::MoveQuads(int first, int end, float dx, float dy, bool cursorsToo)
{
    for (int i = first; i < end; ++i)
    {
        if (4 * i + 3 < m_VertexWrite)
            for (int v = 0; v < 4; ++v)
            {
                m_Vertices[4 * i + v].position.x += dx;
                m_Vertices[4 * i + v].position.y += dy;
            }
        if (cursorsToo)
        {
            m_CursorPositions[i].x += dx;
            m_CursorPositions[i].y += dy;
        }
    }
}

// An empty range gives 0, so callers combine the result with a minimum height of their own.
float TextMeshGenerator::MaxLineHeight(int first, int end) const
{
    float height = 0.0f;
    for (int i = std::max(first, 0); i < end && i < static_cast<int>(m_LineHeights.size()); ++i)
        height = std::max(height, m_LineHeights[i]);
    return height;
}

// Consumes the tags starting at or before m_Index and moves m_Index past them, so Generate
// continues with the next visible unit. On return m_LineHeights has an entry for m_Index, taken
// from the format now on top; AddCharacter, InsertTab and NewLine read it.
void TextMeshGenerator::ProcessTags()
{
    // The comparison has to be >=, since the zero-length closing tag of a quad starts behind the
    // index by the time it is reached.
    while (m_TagIndex < m_Tags.size() && m_Index >= m_Tags[m_TagIndex].start)
    {
        const TextFormatTag& tag = m_Tags[m_TagIndex++];
        const int tagStart = m_Index;
        m_Index += tag.length;
        // A tag can reach past the text when it has no '>' or when BeginLayout shortened the text.
        // The units that exist are filled and the remaining tags dropped.
        const bool cut = m_Index > m_Length;
        const int tagEnd = cut ? m_Length : m_Index;
        for (int i = tagStart; i < tagEnd; ++i)
        {
            WriteDegenerateQuad();
            m_LineHeights.push_back(m_LineHeight);
        }
        if (cut)
        {
            m_Index = m_Length;
            m_TagIndex = m_Tags.size();
            break;
        }
        if (tag.flags & kTagClosing)
        {
            if (m_Formats.size() > 1)
                m_Formats.pop_back();
            continue;
        }
        // Starts from the enclosing format, so an inner tag changes only what it names: b inside i
        // gives both. The bold and italic tag bits go straight into the style and must therefore
        // equal the font's style bits.
        TextFormat format = Top();
        format.style |= tag.flags & (kTagBold | kTagItalic);
        if (tag.flags & kTagColor)
            format.color = tag.color;
        if (tag.flags & kTagSize)
            format.size = tag.size;
        if (tag.flags & kTagMaterial)
            format.material = tag.material;
        // Pushed before the quad is built, so the quad below takes its own size, color and
        // material from Top().
        m_Formats.push_back(format);
        if ((tag.flags & kTagQuad) == 0 || tag.length == 0)
            continue;

        // The tag's last unit shows the quad instead of a degenerate one.
        const int fontSize = m_Font.GetFontSize();
        const float ascent = m_Font.GetAscent();
        const int size = Top().size != 0 ? Top().size : fontSize;
        const float a = fontSize != 0 ? ascent * static_cast<float>(size) / static_cast<float>(fontSize) : ascent;
        // The height is the ascent at the current size, and the width follows the proportions of
        // the uv rectangle. Ascent 12 at font size 16 and size 32 gives a = 24; a uv rectangle of
        // 1 by 0.5 then makes the quad 48 wide. A zero uv height gives width 0 instead of a
        // division by zero.
        const float h = tag.quadHeight != 0.0f ? a * tag.quadWidth / tag.quadHeight : 0.0f;
        UIVertex* quad = &m_Vertices[m_VertexWrite - 4];
        const Vector3f c = m_Cursor;
        const Vector3f positions[] = {Vector3f(c.x, c.y + ascent - a, c.z), Vector3f(c.x + h, c.y + ascent - a, c.z),
                                      Vector3f(c.x + h, c.y + ascent, c.z), Vector3f(c.x, c.y + ascent, c.z)};
        const Vector2f uvs[] = {Vector2f(tag.quadX, tag.quadY + tag.quadHeight),
                                Vector2f(tag.quadX + tag.quadWidth, tag.quadY + tag.quadHeight),
                                Vector2f(tag.quadX + tag.quadWidth, tag.quadY), Vector2f(tag.quadX, tag.quadY)};
        for (int v = 0; v < 4; ++v)
        {
            quad[v].position = positions[v];
            quad[v].uv0 = uvs[v];
            quad[v].color = Top().color;
        }
        m_Cursor.x += Round(h);
        m_LineWidth = m_Cursor.x;
        m_LineHeight = std::max(m_LineHeight, h);
        // m_Index already stands behind the tag, but the quad replaced that of the tag's last
        // unit, so the index steps back while AddIndices runs.
        const int saved = m_Index;
        m_Index = m_Index - 1;
        AddIndices(Top().material);
        m_Index = saved;
    }
    // Pads up to m_Index so that the following push lands exactly at that unit's position.
    if (static_cast<int>(m_LineHeights.size()) <= m_Index)
        m_LineHeights.resize(static_cast<size_t>(m_Index), m_LineHeight);
    m_LineHeights.push_back(LineHeightForSize(Top().size));
}

// Places the glyph on the open line first and tests the width afterwards; on overflow the whole
// current word, this glyph included, moves to the next line. Returns false when layout must stop
// because that line has no room.
bool TextMeshGenerator::AddCharacter(int ch)
{
    const TextFormat& format = Top();
    Rectf vert, uv;
    const bool flipped = m_Font.GetCharacterRenderInfo(ch, format.size, format.style, vert, uv);
    float advance = m_Font.GetCharacterWidth(ch, format.size, format.style);
    if (m_Settings.pixelCorrect)
    {
        advance = std::floor(advance + 0.5f);
        vert = Rectf(std::floor(vert.x + 0.5f), std::floor(vert.y + 0.5f), std::floor(vert.width + 0.5f),
                     std::floor(vert.height + 0.5f));
    }
    m_Advances[m_Index] = advance;

    // Kerning pairs match whole characters.
    const std::vector<KerningValue>& kerning = m_Font.GetKerningValues();
    if (!kerning.empty() && m_PreviousCharacter >= 0)
    {
        const KerningValue key = {static_cast<uint16_t>(m_PreviousCharacter), static_cast<uint16_t>(ch), 0.0f};
        // The binary search needs the font's pairs sorted by first, then second character.
        std::vector<KerningValue>::const_iterator it =
            std::lower_bound(kerning.begin(), kerning.end(), key, [](const KerningValue& a, const KerningValue& b) {
                return a.first != b.first ? a.first < b.first : a.second < b.second;
            });
        if (it != kerning.end() && it->first == key.first && it->second == key.second)
        {
            float k = it->value;
            // Pair values are given at the font's own size: -1 at 16 becomes -2 at 32.
            if (m_FontSize != 0 && m_Font.GetFontSize() != 0)
                k = Round(k * static_cast<float>(m_FontSize) / static_cast<float>(m_Font.GetFontSize()));
            m_Cursor.x += k;
        }
    }

    const Vector3f c = m_Cursor;
    UIVertex* quad = &m_Vertices[m_VertexWrite];
    // The glyph rectangle is subtracted because its y axis points up while layout y points down.
    quad[0].position = Vector3f(c.x + vert.x, c.y - vert.y, c.z);
    quad[1].position = Vector3f(c.x + vert.x + vert.width, c.y - vert.y, c.z);
    quad[2].position = Vector3f(c.x + vert.x + vert.width, c.y - vert.y - vert.height, c.z);
    quad[3].position = Vector3f(c.x + vert.x, c.y - vert.y - vert.height, c.z);
    quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    quad[3].uv0 = Vector2f(uv.x, uv.y);
    // A flipped glyph lies across the diagonal in the texture: swapping two opposite corners turns
    // it upright, and the other two stay as they are.
    if (flipped)
        std::swap(quad[0].uv0, quad[2].uv0);
    for (int v = 0; v < 4; ++v)
        quad[v].color = format.color;
    m_VertexWrite += 4;
    AddIndices(format.material);

    m_LineHeight = std::max(m_LineHeight, m_LineHeights[m_Index]);

    // An x extent of 0 or less turns wrapping off.
    if (m_Settings.extents.x > 0.0f && m_Cursor.x + advance > m_Settings.extents.x)
    {
        // The word fills the line from its start, so there is no space to break at and the break
        // goes before this character. With characters 10 wide and an extent of 25, the third
        // starts at 20, would end at 30, and opens the next line.
        if (m_WordStart == m_LineStart)
        {
            m_WordStart = m_Index;
            m_WordWidth = 0.0f;
            m_WhitespaceStartX = m_Cursor.x;
            m_WordStartX = m_Cursor.x;
        }
        // Splits the heights at the word: units before it determine the finished line, the word
        // itself the new one, so a large word does not stretch the line it leaves.
        float finished = std::max(m_LineHeights[m_LineStart], MaxLineHeight(m_LineStart + 1, m_WordStart));
        m_LineHeight = std::max(m_BaseLineHeight, MaxLineHeight(m_WordStart, m_Index + 1));
        bool truncate = false;
        if (m_Cursor.y + finished + m_LineHeight > m_Settings.extents.y)
        {
            m_Fits = false;
            if (!m_Settings.keepGoing)
            {
                truncate = true;
                // The word stays on this line when layout stops, so its units before the current
                // one count towards the line's height after all.
                finished = std::max(finished, MaxLineHeight(m_WordStart, m_Index));
            }
        }
        const float off = GetLineOffset(finished);
        if (off != 0.0f)
            MoveQuads(m_LineStart, truncate ? m_Index : m_WordStart, 0.0f, off, true);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeightsOfLines.push_back(finished);
        if (truncate)
        {
            m_VertexWrite -= 4;
            AlignLine(m_Cursor.x - m_PendingWhitespace, m_LineStart, m_Index - m_LineStart - m_PendingSpaces);
            m_Widest = std::max(m_Widest, m_Cursor.x);
            m_Cursor.y += finished;
            return false;
        }
        // The aligned width ends where the whitespace before the word began, so spaces at the
        // break do not push the line off centre.
        AlignLine(m_WhitespaceStartX, m_LineStart, m_WordStart - m_LineStart);
        m_Widest = std::max(m_Widest, m_WordStartX);
        m_Cursor.y += finished;
        // Carries the word to the start of the next line: with a word start of 50, a glyph at 58
        // lands at 8. The cursor follows by the same amount so that the next character joins on.
        MoveQuads(m_WordStart, m_Index + 1, -m_WordStartX, finished, true);
        m_Cursor.x -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
    }

    m_WordWidth += advance;
    m_Cursor.x += advance;
    // Spaces are added to the line width only when a character follows them, which leaves trailing
    // spaces out of alignment.
    m_LineWidth += m_PendingWhitespace + advance;
    m_PendingWhitespace = 0.0f;
    m_PendingSpaces = 0;
    m_PreviousCharacter = ch;
    return true;
}

// A space never wraps. It marks the next unit as the start of a word, and the first of a run
// records where the visible text ended, which AddCharacter uses when it breaks there.
void TextMeshGenerator::InsertSpace()
{
    WriteDegenerateQuad();
    const float advance = m_Font.GetCharacterWidth(' ', Top().size, Top().style);
    m_Advances[m_Index] = advance;
    if (m_PendingSpaces == 0 && m_PendingWhitespace == 0.0f)
        m_WhitespaceStartX = m_Cursor.x;
    m_PendingWhitespace += advance;
    m_PendingSpaces += 1;
    m_WordStart = m_Index + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Cursor.x + advance;
    m_Cursor.x += advance;
}

// Moves to the next multiple of the tab width, or ends the line when that stop lies beyond the x
// extent. Returns false when the following line has no room and layout may not continue.
bool TextMeshGenerator::InsertTab()
{
    if (m_PendingSpaces == 0 && m_PendingWhitespace == 0.0f)
        m_WhitespaceStartX = m_Cursor.x;
    m_PendingWhitespace = 0.0f;
    m_PendingSpaces = 0;
    // A tab width of 0 (tab size 0) has no stops: the tab advances nothing.
    const float stop = m_TabWidth > 0
                           ? static_cast<float>((static_cast<int>(std::floor(m_Cursor.x / static_cast<float>(m_TabWidth))) + 1) * m_TabWidth)
                           : m_Cursor.x;
    if (m_Settings.extents.x > 0.0f && stop > m_Settings.extents.x)
    {
        CloseLine(true);
        if (m_Cursor.y + m_LineHeights[m_Index] > m_Settings.extents.y)
        {
            m_Fits = false;
            if (!m_Settings.keepGoing)
                return false;
        }
        StartNextLine();
        return true;
    }
    m_Cursor.x = stop;
    m_LineWidth = stop;
    WriteDegenerateQuad();
    m_WordStart = m_Index + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Cursor.x;
    return true;
}

// Returns false without touching m_Fits, because only Generate knows whether this was a real
// newline or the one that closes the text.
bool TextMeshGenerator::NewLine()
{
    CloseLine(false);
    if (m_Cursor.y + m_LineHeights[m_Index] > m_Settings.extents.y && !m_Settings.keepGoing)
        return false;
    StartNextLine();
    return true;
}

// Ends the open line at the current position, whose unit (a newline or a
// breaking tab) gets a degenerate quad and no advance.
void TextMeshGenerator::CloseLine(bool moveCursors)
{
    // Written before the moves below, since MoveQuads passes over quads that do not exist yet.
    WriteDegenerateQuad();
    m_Advances[m_Index] = 0.0f;
    AlignLine(m_LineWidth, m_LineStart, m_Index - m_LineStart + 1);
    const float off = GetLineOffset(m_LineHeight);
    // AlignLine moves the cursor positions in any case; moveCursors decides only about the
    // vertical shift. After a newline they therefore stay at the top of the line.
    if (off != 0.0f)
        MoveQuads(m_LineStart, m_Index + 1, 0.0f, off, moveCursors);
    m_LineStarts.push_back(m_LineStart);
    m_LineHeightsOfLines.push_back(m_LineHeight);
    m_Widest = std::max(m_Widest, m_LineWidth);
    m_Cursor.y += m_LineHeight;
}

// CloseLine has already moved y, so only x and the per-line state are reset. The next line starts
// after the unit that ended this one.
void TextMeshGenerator::StartNextLine()
{
    m_LineHeight = m_BaseLineHeight;
    m_WordStart = m_LineStart = m_Index + 1;
    m_Cursor.x = 0.0f;
    m_LineWidth = 0.0f;
    m_PendingWhitespace = 0.0f;
    m_PendingSpaces = 0;
}

void TextMeshGenerator::AlignLine(float width, int first, int count)
{
    float dx = 0.0f;
    if (m_Settings.alignment == 1)
        dx = Round(-width * 0.5f);
    else if (m_Settings.alignment == 2)
        dx = -width;
    else
        return;
    MoveQuads(first, first + count, dx, 0.0f, true);
}

// How far a finished line moves down so that its largest text has room above the baseline;
// negative for lines smaller than the font's normal height.
float TextMeshGenerator::GetLineOffset(float height) const
{
    if (!m_Font.IsDynamic())
        return height - m_BaseLineHeight;
    const int fontSize = m_Font.GetFontSize();
    if (fontSize == 0 || m_Settings.lineSpacing == 0.0f || m_Font.GetLineSpacing() == 0.0f)
        return 0.0f;
    const float s = height / m_Settings.lineSpacing;
    // Line spacing is divided out first, so it widens the gap without moving the baseline. With
    // font spacing 20, ascent 15 and line spacing 1, height 40 gives 15 and height 20 gives 0; at
    // line spacing 1.5, height 30 also gives 0.
    const float off = m_Font.GetAscent() * ((s * static_cast<float>(fontSize) / m_Font.GetLineSpacing()) / static_cast<float>(fontSize) - 1.0f);
    return Round(off);
}

// Requires BeginLayout. Returns whether the text fitted; on false the quads laid out so far
// remain. The loop runs one step past the text, where an implied newline closes the last line, so
// even an empty text yields one line.
bool TextMeshGenerator::Generate()
{
    for (m_Index = 0; m_Index <= m_Length; ++m_Index)
    {
        ProcessTags();
        if (m_Index > m_Length)
            break;
        const int ch = m_Index < m_Length ? m_Text[m_Index] : '\n';
        // Stored before the unit is placed, so it is the position in front of it. It has to exist
        // by then, because a wrap moves it along with the word.
        m_CursorPositions[m_Index] = Vector2f(m_Cursor.x, m_Cursor.y);
        if (ch == '\t')
        {
            if (!InsertTab())
                return false;
        }
        else if (ch == ' ')
            InsertSpace();
        else if (ch == '\n')
        {
            if (!NewLine())
            {
                // At the end of the text no further line is needed, so a failure there is no
                // overflow and an earlier result stands. At a real newline, text remains without
                // room.
                m_Fits = m_Fits && m_Index == m_Length;
                return m_Fits;
            }
        }
        else if (!AddCharacter(ch))
            return false;
    }
    return m_Fits;
}

// Valid after Generate: the height is the cursor's y below the last closed line, and the width is
// that of the widest line. A width of 40 gives x = -20 when centred and -40 when right aligned.
Rectf TextMeshGenerator::GetTextRect() const
{
    Rectf rect(0.0f, 0.0f, m_Widest, m_Cursor.y);
    if (m_Settings.alignment == 1)
    {
        rect.x = m_Settings.pixelCorrect ? -std::floor(m_Widest * 0.5f + 0.5f) : -m_Widest * 0.5f;
        rect.width = m_Settings.pixelCorrect ? std::floor(m_Widest + 0.5f) : m_Widest;
    }
    else
    {
        rect.width = Round(m_Widest);
        if (m_Settings.alignment == 2)
            rect.x = -rect.width;
    }
    return rect;
}

// Anchors count row by row from the top left. Anchor 5 is column 2, row 1, giving the full width
// and half of freeHeight; a value outside 0 to 8 adds nothing.
Vector3f TextMeshGenerator::GetAnchorOffset(const Vector2f& size, float freeHeight, int anchor, const Vector2f& pivot,
                                            bool round) const
{
    float x = 0.0f;
    float y = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        const int column = anchor % 3;
        const int row = anchor / 3;
        x = column == 1 ? size.x * 0.5f : column == 2 ? size.x : 0.0f;
        y = row == 1 ? freeHeight * 0.5f : row == 2 ? freeHeight : 0.0f;
    }
    // Rounding comes before the pivot is subtracted, so the pivot's share keeps its fraction.
    if (round && x != 0.0f)
        x = std::floor(x + 0.5f);
    if (round && y != 0.0f)
        y = std::floor(y + 0.5f);
    x -= pivot.x * size.x;
    // The pivot's y counts from the bottom while layout y counts from the top, hence the 1 - y. A
    // pivot of 0.5, 0.5 on a size of 100 by 40 subtracts 50 and 20.
    y -= (1.0f - pivot.y) * size.y;
    return Vector3f(x, y, 0.0f);
}
}
