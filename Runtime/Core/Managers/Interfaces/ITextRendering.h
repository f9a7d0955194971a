#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/EngineService.h"

class Object;

namespace TextRendering
{
// How a text is laid out when measured for another subsystem.
struct TextLayoutRequest
{
    int font = 0;         // Font instance ID; 0: the built-in default font
    int anchor = 0;       // 0..8
    int alignment = 0;    // 0 left, 1 centre, 2 right
    float wrapWidth = 0.0f; // 0: no wrapping
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0;
    int style = 0;
};

// Interface of text rendering. The module that implements it declares the operations core code
// calls; core code reaches it through GetTextRenderingModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class ITextRendering
{
public:
    virtual ~ITextRendering() {}

    // Texts are `length` UTF-16 code units (no terminator; null when empty).

    // The laid-out size of a text; false when there is no font to lay it out with.
    [[nodiscard]] virtual bool GetTextSize(const uint16_t* /*text*/, int /*length*/, const TextLayoutRequest& /*request*/,
                             Vector2f& /*size*/)
    {
        return false;
    }
    // Line spacing and own size of a font; false when the ID names no font.
    [[nodiscard]] virtual bool GetFontMetrics(int /*font*/, float& /*lineSpacing*/, int& /*fontSize*/) { return false; }
    // Instance ID of the built-in default font; 0 when it is missing.
    virtual int GetBuiltinDefaultFont() { return 0; }

    // Draws the text laid out in rect (its anchor placed as the request's
    // anchor asks, y down) with every pass of the material, the font's glyph
    // texture as its "_MainTex"; the device's view and world matrices are
    // as before afterwards. False when nothing could be drawn.
    [[nodiscard]] virtual bool DrawText(const uint16_t* /*text*/, int /*length*/, const TextLayoutRequest& /*request*/,
                          const Rectf& /*rect*/, Object& /*material*/)
    {
        return false;
    }
    // The module's GUI texture drawing (GUILayer): the texture (an instance
    // ID) over screenRect in the current pixel projection, nine-sliced when
    // a border is not 0, with the material (null: the GUI texture material).
    virtual void DrawGUITexture(const Rectf& /*screenRect*/, int /*texture*/, int /*leftBorder*/, int /*rightBorder*/,
                                int /*topBorder*/, int /*bottomBorder*/, const ColorRGBA32& /*color*/,
                                Object* /*material*/)
    {
    }
    // Where the cursor before character `index` of the text laid out in rect
    // stands (its top left); false without a font.
    [[nodiscard]] virtual bool GetCursorPosition(const uint16_t* /*text*/, int /*length*/, const TextLayoutRequest& /*request*/,
                                   const Rectf& /*rect*/, int /*index*/, Vector2f& /*position*/)
    {
        return false;
    }
    // How many characters (UTF-16 units) from the start of the text fit on
    // its first line within width at that size and style; 0 without a font.
    virtual int GetNumCharactersThatFitWithinWidth(int /*font*/, const uint16_t* /*text*/, int /*length*/,
                                                   float /*width*/, int /*fontSize*/, int /*fontStyle*/)
    {
        return 0;
    }
    // The character index nearest to a point of the text laid out in rect;
    // false without a font.
    [[nodiscard]] virtual bool GetCursorIndex(const uint16_t* /*text*/, int /*length*/, const TextLayoutRequest& /*request*/,
                                const Rectf& /*rect*/, const Vector2f& /*point*/, int& /*index*/)
    {
        return false;
    }
};
}

EngineServiceSlot<TextRendering::ITextRendering>& GetTextRenderingModuleSlot();
