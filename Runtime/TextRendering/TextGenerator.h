#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
class Font;

// One layout position of UI text: where the cursor stands and how far it moves.
struct UICharInfo
{
    Vector2f cursorPosition;
    float advanceWidth;
}; // 12 bytes, as the managed record

// One closed line of UI text.
struct UILineInfo
{
    int32_t firstCharacterIndex;
    int32_t height;
}; // 8 bytes, as the managed record

// The settings of one UI text generation, in the order scripts pass them.
struct UITextSettings
{
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0; // 0 = the font's own
    float lineSpacing = 1.0f;
    int style = 0;
    bool richText = false;
    bool bestFit = false;
    int minSize = 0;
    int maxSize = 0;
    int verticalOverflow = 0;   // 1 overflow, else limited to the height
    int horizontalOverflow = 0; // 1 overflow, else wrapped at the width
    bool updateBounds = false;  // recompute the extents from the text in overflow modes
    int anchor = 0;             // 0..8, rows from the top
    Vector2f extents;
    Vector2f pivot;
    bool generateOutOfBounds = false; // the layout's keep going
};

// The native side of one script TextGenerator: the results of its last generation.
struct TextGeneratorData
{
    dynamic_array<UIVertex> vertices;
    dynamic_array<UICharInfo> characters;
    dynamic_array<UILineInfo> lines;
    bool populated = false;
    float extentsWidth = 0.0f;
    float extentsHeight = 0.0f;
    int vertexCount = 0;
    int fontSizeUsedForBestFit = 0;
};

// The vertex every generation starts from.
UIVertex GetDefaultUIVertex();

// Lays the text out for UI: searches the largest size that fits when best fit
// is on, places the block by anchor and pivot inside the extents and flips it
// to y-up. A null font leaves the record unpopulated and otherwise untouched.
void PopulateTextGenerator(TextGeneratorData& data, const uint16_t* text, int length, Font* font,
                           const UITextSettings& settings);

// One record per closed line; heights are truncated to whole pixels.
void FillUILineInfos(const std::vector<int>& starts, const std::vector<float>& heights, dynamic_array<UILineInfo>& lines);
}
