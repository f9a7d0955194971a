// UI text generation: the layout generator run with UI settings, best fit,
// and placement into the rectangle in the UI's y-up convention.
#include "Runtime/TextRendering/TextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
// Bytes the text takes as UTF-8; a pair of surrogates is one four-byte character.
int Utf8Length(const uint16_t* text, int length)
{
    // A lone surrogate falls to the last branch and counts three bytes. For example "a", U+00E9
    // and a surrogate pair give 1 + 2 + 4 = 7.
    int bytes = 0;
    for (int i = 0; i < length; ++i)
    {
        const uint16_t u = text[i];
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            bytes += 4;
            ++i;
        }
        else
            bytes += 3;
    }
    return bytes;
}

void FillDefaultVertices(dynamic_array<UIVertex>& vertices, int utf8Length)
{
    // Clearing first makes the resize write the default into every element, so nothing of an
    // earlier pass or text stays behind. Text of 3 bytes gives 4 * 3 + 4 = 16 vertices.
    vertices.clear();
    vertices.resize_initialized(4 * static_cast<size_t>(utf8Length) + 4, GetDefaultUIVertex());
}

// Anchors of the middle and lower rows move to the upper row of their column.
int UpperRowAnchor(int anchor)
{
    // Anchor 7 becomes 7 % 3 = 1, the same column in the top row. Anchors 0 to 2 and values
    // outside 0..8 come back unchanged.
    return anchor >= 3 && anchor <= 8 ? anchor % 3 : anchor;
}
}

UIVertex GetDefaultUIVertex()
{
    UIVertex v;
    v.position = Vector3f(0.0f, 0.0f, 0.0f);
    v.normal = Vector3f(0.0f, 0.0f, -1.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    v.uv0 = Vector2f(0.0f, 0.0f);
    v.uv1 = Vector2f(0.0f, 0.0f);
    v.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return v;
}

void FillUILineInfos(const std::vector<int>& starts, const std::vector<float>& heights, dynamic_array<UILineInfo>& lines)
{
    // The shorter list decides the count, so neither vector is read past its end.
    const size_t count = std::min(starts.size(), heights.size());
    lines.clear();
    lines.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        lines[i].firstCharacterIndex = starts[i];
        lines[i].height = static_cast<int32_t>(heights[i]);
    }
}

