// Style drawing: every visible immediate-mode control is drawn here during
// the repaint event, cut by the clip texture at the visible rect.
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scene/Input/InputEvent.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Looked up afresh on each call and null when no module is installed; the callers below test for
// that and fall back to no text, a zero position or index zero.
TextRendering::ITextRendering* TextModule()
{
    return GetTextRenderingModuleSlot().GetInstalled();
}

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3. A rect crossing zero while scrolling therefore rounds the same way throughout.
float SnapToPixel(float value)
{
    return std::floor(value + 0.5f);
}

// Nothing is clamped: padding wider than the rect gives a negative size, such as -2 for a width of
// 10 with 6 on each side.
Rectf InsetByPadding(const Rectf& r, const RectOffset& padding)
{
    return Rectf(r.x + padding.left, r.y + padding.top, r.width - padding.left - padding.right,
                 r.height - padding.top - padding.bottom);
}

// The pixel size of a live texture; false for none.
bool GetImageSize(int texture, Vector2f& size)
{
    // ID zero means no texture and skips the lookup. An ID that does not lead to a Texture ends in
    // the same null.
    const Texture* resolved = texture != 0 ? ObjectCast<Texture>(Object::IDToPointer(texture)) : nullptr;
    // The out parameter stays untouched on failure, so a caller that reads it regardless must set
    // it itself, as ShownImageSize does.
    if (resolved == nullptr)
        return false;
    size = Vector2f(static_cast<float>(resolved->GetDataWidth()), static_cast<float>(resolved->GetDataHeight()));
    return true;
}

// The size of the content's image where the style shows one; zero and false
// otherwise.
bool ShownImageSize(const GUIStyle& style, int image, Vector2f& size)
{
    // Image position 3 hides the image, so it must not take room from the text either.
    if (style.m_ImagePosition != 3 && GetImageSize(image, size))
        return true;
    // Zeroed because CursorTextRequest ignores the result and goes on to use the size.
    size = Vector2f(0.0f, 0.0f);
    return false;
}

// Halves the alpha of a disabled GUI's drawing.
ColorRGBAf DisabledFade(const GUIState& state, ColorRGBAf color)
{
    if (!state.m_OnGUIState.enabled)
        color.a *= 0.5f;
    return color;
}

// A cursor query's text as the style draws it in its normal state: the
// request filled, the content rectangle returned.
Rectf CursorTextRequest(const GUIStyle& style, const GUIState& state, const Rectf& rect,
                        const GUIContentRecord& content, TextRendering::TextLayoutRequest& request)
{
    // Same padding, image size and wrap width as in DrawContent, so that lines break at the same
    // places and a cursor position matches the drawn text. The rect is taken as given: snapping
    // and fixed sizes are up to the caller.
    const Rectf contentRect = InsetByPadding(rect, style.m_Offsets[GUIStyle::kPadding]);
    const OnGUIState& gui = state.m_OnGUIState;
    Vector2f imageSize;
    ShownImageSize(style, content.image, imageSize);
    style.FillTextRequest(request, style.WrapWidth(contentRect, imageSize),
                          GUIColorToBytes(DisabledFade(
                              state, gui.color * gui.contentColor * style.m_States[GUIStyle::kNormal].textColor)));
    return contentRect;
}

// A solid block of the white texture with the blend material.
void DrawBlock(const Rectf& r, const ColorRGBAf& color)
{
    Texture2D* white = BuiltinTextures::GetWhiteTexture();
    // Zero borders, as a flat colour has no edges to keep. Without the white texture the block is
    // simply not drawn.
    if (white != nullptr)
        DrawGUITextureWithBorder(0.0f, 0.0f, 0.0f, 0.0f, r, white->GetInstanceID(), color);
}
}

// Resolves size, pixel position and style state, then draws the background and the content over
// it. The flags come ready-made from the caller; DrawWithControlID is the variant that works them
// out from the mouse and the control ID.
void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover, bool isActive,
                    bool on, bool hasKeyboardFocus) const
{
    // A fixed size of zero means none is set, and the rect's own size counts.
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // The edges are snapped, not the size, so two controls that share an edge still meet after
    // rounding. With x 10.4 and width 20.3 the edges 10.4 and 30.7 become 10 and 31, a width of
    // 21, where rounding the width alone would give 20.
    const float x0 = SnapToPixel(rect.x), x1 = SnapToPixel(rect.x + width);
    const float y0 = SnapToPixel(rect.y), y1 = SnapToPixel(rect.y + height);
    const Rectf snapped(x0, y0, x1 - x0, y1 - y0);
    // Only vertical culling: scroll views scroll mostly vertically, and the
    // clip texture cuts whatever lies beside the visible rect anyway.
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Touching counts as visible: with a visible rect from 0 to 100, a control starting at 100 is
    // drawn and one at 101 is not. Because the test is negated, a NaN coordinate is culled too.
    if (!(y0 <= visible.y + visible.height && visible.y <= y1))
        return;
    // EndWindows sets hoverAllowed window by window during repaint, which keeps a control covered
    // by another window from lighting up.
    const GUIStyleState& chosen = GetGUIStyleState(state.m_OnGUIState.enabled, isHover && state.m_Eternal->hoverAllowed,
                                                   isActive, on, hasKeyboardFocus);
    DrawBackground(state, snapped, chosen);
    DrawContent(state, snapped, content, chosen);
}

