#pragma once
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/TextRendering/GUILayer.h"

namespace TextRenderingPrivate
{
// Class 131: a texture in screen pixels, a nine-slice when it has borders.
// Its colour is a tint around mid grey: (0.5, 0.5, 0.5, 0.5) shows the
// texture as it is.
class GUITexture : public GUIElement
{
public:
    explicit GUITexture(MemLabelIdentifier label);
    ~GUITexture() override;
    ORVIX_DECLARE_CLASS_ID(GUITexture)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    void RenderGUIElement(const Rectf& pixelRect) override;
    Rectf GetScreenRect(const Rectf& pixelRect) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetBorders(int left, int right, int top, int bottom);

private:
    void RebuildMaterial();

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;

    Orvix::Material* m_Material; // own; the GUI texture shader with "_MainTex"; null until drawn
    int m_CachedWidth;
    int m_CachedHeight;
};

void RegisterClass_GUITexture();
}