void PopulateTextGenerator(TextGeneratorData& data, const uint16_t* text, int length, Font* font,
                           const UITextSettings& settings)
{
    // Cleared before anything can return and set again only after the last result is stored, so a
    // record marked populated holds one complete generation.
    data.populated = false;
    if (font == nullptr)
        return;

    const int minSize = settings.minSize;
    // A maximum below the minimum is raised to it, which keeps the search range from starting
    // inverted.
    const int maxSize = std::max(settings.minSize, settings.maxSize);
    // The column of the anchor picks the horizontal alignment: anchor 5 gives 5 % 3 = 2. An anchor
    // out of range aligns as column 0.
    const int alignment = settings.anchor >= 0 && settings.anchor <= 8 ? settings.anchor % 3 : 0;

    // These are the limits the layout has to keep; an overflowing axis gets no practical limit,
    // while settings.extents stays as given for the placement below.
    Vector2f working = settings.extents;
    if (settings.verticalOverflow == 1)
        working.y = FLT_MAX;
    if (settings.horizontalOverflow == 1)
        working.x = FLT_MAX;

    int size0 = settings.fontSize != 0 ? settings.fontSize : font->GetFontSize();
    // The first pass of a best fit search runs at the requested size, so that size has to lie
    // inside the range.
    if (settings.bestFit)
        size0 = std::max(std::min(size0, maxSize), minSize);

    const int utf8Length = Utf8Length(text, length);
    FillDefaultVertices(data.vertices, utf8Length);

    TextMeshGenerator::Settings layout;
    layout.color = settings.color;
    layout.fontSize = size0;
    layout.extents = working;
    layout.richText = settings.richText;
    layout.style = settings.style;
    layout.lineSpacing = settings.lineSpacing;
    layout.alignment = alignment;
    layout.tabSize = 4;
    layout.pixelCorrect = true;
    layout.keepGoing = settings.generateOutOfBounds;

    // A binary search over whole sizes that starts at the requested size instead of the middle.
    // With a range of 10 to 40, a start of 20 and 26 as the largest fit, it tries 20 (fits), 30
    // (no), 25 (fits), 27 (no) and 26 (fits), then runs 26 once more as the final pass that stores
    // the results.
    int current = size0;
    int best = size0;
    int low = minSize;
    int high = maxSize;
    bool final = false;
    for (;;)
    {
        TextMeshGenerator generator(text, length, *font, layout, data.vertices);
        bool fits = generator.BeginLayout();
        if (fits)
            fits = generator.Generate();

        // Without best fit the first pass is already the final one, whether or not the text fits.
        if (!settings.bestFit || final)
        {
            data.fontSizeUsedForBestFit = current;

            int anchor = settings.anchor;
            const float lineHeight = fits ? generator.GetBaseLineHeight() : generator.GetCurrentLineHeight();
            // A single line taller than the limit moves to the top row, so anchor 7 is placed as
            // anchor 1. With vertical overflow the limit is FLT_MAX and the anchor stays.
            if (lineHeight > working.y)
                anchor = UpperRowAnchor(anchor);

            const Rectf r = generator.GetTextRect();
            // The size of the laid out text replaces the given extent only on an axis that
            // overflows, and only when updateBounds asks for it.
            data.extentsWidth = settings.horizontalOverflow == 1 && settings.updateBounds ? r.width : settings.extents.x;
            data.extentsHeight = settings.verticalOverflow == 1 && settings.updateBounds ? r.height : settings.extents.y;
            const Vector3f offset = generator.GetAnchorOffset(Vector2f(data.extentsWidth, data.extentsHeight),
                                                              data.extentsHeight - r.height, anchor, settings.pivot, true);

            data.vertexCount = generator.GetVertexCount();
            // The array was sized from the UTF-8 length; it now takes the count the layout
            // reports.
            data.vertices.resize_initialized(static_cast<size_t>(data.vertexCount), GetDefaultUIVertex());
            for (UIVertex& v : data.vertices)
            {
                v.position.x += offset.x;
                // Layout y grows downward, so the offset is added first and the sum is negated: y
                // 5 with offset 3 ends at -8. The cursors below need the same order to stay on
                // their glyphs.
                v.position.y = -(v.position.y + offset.y);
                v.position.z += offset.z;
            }

            const std::vector<Vector2f>& cursors = generator.GetCursorPositions();
            const std::vector<float>& advances = generator.GetAdvances();
            data.characters.clear();
            data.characters.resize_uninitialized(cursors.size());
            for (size_t i = 0; i < cursors.size(); ++i)
            {
                data.characters[i].cursorPosition = Vector2f(cursors[i].x + offset.x, -(cursors[i].y + offset.y));
                // A position without a recorded advance gets zero, since the array was resized
                // without initialising it.
                data.characters[i].advanceWidth = i < advances.size() ? advances[i] : 0.0f;
            }
            FillUILineInfos(generator.GetLineStarts(), generator.GetLineHeightsOfLines(), data.lines);
            data.populated = true;
            return;
        }

        if (fits)
        {
            low = current;
            best = current;
        }
        else
            high = current - 1;
        if (high < low)
            low = high = minSize;
        // Rounding up keeps the search moving: with low 25 and high 26 it tries 26, where rounding
        // down would try 25 for ever.
        if (high != low)
            current = low + static_cast<int>(std::ceil(static_cast<double>(high - low) / 2.0));
        else
            current = best;
        final = high == low;
        // The layout keeps the starting font size and reaches the tried size through the scale: 26
        // from a start of 20 is a scale of 1.3.
        layout.scale = size0 != 0 ? static_cast<float>(current) / static_cast<float>(size0) : 1.0f;
        FillDefaultVertices(data.vertices, utf8Length);
    }
}
}