// Turns the mouse position, the hot control and the keyboard control into the four state flags for
// Draw, then offers the tooltip. The hit test uses the caller's rect, not the snapped one or the
// one grown by the overflow.
void GUIStyle::DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContentRecord& content, int id,
                                 bool on) const
{
    const Vector2f& mouse = state.GetEvent().mousePosition;
    const bool inside = GUIRectContains(rect, mouse);
    const bool mouseInClip = state.m_ClipState.GetEnabled();
    if (inside && mouseInClip)
        state.m_MouseUsed = true;
    const int hot = state.m_Eternal->hotControl;
    const bool enabled = state.m_OnGUIState.enabled;
    // While some control holds the mouse, only that one may show hover, so dragging a slider
    // across buttons does not light them.
    const bool isHover = inside && mouseInClip && (hot == 0 || hot == id);
    // The mouse must still be inside: a button pressed and then left with the mouse held looks
    // released until the mouse comes back.
    const bool isActive = hot == id && enabled && inside;
    const bool hasKeyboardFocus = id == state.m_KeyboardControl && enabled && state.m_OnGUIState.showKeyboardControl;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.tooltip.IsEmpty())
        return;
    // The hot control keeps its tooltip during a drag, even when the mouse has left its rect.
    if (isActive || (inside && mouseInClip) || id == hot)
        state.SetMouseTooltip(content.tooltip);
    if (hasKeyboardFocus)
        state.SetKeyTooltip(content.tooltip);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const
{
    // Set ahead of the early return, so the clip is the visible rect after this call whether or
    // not the style has a background.
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    Vector2f size;
    if (!GetImageSize(styleState.background, size))
        return;
    const OnGUIState& gui = state.m_OnGUIState;
    const ColorRGBAf color = DisabledFade(state, gui.color * gui.backgroundColor);
    const RectOffset& overflow = m_Offsets[kOverflow];
    // Overflow draws outside the control without changing its rect: x 10 and width 100 with
    // overflow 3 left and 5 right are drawn from x 7 with width 108.
    const Rectf grown(rect.x - overflow.left, rect.y - overflow.top, rect.width + overflow.left + overflow.right,
                      rect.height + overflow.top + overflow.bottom);
    const RectOffset& border = m_Offsets[kBorder];
    DrawGUITextureWithBorder(static_cast<float>(border.left), static_cast<float>(border.right),
                             static_cast<float>(border.top), static_cast<float>(border.bottom), grown,
                             styleState.background, color);
}

