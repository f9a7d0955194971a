#pragma once
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/TextRendering/Font.h"

class Mesh;

namespace TextRenderingPrivate
{
// Class 102: text as a mesh in the game object's local space, drawn by its
// MeshRenderer. One font pixel is character size x the font's pixel scale
// units; lines go toward -y.
class TextMesh : public Orvix::Component
{
public:
    explicit TextMesh(MemLabelIdentifier label);
    ~TextMesh() override;

    ORVIX_DECLARE_CLASS_ID(TextMesh)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    Mesh* GetOrCreateTextMeshMesh();
    // m_Font, else the built-in default font.
    Font* GetTextMeshFont() const;
    void UpdateTextMesh();
    void ApplyFontMaterial();

    // Each setter rebuilds the mesh only when the value changes.
    const EngineString& GetText() const { return m_Text; }
    void SetText(const EngineString& text);
    int GetFontInstanceID() const { return m_Font.GetInstanceID(); }
    void SetFont(int fontInstanceID);
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float value);
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int value);
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int value);
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float value);
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float value);
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float value);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int value);
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int value);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& value);
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool value);

private:
    EngineString m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment; // 0 left, 1 centre, 2 right
    int16_t m_Anchor;    // 0..8
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_RichText;
    Mesh* m_Mesh; // own; not saved; made on first use
};

void RegisterClass_TextMesh();
void InitializeClass_TextMesh();

// Glyph positions changed (a font's texture was rebuilt or its records
// replaced): drops every cached text mesh and rebuilds every TextMesh.
void RefreshAllTextMeshes();
}
