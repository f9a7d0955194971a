#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Meshes/Mesh/UIVertex.h"
#include "Runtime/TextRendering/TextFormat.h"

namespace TextRenderingPrivate
{
class Font;

using ::UIVertex;

// Lays out one UTF-16 string in one font: a quad per text position (tags,
// spaces and newlines get degenerate ones), triangles in per-material index
// lists, and per-position cursor positions and advances, per-line starts and
// heights. Built with its settings, BeginLayout, Generate, read out, dropped.
class TextMeshGenerator
{
public:
    enum
    {
        kMaxMaterials = 8,
        kMaxTextLength = 16382 // 4 x 16382 + 4 vertices still take 16-bit indices
    };

    struct Settings
    {
        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
        int fontSize = 0;      // 0 = the font's own
        Vector2f extents;      // x: wrap width (<= 0: none); y: height limit
        bool richText = false;
        int style = 0;
        float lineSpacing = 1.0f;
        int alignment = 0;     // 0 left, 1 centre, 2 right
        int tabSize = 4;       // in spaces
        bool pixelCorrect = false;
        float scale = 1.0f;
        bool keepGoing = false;
    };

    TextMeshGenerator(const uint16_t* text, int length, Font& font, const Settings& settings, dynamic_array<UIVertex>& vertices);

    bool BeginLayout();
    [[nodiscard]] bool Generate();
    Rectf GetTextRect() const;
    Vector3f GetAnchorOffset(const Vector2f& size, float freeHeight, int anchor, const Vector2f& pivot, bool round) const;

    int GetVertexCount() const { return m_VertexWrite; }
    int GetEffectiveFontSize() const { return m_FontSize; }
    int GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetAdvances() const { return m_Advances; }
    const std::vector<int>& GetLineStarts() const { return m_LineStarts; }
    const std::vector<float>& GetLineHeightsOfLines() const { return m_LineHeightsOfLines; }
    const std::vector<TextFormatTag>& GetTags() const { return m_Tags; }
    float GetWidestLine() const { return m_Widest; }
    float GetCursorY() const { return m_Cursor.y; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }
    // The height of the line the layout stands on (where an interrupted run stopped).
    float GetCurrentLineHeight() const { return m_LineHeight; }
    int GetLength() const { return m_Length; }

private:
    void ParseRichTextTags();
    bool TagsNestProperly() const;
    void ProcessTags();
    bool AddCharacter(int ch);
    void InsertSpace();
    [[nodiscard]] bool InsertTab();
    bool NewLine();
    void CloseLine(bool moveCursors);
    void StartNextLine();
    void AlignLine(float width, int first, int count);
    float GetLineOffset(float height) const;
    float LineHeightForSize(int size) const;
    float Round(float v) const;
    void WriteDegenerateQuad();
    void AddIndices(int material);
    void MoveQuads(int first, int end, float dx, float dy, bool cursorsToo);
    float MaxLineHeight(int first, int end) const; // over [first, end)
    const TextFormat& Top() const { return m_Formats.back(); }

    std::vector<uint16_t> m_Text;
    int m_Length;
    Font& m_Font;
    Settings m_Settings;
    int m_FontSize; // effective: floor(size x scale + 0.5)
    dynamic_array<UIVertex>& m_Vertices;

    std::vector<TextFormatTag> m_Tags;
    std::vector<TextFormat> m_Formats;
    std::vector<uint16_t> m_Indices[kMaxMaterials];
    std::vector<Vector2f> m_CursorPositions;
    std::vector<float> m_Advances;
    std::vector<float> m_LineHeights; // per position
    std::vector<int> m_LineStarts;
    std::vector<float> m_LineHeightsOfLines;

    Vector3f m_Cursor;
    int m_Index;
    size_t m_TagIndex;
    int m_PreviousCharacter;
    int m_LineStart;
    int m_WordStart;
    float m_LineHeight;
    float m_BaseLineHeight;
    float m_LineWidth;
    float m_WordWidth;
    float m_WordStartX;
    float m_WhitespaceStartX;
    float m_PendingWhitespace;
    int m_PendingSpaces;
    float m_Widest;
    bool m_Fits;
    int m_TabWidth;
    int m_MaterialCount;
    int m_VertexWrite; // quads written x 4
};
}