// Measures the text, lets CalcContentRects place text and image together, narrows the clip if the
// content is too large, and draws. Both callers have already drawn the background, which lies
// beneath.
void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                           const GUIStyleState& styleState) const
{
    const OnGUIState& gui = state.m_OnGUIState;
    const ColorRGBAf imageColor = DisabledFade(state, gui.color * gui.contentColor);
    const ColorRGBAf textColor = DisabledFade(state, styleState.textColor * (gui.color * gui.contentColor));
    const Rectf contentRect = InsetByPadding(rect, m_Offsets[kPadding]);

    Vector2f imageSize;
    const bool hasImage = ShownImageSize(*this, content.image, imageSize);

    TextRendering::ITextRendering* text = TextModule();
    // Image position 2 hides the text, as 3 hides the image.
    const bool hasText = m_ImagePosition != 2 && !content.text.IsEmpty() && text != nullptr;
    TextRendering::TextLayoutRequest request;
    Vector2f textSize(0.0f, 0.0f);
    bool textLaidOut = false;
    if (hasText)
    {
        FillTextRequest(request, WrapWidth(contentRect, imageSize), GUIColorToBytes(textColor));
        // If measuring fails, the text counts as zero-sized below and is not drawn, while the
        // image is still placed and drawn.
        textLaidOut = text->GetTextSize(content.text.GetChars(), content.text.GetLength(), request, textSize);
    }

    Rectf imageRect, textRect;
    float contentWidth = 0.0f, contentHeight = 0.0f;
    CalcContentRects(contentRect, imageSize, textLaidOut ? textSize : Vector2f(0.0f, 0.0f), imageRect, textRect,
                     contentWidth, contentHeight);

    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // The clip is narrowed only when the content really overflows, say 120 wide in a rect of 100;
    // content that fits leaves the visible rect in force.
    const bool clipped = m_Clipping == 1 && (contentWidth > contentRect.width || contentHeight > contentRect.height);
    if (clipped)
    {
        // The clip moves along with the content and clip offsets, so scrolled text is cut by a
        // window that stays in step with it.
        Rectf clip(contentRect.x + m_ContentOffset.x + m_ClipOffset.x, contentRect.y + m_ContentOffset.y + m_ClipOffset.y,
                   contentRect.width, contentRect.height);
        // Without the intersection, a field half outside a scroll view would show its text beyond
        // the view's edge.
        IntersectRect(clip, visible);
        // Returning here needs no restore, as the narrower clip has not been set yet.
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        SetGUIClipRect(clip);
    }
    else
        SetGUIClipRect(visible);

    if (textRect.width != 0.0f && textLaidOut)
    {
        // Text the module cannot draw leaves the rect empty, as an empty text does.
        if (Orvix::Material* material = GetGUITextMaterial())
            (void)text->DrawText(content.text.GetChars(), content.text.GetLength(), request, textRect, *material);
    }
    // Drawn after the text, so the image lies on top where the two overlap.
    if (imageRect.width != 0.0f && hasImage)
        DrawGUITextureWithBorder(0.0f, 0.0f, 0.0f, 0.0f, imageRect, content.image, imageColor);
    // The clip is shared drawing state; left narrow, it would cut whatever is drawn next.
    if (clipped)
        SetGUIClipRect(visible);
}

// The module answers for unshifted text, so both offsets are added afterwards. A missing module or
// a failed query gives (0, 0), which a caller cannot tell from a real position there.
Vector2f GUIStyle::GetCursorPixelPosition(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                                          int index) const
{
    TextRendering::ITextRendering* text = TextModule();
    if (text == nullptr)
        return Vector2f(0.0f, 0.0f);
    TextRendering::TextLayoutRequest request;
    const Rectf contentRect = CursorTextRequest(*this, state, rect, content, request);
    Vector2f position;
    if (!text->GetCursorPosition(content.text.GetChars(), content.text.GetLength(), request, contentRect, index,
                                 position))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(position.x + m_ContentOffset.x + m_ClipOffset.x, position.y + m_ContentOffset.y + m_ClipOffset.y);
}

// The reverse of GetCursorPixelPosition: the offsets are taken off the pixel before the module is
// asked. Failure gives index 0, the start of the text.
int GUIStyle::GetCursorStringIndex(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                                   const Vector2f& pixel) const
{
    TextRendering::ITextRendering* text = TextModule();
    if (text == nullptr)
        return 0;
    TextRendering::TextLayoutRequest request;
    const Rectf contentRect = CursorTextRequest(*this, state, rect, content, request);
    const Vector2f local(pixel.x - m_ContentOffset.x - m_ClipOffset.x, pixel.y - m_ContentOffset.y - m_ClipOffset.y);
    int index = 0;
    return text->GetCursorIndex(content.text.GetChars(), content.text.GetLength(), request, contentRect, local, index)
               ? index
               : 0;
}

int GUIStyle::GetNumCharactersThatFitWithinWidth(const Utf16Text& text, float width) const
{
    TextRendering::ITextRendering* module = TextModule();
    if (module == nullptr)
        return 0;
    const RectOffset& padding = m_Offsets[kPadding];
    // The width passed in includes the style's horizontal padding, so 100 with 4 on each side
    // leaves 92 for the characters.
    return module->GetNumCharactersThatFitWithinWidth(GetCurrentFont(), text.GetChars(), text.GetLength(),
                                                      width - static_cast<float>(padding.left + padding.right),
                                                      m_FontSize, m_FontStyle);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContentRecord& content, int index,
                          const ColorRGBAf& cursorColor) const
{
    if (!state.m_OnGUIState.enabled)
        return;
    const Vector2f p = GetCursorPixelPosition(state, rect, content, index);
    // GetCursorPixelPosition has added the clip offset; it is taken off again here, leaving the
    // cursor shifted by the content offset alone.
    DrawBlock(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()),
              cursorColor * state.m_OnGUIState.color);
}

