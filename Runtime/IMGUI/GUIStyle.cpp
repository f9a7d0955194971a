/*
 * Loads and saves GUI style records, picks which of a style's looks applies, and measures and
 * places an image and text inside a rect. A read ends by repairing stored numbers, so the layout
 * code starts from values it has a case for. Measuring runs in two layers: the content-taking
 * methods resolve a font and ask the text rendering module for sizes, then hand plain numbers to
 * the "FromParts" methods, which do the arithmetic without touching fonts or textures. Those
 * methods share the image position, padding and fixed sizes, so a change to one of these rules
 * usually has to be made in several of them. The default font ID is the one piece of mutable state
 * kept outside the style objects.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

GUIStyleState::GUIStyleState() : background(0), textColor(0.0f, 0.0f, 0.0f, 1.0f)
{
}

// Several zeros here mean "not set" and not a real value: font 0 leads to the default GUI font,
// font size 0 keeps the font's own size, and a fixed width or height of 0 leaves that side to the
// content.
GUIStyle::GUIStyle()
    : m_Font(0), m_Alignment(0), m_WordWrap(false), m_RichText(true), m_Clipping(0), m_ImagePosition(0),
      m_ContentOffset(0.0f, 0.0f), m_ClipOffset(0.0f, 0.0f), m_FixedWidth(0.0f), m_FixedHeight(0.0f), m_FontSize(0),
      m_FontStyle(0), m_StretchWidth(true), m_StretchHeight(false)
{
}

const char* RectOffset::GetTypeString()
{
    return CommonString(RectOffset);
}

const char* GUIStyle::GetTypeString()
{
    return CommonString(GUIStyle);
}

namespace
{
// An instance-ID field stored as a reference of the named type; the
// reference walk sees it and may replace it.
template<class TransferFunction>
void TransferReferenceID(TransferFunction& transfer, int32_t& instanceID, const char* name, const char* typeName)
{
    PPtr<Object> reference(instanceID);
    transfer.TransferWithTypeString(reference, name, typeName, kNoTransferMetaFlags);
    // Copied back whatever the transfer direction, so a reference that was read or replaced during
    // the transfer reaches the plain ID field.
    instanceID = reference.GetInstanceID();
}
}

template<class TransferFunction>
void GUIStyleState::Transfer(TransferFunction& transfer)
{
    TransferReferenceID(transfer, background, "m_Background", CommonString(PPtr_Texture2D));
    transfer.Transfer(textColor, "m_TextColor");
}
INSTANTIATE_OBJECT_TRANSFER(GUIStyleState)

template<class TransferFunction>
void RectOffset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(left, "m_Left");
    transfer.Transfer(right, "m_Right");
    transfer.Transfer(top, "m_Top");
    transfer.Transfer(bottom, "m_Bottom");
}
INSTANTIATE_OBJECT_TRANSFER(RectOffset)

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    // Indexed by the state enum, kNormal to kOnFocused. The names must stay in that order, or a
    // stored look would load into the wrong state.
    static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                         "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    transfer.Transfer(m_Name, "m_Name");
    // The name has a variable length, so the stream is brought back to its alignment before the
    // fixed-size fields. The two later Align calls do the same after pairs of one-byte bools.
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(m_States[i], kStateNames[i]);
    for (int i = 0; i < kOffsetCount; ++i)
        transfer.Transfer(m_Offsets[i], kOffsetNames[i]);
    TransferReferenceID(transfer, m_Font, "m_Font", "PPtr<Font>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Clipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
    // Only a read repairs. Writing stores the fields as they are, so a value set out of range at
    // run time is not corrected here.
    if (transfer.IsReading())
        RepairStoredValues();
}
INSTANTIATE_OBJECT_TRANSFER(GUIStyle)

namespace
{
// The fallback is the low bound, which for each field passed in is 0, its default. A high bound of
// INT32_MAX means there is no upper limit and only changes the wording of the warning: a font size
// of -3 is reported as negative and becomes 0.
void RepairInt(const EngineString& style, const char* field, int32_t& value, int32_t low, int32_t high)
{
    if (value >= low && value <= high)
        return;
    char message[256];
    if (high == INT32_MAX)
        snprintf(message, sizeof(message), "GUIStyle '%s': %s %d is negative; %d is used", style.c_str(), field,
                 static_cast<int>(value), static_cast<int>(low));
    else
        snprintf(message, sizeof(message), "GUIStyle '%s': %s %d is out of range (%d to %d); %d is used",
                 style.c_str(), field, static_cast<int>(value), static_cast<int>(low), static_cast<int>(high),
                 static_cast<int>(low));
    WarningString(message);
    value = low;
}

void RepairSize(const EngineString& style, const char* field, float& value)
{
    // NaN fails the first comparison and infinity fails the second, so both are replaced just like
    // a negative size.
    if (value >= 0.0f && std::isfinite(value))
        return;
    char message[256];
    snprintf(message, sizeof(message), "GUIStyle '%s': %s %g is not a size; 0 is used", style.c_str(), field,
             static_cast<double>(value));
    WarningString(message);
    value = 0.0f;
}
}

void GUIStyle::RepairStoredValues()
{
    // The upper bounds follow what the layout code can handle: alignment indexes tables of nine
    // entries, and image position selects one of four cases.
    RepairInt(m_Name, "alignment", m_Alignment, 0, 8);
    RepairInt(m_Name, "image position", m_ImagePosition, 0, 3);
    RepairInt(m_Name, "text clipping", m_Clipping, 0, 1);
    RepairInt(m_Name, "font style", m_FontStyle, 0, 3);
    RepairInt(m_Name, "font size", m_FontSize, 0, INT32_MAX);
    RepairSize(m_Name, "fixed width", m_FixedWidth);
    RepairSize(m_Name, "fixed height", m_FixedHeight);
    // One bad component resets both. Negative offsets are legal and are kept.
    if (!std::isfinite(m_ContentOffset.x) || !std::isfinite(m_ContentOffset.y))
    {
        char message[256];
        snprintf(message, sizeof(message), "GUIStyle '%s': the content offset is not a number; (0, 0) is used",
                 m_Name.c_str());
        WarningString(message);
        m_ContentOffset = Vector2f(0.0f, 0.0f);
    }
}

namespace
{
// Any object derived from Texture counts, although the stored reference is typed Texture2D. An ID
// whose object cannot be found counts the same as no background.
bool BackgroundResolves(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID_Texture);
}

// Snaps a scaled image size to whole pixels.
float RoundSize(float value)
{
    return std::floor(value + 0.5f);
}

// A fit scale below 0 shows nothing; above 1 never enlarges.
float ClampScale(float s)
{
    return s < 0.0f ? 0.0f : std::min(1.0f, s);
}
}

// Later checks override earlier ones: hover, then focus, then active. With `on` set, base is 4, so
// hover, active and focused become 5, 6 and 7, and the choice stays within the "on" half until the
// final fallback.
int GUIStyle::PickGUIStyleState(const bool counts[kStateCount], bool guiEnabled, bool isHover, bool isActive, bool on,
                                bool hasKeyboardFocus)
{
    const int base = on ? kOnNormal : kNormal;
    const int hover = base + (kHover - kNormal);
    const int active = base + (kActive - kNormal);
    const int focused = base + (kFocused - kNormal);
    int chosen = -1;
    if (isHover && counts[hover])
        chosen = hover;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused background borrows the hover look, even when the
        // pointer is elsewhere.
        if (counts[focused])
            chosen = focused;
        else if (counts[hover])
            chosen = hover;
    }
    // Being active is not enough: a control that is pressed while the pointer has moved off it
    // does not show its active look.
    if (isHover && isActive && counts[active])
        chosen = active;
    // An "on" control whose on-normal background is missing drops to plain normal. Normal itself
    // is returned without checking its flag, so there is always a valid index.
    if (!guiEnabled || chosen < 0 || !counts[chosen])
        return (on && counts[kOnNormal]) ? kOnNormal : kNormal;
    return chosen;
}

// The whole state is chosen by its background, text colour included, so a state that sets only a
// text colour is never picked over normal. The returned reference points into this style and lasts
// only as long as it does.
const GUIStyleState& GUIStyle::GetGUIStyleState(bool guiEnabled, bool isHover, bool isActive, bool on,
                                                bool hasKeyboardFocus) const
{
    bool counts[kStateCount];
    for (int i = 0; i < kStateCount; ++i)
        counts[i] = BackgroundResolves(m_States[i].background);
    return m_States[PickGUIStyleState(counts, guiEnabled, isHover, isActive, on, hasKeyboardFocus)];
}

// Works in two passes: the first switch scales the image and sizes the combined block, then
// alignment places that block and the second switch splits it. Example: a 100x20 rect at (0, 0), a
// 40x40 image on the left, 50x16 text, anchor 4 and no offset. The scale is min(20/40, 50/40) =
// 0.5, so the image is 20x20 and the block 70x20. Left is 15, the image goes to (15, 0) and the
// text to (36, 2).
void GUIStyle::CalcContentRects(const Rectf& r, const Vector2f& imageSize, const Vector2f& textSize, Rectf& imageRect,
                                Rectf& textRect, float& contentWidth, float& contentHeight) const
{
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    float width = 0.0f, height = 0.0f;
    switch (m_ImagePosition)
    {
        case 0:
            if (iw > 0.0f)
            {
                // The text keeps its full width and the image gets what remains. If the text is
                // wider than the rect, the scale clamps to 0, the image width becomes 0, and the
                // second switch places the text alone.
                const float s = ClampScale(std::min(r.height / ih, (r.width - tw) / iw));
                iw = RoundSize(iw * s);
                ih = RoundSize(ih * s);
            }
            width = tw + iw;
            height = std::max(ih, th);
            break;
        case 1:
            if (iw > 0.0f)
            {
                // Stacked layout reserves the text's height first, so here it is the height left
                // over that squeezes the image.
                const float s = ClampScale(std::min((r.height - th) / ih, r.width / iw));
                iw = RoundSize(iw * s);
                ih = RoundSize(ih * s);
            }
            width = std::max(iw, tw);
            height = th + ih;
            break;
        case 2:
            if (iw > 0.0f)
            {
                const float s = std::min(1.0f, std::min(r.width / iw, r.height / ih));
                iw = RoundSize(iw * s);
                ih = RoundSize(ih * s);
            }
            width = iw;
            height = ih;
            break;
        default:
            width = tw;
            height = th;
            break;
    }
    contentWidth = width;
    contentHeight = height;

    // The tables hold the share of free space placed before the content: the column is anchor % 3
    // and the row anchor / 3. Anchor 5 gives (1.0, 0.5), right edge and vertical middle.
    static const float kFactorX[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
    static const float kFactorY[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
    // The alignment field is public and repaired only on reads, so it is checked again before
    // indexing. An unknown anchor acts as top left.
    const bool known = m_Alignment >= 0 && m_Alignment <= 8;
    const float fx = known ? kFactorX[m_Alignment] : 0.0f;
    const float fy = known ? kFactorY[m_Alignment] : 0.0f;
    // The corner is rounded after the offset is added, so fractional offsets still land on whole
    // pixels. Content larger than the rect makes the free space negative, and a centred block then
    // overhangs both sides equally.
    const float left = std::floor(r.x + (r.width - width) * fx + m_ContentOffset.x + 0.5f);
    const float top = std::floor(r.y + (r.height - height) * fy + m_ContentOffset.y + 0.5f);

    imageRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    switch (m_ImagePosition)
    {
        case 0:
            if (iw > 0.0f)
            {
                imageRect = Rectf(left, top + (height - ih) / 2.0f, iw, ih);
                // The text sits one pixel past the measured width.
                textRect = Rectf(left + iw + 1.0f, top + (height - th) / 2.0f, tw, th);
            }
            else
                textRect = Rectf(left, top + (height - th) / 2.0f, tw, th);
            break;
        case 1:
            if (iw > 0.0f)
                imageRect = Rectf(RoundSize(left + (width - iw) / 2.0f), top, iw, ih);
            textRect = Rectf(RoundSize(left + (width - tw) / 2.0f), top + ih, tw, th);
            break;
        case 2:
            if (iw > 0.0f)
                imageRect = Rectf(RoundSize(left + (width - iw) / 2.0f), top, iw, ih);
            break;
        default:
            textRect = Rectf(left, top, tw, th);
            break;
    }
    // Text without width reports an all-zero rect, dropping the position computed above.
    if (textRect.width == 0.0f)
        textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Adds up unscaled sizes; shrinking happens only in CalcContentRects. Example: 50x16 text beside a
// 20x20 image makes 70x20, padding of 4 on each side makes 78x28, and a fixed width of 100 then
// gives 100x28.
Vector2f GUIStyle::CalcSizeFromParts(bool hasText, const Vector2f& textSize, bool hasImage, const Vector2f& imageSize,
                                     float lineHeight) const
{
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const Vector2f text = (hasText && m_ImagePosition != 2) ? textSize : Vector2f(0.0f, 0.0f);
    const Vector2f image = (hasImage && m_ImagePosition != 3) ? imageSize : Vector2f(0.0f, 0.0f);
    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
        case 0: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
        case 1: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
        case 2: size = image; break;
        case 3: size = text; break;
        default: break;
    }
    // Empty content still takes one line of height, so an empty label or field does not collapse
    // to its padding.
    if (m_ImagePosition != 2 && !hasText && !hasImage)
        size.y = lineHeight;
    const RectOffset& padding = m_Offsets[kPadding];
    size.x += padding.left + padding.right;
    size.y += padding.top + padding.bottom;
    // Fixed sizes replace the padded result and so include the padding. Applying them before the
    // padding would make the control too large.
    if (m_FixedWidth != 0.0f)
        size.x = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        size.y = m_FixedHeight;
    return size;
}

// Empty content yields only the padding here; there is no line height fallback as in
// CalcSizeFromParts.
float GUIStyle::CalcHeightFromParts(float textHeight, float imageHeight) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
        case 0: height = std::max(textHeight, imageHeight); break;
        case 1: height = textHeight + imageHeight; break;
        case 2: height = imageHeight; break;
        case 3: height = textHeight; break;
        default: break;
    }
    return height + m_Offsets[kPadding].top + m_Offsets[kPadding].bottom;
}

// Example: 200 wide text with word wrap, a 20 wide image on the left and 4 of padding on both
// sides give a minimum of 32 + 20 + 8 = 60 and a maximum of 200 + 20 + 8 = 228. A fixed width sets
// both results and gets no padding.
void GUIStyle::CalcMinMaxWidthFromParts(float textWidth, float imageWidth, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    maxWidth = textWidth;
    // Wrapping text may be squeezed to 32, but text already narrower than that keeps its own width
    // as the minimum.
    minWidth = m_WordWrap ? std::min(32.0f, textWidth) : textWidth;
    if (imageWidth > 0.0f)
    {
        if (m_ImagePosition == 2)
            minWidth = maxWidth = imageWidth;
        else if (m_ImagePosition == 1)
        {
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
        }
        else if (m_ImagePosition == 0)
        {
            minWidth += imageWidth;
            maxWidth += imageWidth;
        }
    }
    const float horizontal = static_cast<float>(m_Offsets[kPadding].left + m_Offsets[kPadding].right);
    minWidth += horizontal;
    maxWidth += horizontal;
}

namespace
{
// Remembered by instance ID, so the font may disappear while the ID stays. It is therefore tested
// with FontResolves before use.
int s_DefaultGUIFont = 0;

TextRendering::ITextRendering* GetTextRendering()
{
    return GetTextRenderingModuleSlot().GetInstalled();
}

bool FontResolves(int font)
{
    float spacing = 0.0f;
    int size = 0;
    TextRendering::ITextRendering* text = GetTextRendering();
    // The metrics query serves only as a test that the font is usable, and its results are
    // dropped. Without a text rendering module no font resolves.
    return font != 0 && text != nullptr && text->GetFontMetrics(font, spacing, size);
}

int LoadBuiltinGUIFont()
{
    TextRendering::ITextRendering* text = GetTextRendering();
    return text != nullptr ? text->GetBuiltinDefaultFont() : 0;
}

// Text anchors 0..8 run left, centre, right along each row.
int AlignmentOfAnchor(int anchor)
{
    // For example, anchor 7 gives 1, centre. Values outside the range align left.
    return anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
}
}

int GetDefaultGUIFont()
{
    if (FontResolves(s_DefaultGUIFont))
        return s_DefaultGUIFont;
    // A failed load stores 0, so the next call tries again and logs again, and a font that becomes
    // available later is still picked up.
    s_DefaultGUIFont = LoadBuiltinGUIFont();
    if (s_DefaultGUIFont == 0)
        ErrorString("Couldn't load default font or font material!");
    return s_DefaultGUIFont;
}

void GUIStyle::SetDefaultFont(int font)
{
    // A given ID is stored unchecked; whether it resolves is tested on lookup.
    s_DefaultGUIFont = font != 0 ? font : LoadBuiltinGUIFont();
}

// The fallback is not written back to m_Font, so the style returns to its own font as soon as that
// one resolves again.
int GUIStyle::GetCurrentFont() const
{
    if (FontResolves(m_Font))
        return m_Font;
    if (FontResolves(s_DefaultGUIFont))
        return s_DefaultGUIFont;
    return GetDefaultGUIFont();
}

float GUIStyle::GetLineHeight() const
{
    const int font = GetCurrentFont();
    float spacing = 0.0f;
    int fontSize = 0;
    TextRendering::ITextRendering* text = GetTextRendering();
    if (font == 0 || text == nullptr || !text->GetFontMetrics(font, spacing, fontSize))
        return 0.0f;
    // Metrics are given at the font's own size and scaled linearly: spacing 18 at size 16 becomes
    // 27 for a style size of 24. A zero on either side skips the scaling, which also avoids
    // dividing by zero.
    if (m_FontSize != 0 && fontSize != 0)
        spacing *= static_cast<float>(m_FontSize) / static_cast<float>(fontSize);
    return spacing;
}

void GUIStyle::FillTextRequest(TextRendering::TextLayoutRequest& request, float wrapWidth,
                               const ColorRGBA32& color) const
{
    request.font = GetCurrentFont();
    // The anchor keeps the full 0..8 position, while the alignment below carries only its column,
    // for how lines sit against each other.
    request.anchor = m_Alignment;
    request.alignment = AlignmentOfAnchor(m_Alignment);
    request.wrapWidth = wrapWidth;
    request.tabSize = 16.0f;
    request.lineSpacing = 1.0f;
    request.richText = m_RichText;
    request.pixelCorrect = true;
    request.color = color;
    request.fontSize = m_FontSize;
    request.style = m_FontStyle;
}

bool GUIStyle::CalcTextSize(const GUIContentRecord& content, float wrapWidth, Vector2f& size) const
{
    TextRendering::ITextRendering* text = GetTextRendering();
    if (text == nullptr)
        return false;
    TextRendering::TextLayoutRequest request;
    // Only a size is wanted here, so white merely fills the request's colour.
    FillTextRequest(request, wrapWidth, ColorRGBA32(255, 255, 255, 255));
    return text->GetTextSize(content.text.GetChars(), content.text.GetLength(), request, size);
}

// Example: a 100x20 content rect with a 40x40 image gives a scale of 0.5, so the image takes 20
// and the text wraps at 80. Text that keeps within 80 leaves the image the same 20 in
// CalcContentRects, so measuring and placing agree.
float GUIStyle::WrapWidth(const Rectf& contentRect, const Vector2f& imageSize) const
{
    if (!m_WordWrap)
        return 0.0f;
    float wrap = contentRect.width;
    if (m_ImagePosition == 0 && imageSize.x > 0.0f)
    {
        // The image shrinks (never grows) to fit the rect, as it is drawn.
        float s = std::min(contentRect.height / imageSize.y, contentRect.width / imageSize.x);
        s = std::max(0.0f, std::min(1.0f, s));
        wrap -= std::floor(imageSize.x * s + 0.5f);
    }
    return std::max(wrap, 0.0f);
}

Vector2f GUIStyle::CalcSize(const GUIContentRecord& content, const Vector2f& imageSize) const
{
    // A fixed size needs no font: nothing is measured (or logged as missing).
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const bool hasText = !content.text.IsEmpty();
    const bool hasImage = content.image != 0;
    Vector2f textSize(0.0f, 0.0f);
    // Wrap width 0 measures the text unwrapped even in a style with word wrap. If there is no text
    // rendering, the size stays zero and the layout goes on.
    if (hasText && m_ImagePosition != 2)
        CalcTextSize(content, 0.0f, textSize);
    // Only an empty content takes its height from the font's line.
    const float lineHeight = !hasText && !hasImage && m_ImagePosition != 2 ? GetLineHeight() : 0.0f;
    return CalcSizeFromParts(hasText, textSize, hasImage, imageSize, lineHeight);
}

float GUIStyle::CalcHeight(const GUIContentRecord& content, const Vector2f& imageSize, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    Vector2f textSize(0.0f, 0.0f);
    if (!content.text.IsEmpty())
    {
        // Measured in the content rect the text is drawn in, so it wraps
        // inside the padding and beside an image on the left.
        const RectOffset& padding = m_Offsets[kPadding];
        // The final height is not known yet, so a nominal 1000 stands in. It matters only to the
        // image scale in WrapWidth: with width 100, padding of 4 on each side and a 40x40 image,
        // the width 92 and the height 992 both leave the scale at 1, and the text wraps at 52.
        const Rectf contentRect(padding.left, padding.top, width - padding.left - padding.right,
                                1000.0f - padding.top - padding.bottom);
        CalcTextSize(content, WrapWidth(contentRect, content.image != 0 ? imageSize : Vector2f(0.0f, 0.0f)),
                     textSize);
    }
    return CalcHeightFromParts(textSize.y, content.image != 0 ? imageSize.y : 0.0f);
}

void GUIStyle::CalcMinMaxWidth(const GUIContentRecord& content, const Vector2f& imageSize, float& minWidth,
                               float& maxWidth) const
{
    Vector2f textSize(0.0f, 0.0f);
    // When measuring fails, both outputs are left untouched, so callers must initialise them. A
    // fixed width skips measuring, since the text width would not be used.
    if (m_FixedWidth == 0.0f && !CalcTextSize(content, 0.0f, textSize))
        return;
    CalcMinMaxWidthFromParts(textSize.x, content.image != 0 ? imageSize.x : 0.0f, minWidth, maxWidth);
}
