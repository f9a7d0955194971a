#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/TextRendering/GUILayer.h"

namespace TextRenderingPrivate
{
class Font;
struct CachedTextMesh;

// Class 132: text in screen space, placed by its transform's position in
// viewport units and drawn by the camera's GUILayer from the text-mesh cache.
// Pixel correct text is one texel per screen pixel, snapped to whole pixels.
class GUIText : public GUIElement
{
public:
    explicit GUIText(MemLabelIdentifier label);
    ~GUIText() override;
    ORVIX_DECLARE_CLASS_ID(GUIText)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    void RenderGUIElement(const Rectf& pixelRect) override;
    Rectf GetScreenRect(const Rectf& pixelRect) override;

    // m_Font and m_Material, the font's material for a missing material, and
    // the default font's for what is still missing; false (with a report) when
    // the default font or its material cannot be loaded.
    [[nodiscard]] bool GetFontAndMaterial(Font*& font, Orvix::Material*& material);
    // The material the element draws with, as the element's own copy (made
    // once, named "<name> (Instance)", and kept in m_Material); null without one.
    Orvix::Material* GetInstantiatedMaterial();

    const EngineString& GetText() const { return m_Text; }
    void SetText(const EngineString& text) { m_Text = text; }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int value) { m_Alignment = static_cast<int16_t>(value); }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int value) { m_Anchor = static_cast<int16_t>(value); }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float value) { m_LineSpacing = value; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float value) { m_TabSize = value; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool value) { m_PixelCorrect = value; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool value) { m_RichText = value; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& value) { m_PixelOffset = value; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int value) { m_FontSize = value; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int value) { m_FontStyle = value; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& value) { m_Color = value; }
    int GetFontInstanceID() const;
    void SetFont(int instanceID);
    int GetMaterialInstanceID() const;
    void SetMaterial(int instanceID);

private:
    CachedTextMesh* GetTextMesh(Font& font);
    // The entry's offset with the block's left edge brought to x = 0.
    Vector2f GetAlignedOffset(const CachedTextMesh& entry, bool alignLines) const;

    EngineString m_Text;
    int16_t m_Alignment; // 0 left, 1 centre, 2 right
    int16_t m_Anchor;    // 0..8
    float m_LineSpacing;
    float m_TabSize;
    bool m_PixelCorrect;
    bool m_RichText;
    Vector2f m_PixelOffset;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    PPtr<Font> m_Font;
    PPtr<Orvix::Material> m_Material;
};

void RegisterClass_GUIText();
}