// Draws a text field in layers: background, then selection, composition underline or cursor, then
// the content on top so that the text stays readable over the selection. Without keyboard focus,
// or with the GUI disabled, the middle layer is left out.
void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool drawSelectionAsComposition, int firstSelected, int lastSelected,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    // Position and size are rounded separately here, unlike the edges in Draw.
    const Rectf r(SnapToPixel(rect.x), SnapToPixel(rect.y), SnapToPixel(m_FixedWidth != 0.0f ? m_FixedWidth : rect.width),
                  SnapToPixel(m_FixedHeight != 0.0f ? m_FixedHeight : rect.height));
    const GUIStyleState& chosen = GetGUIStyleState(state.m_OnGUIState.enabled, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, r, chosen);

    const OnGUIState& gui = state.m_OnGUIState;
    if (hasKeyboardFocus && gui.enabled)
    {
        const Rectf& visible = state.m_ClipState.GetVisibleRect();
        // Serves twice: as the clip for the blocks when clipping is on, and as the left and right
        // margins for strokes and bands that span several lines.
        Rectf edges = InsetByPadding(r, m_Offsets[kPadding]);
        if (m_Clipping == 1)
        {
            IntersectRect(edges, visible);
            edges.x += m_ContentOffset.x + m_ClipOffset.x;
            edges.y += m_ContentOffset.y + m_ClipOffset.y;
            SetGUIClipRect(edges);
        }
        else
            SetGUIClipRect(visible);
        const float lineHeight = GetLineHeight();
        const Vector2f clipOffset = m_ClipOffset;
        // Asks with the snapped rect, the one the content is drawn in, and drops the clip offset
        // as DrawCursor does.
        auto at = [&](int index) {
            const Vector2f p = GetCursorPixelPosition(state, r, content, index);
            return Vector2f(p.x - clipOffset.x, p.y - clipOffset.y);
        };
        if (drawSelectionAsComposition)
        {
            // The composition underline, one stroke per line it spans.
            const ColorRGBAf color = chosen.textColor * gui.color * gui.contentColor;
            const Vector2f p1 = at(firstSelected);
            // A last index before the first is raised to it, so the underline never runs backwards
            // but shrinks to one pixel.
            const Vector2f p2 = at(std::max(firstSelected, lastSelected));
            // At least one pixel thick: a line height of 20 gives 0.6, raised to 1, and one of 50
            // gives 1.5. The stroke's bottom then sits at 95% of the line height, so at 20 it
            // starts 18 below the line's top.
            const float t = std::max(1.0f, 0.03f * lineHeight);
            const float drop = 0.95f * lineHeight - t;
            float x = p1.x, y = p1.y;
            // Lines before the last are underlined to the right margin, and the next stroke starts
            // at the left one. The 0.01 tolerance keeps a rounding difference in y from adding a
            // stroke on the last line.
            while (y < p2.y - 0.01f)
            {
                DrawBlock(Rectf(x, y + drop, edges.x + edges.width - x + 1.0f, t), color);
                y += std::ceil(lineHeight);
                x = edges.x;
            }
            DrawBlock(Rectf(x, y + drop, p2.x - x + 1.0f, t), color);
            // Collapsing the range sends control into the cursor branch below, which puts the
            // cursor at the end of the composition instead of drawing a selection.
            firstSelected = lastSelected;
        }
        if (firstSelected == lastSelected)
        {
            Vector2f p = at(firstSelected);
            // A cursor after a text that fills the field stays one pixel inside.
            const int length = content.text.GetLength();
            // With a rect from 10 and width 100, a cursor at 110 moves to 109, the last column
            // inside.
            if (firstSelected == length && p.x >= r.x + r.width)
                p.x -= 1.0f;
            DrawBlock(Rectf(p.x, p.y, 1.0f, lineHeight), cursorColor * gui.color);
        }
        else
        {
            const ColorRGBAf color = selectionColor * gui.color;
            // Selections made backwards have the first index after the last, hence the ordering.
            const Vector2f p1 = at(std::min(firstSelected, lastSelected));
            const Vector2f p2 = at(std::max(firstSelected, lastSelected));
            if (p1.y == p2.y)
                DrawBlock(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, lineHeight), color);
            else
            {
                // A selection over several lines takes three blocks: the first line to the right
                // margin, a full-width band, and the last line up to the end. With line height 20
                // and ends at y 0 and 60, the band starts at 20 and is 40 high; on adjacent lines
                // its height is 0.
                DrawBlock(Rectf(p1.x, p1.y, edges.x + edges.width - p1.x, lineHeight), color);
                DrawBlock(Rectf(edges.x, p1.y + lineHeight, edges.width, p2.y - p1.y - lineHeight), color);
                // A selection ending at the start of a line would otherwise leave a one-pixel
                // sliver there.
                if (p2.x != edges.x)
                    DrawBlock(Rectf(edges.x, p2.y, p2.x - edges.x + 1.0f, lineHeight), color);
            }
        }
        SetGUIClipRect(visible);
    }
    DrawContent(state, r, content, chosen);
}
