#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Mesh;

namespace TextRenderingPrivate
{
class Font;

// One generated text with the settings it was made with. Owned by the cache.
struct CachedTextMesh
{
    PPtr<Mesh> mesh;           // owned; hidden, never saved; null when no font could be found
    int font = 0;              // instance ID
    Rectf textRect;            // layout coordinates, y down
    int anchor = 0;            // 0..8
    bool pixelCorrect = false;
    float wrapWidth = 0.0f;
    int alignment = 0;         // 0..2
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int fontSize = 0;
    int style = 0;
    ColorRGBA32 color;
    std::vector<uint16_t> text;
    std::vector<Vector2f> cursorPositions; // one per text index plus one
    int lastUsedFrame = 0;
};

// The request of a cached text mesh. Anchor 9 matches any anchor; alignment 3
// stands for the anchor's column.
struct TextMeshRequest
{
    Font* font = nullptr; // null: the built-in default font
    int anchor = 0;
    int alignment = 0;
    float wrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0;
    int style = 0;
};

// The request of a text component (GUIText, TextMesh: they share these
// getters), without wrapping.
template<class TextComponent>
TextMeshRequest MakeTextMeshRequest(const TextComponent& component, Font* font, bool pixelCorrect)
{
    TextMeshRequest request;
    request.font = font;
    request.anchor = component.GetAnchor();
    request.alignment = component.GetAlignment();
    request.wrapWidth = 0.0f;
    request.tabSize = component.GetTabSize();
    request.lineSpacing = component.GetLineSpacing();
    request.richText = component.GetRichText();
    request.pixelCorrect = pixelCorrect;
    request.color = component.GetColor();
    request.fontSize = component.GetFontSize();
    request.style = component.GetFontStyle();
    return request;
}

// The entry for the text and settings, made and generated when none matches.
// Never null; without any font the entry holds no mesh.
CachedTextMesh* GetCachedTextMesh(const uint16_t* text, int length, const TextMeshRequest& request);
Vector2f GetTextOffset(const CachedTextMesh& entry, const Rectf& rect);
Vector2f GetCursorPosition(const CachedTextMesh& entry, const Rectf& rect, int index);
int GetCursorIndex(const CachedTextMesh& entry, const Rectf& rect, const Vector2f& point);

// Hide flags of the meshes text is drawn with: hidden everywhere, never saved.
const int kTextMeshHideFlags = 61;
// The built-in "Arial.ttf", looked up once and kept by instance ID; null when missing.
Font* GetDefaultFont();
// A text of the engine (UTF-8) as the UTF-16 units the layout reads.
std::vector<uint16_t> TextToUtf16(const EngineString& text);

// Drops every entry unused for more than five frames.
void CollectUnusedTextMeshes();
void FlushTextMeshCache();
size_t GetTextMeshCacheSize();
}
