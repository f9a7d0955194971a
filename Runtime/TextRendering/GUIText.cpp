/*
 * Draws a block of text as a cached mesh placed in screen space, and reports the rectangle it
 * covers. RenderGUIElement and GetScreenRect both settle a font and material through
 * GetFontAndMaterial, fetch the mesh through GetTextMesh and place it from the element's
 * transform, so a change to the placement in one has to be matched in the other. Pixel correct
 * text is placed in whole pixels, other text in fractions of the viewport. The setters only store
 * values, which the next draw or measurement reads.
 */
#include "Runtime/TextRendering/GUIText.h"

#include <cmath>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPassServices.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"

namespace TextRenderingPrivate
{
namespace
{
// The type tree marks the text and its placement with this flag.
const TransferMetaFlags kGUITextLayoutFlag = static_cast<TransferMetaFlags>(2048);
// Pixels of a font that is not pixel correct, per unit of its pixel scale.
const float kNonPixelCorrectScale = 0.05f;

Object* GUITextFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<GUIText>(label);
}

// Writes both results in every case: an element without a game object or transform counts as
// standing at the viewport origin with unit scale.
void TransformOf(const GUIElement& element, Vector3f& position, Vector3f& scale)
{
    const Orvix::GameObject* go = element.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformComponent() : nullptr;
    position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
}
}

GUIText::GUIText(MemLabelIdentifier label)
    : GUIElement(label), m_Alignment(0), m_Anchor(0), m_LineSpacing(1.0f), m_TabSize(4.0f), m_PixelCorrect(true),
      m_RichText(true), m_PixelOffset(0.0f, 0.0f), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255)
{
}

GUIText::~GUIText() {}

void GUIText::Reset()
{
    // Below the base reset only placement and layout values return to their defaults; text, font,
    // material, font size, style, colour and rich text are not assigned here.
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    GUIElement::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", static_cast<TransferMetaFlags>(kMetaFlagAlignBytes | kGUITextLayoutFlag));
    // The two 16-bit fields fill four bytes together, so the floats after them need no alignment
    // flag.
    transfer.Transfer(m_Anchor, "m_Anchor", kGUITextLayoutFlag);
    transfer.Transfer(m_Alignment, "m_Alignment", kGUITextLayoutFlag);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText", kMetaFlagAlignBytes);
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)
INSTANTIATE_OBJECT_TRANSFER(GUIText)

int GUIText::GetFontInstanceID() const
{
    return m_Font.GetInstanceID();
}

void GUIText::SetFont(int instanceID)
{
    // No mesh has to be dropped here, because GetTextMesh builds its request afresh from the
    // current fields on each call.
    m_Font.SetInstanceID(instanceID);
}

int GUIText::GetMaterialInstanceID() const
{
    return m_Material.GetInstanceID();
}

void GUIText::SetMaterial(int instanceID)
{
    m_Material.SetInstanceID(instanceID);
}

// On success both pointers are set; on failure both are null. An element with a material but no
// font keeps its material and takes the default font. One whose font has a null m_DefaultMaterial
// keeps the font and borrows the default font's material. The default font is requested only while
// one of the two is still missing.
bool GUIText::GetFontAndMaterial(Font*& font, Orvix::Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->m_DefaultMaterial;
    if (font != nullptr && material != nullptr)
        return true;
    Font* fallback = GetDefaultFont();
    if (fallback == nullptr)
    {
        ErrorString("Couldn't load default font!");
        font = nullptr;
        material = nullptr;
        return false;
    }
    if (font == nullptr)
        font = fallback;
    if (material == nullptr)
        material = fallback->m_DefaultMaterial;
    if (material == nullptr)
    {
        ErrorString("Couldn't load default font material!");
        font = nullptr;
        return false;
    }
    return true;
}

Orvix::Material* GUIText::GetInstantiatedMaterial()
{
    // A missing material comes from the default font: "Font.mat" is no
    // built-in resource, the default font's own material is. The instance is
    // the script's as much as the element's: it outlives both a later
    // instance and the element.
    Font* font = nullptr;
    Orvix::Material* material = nullptr;
    if (!GetFontAndMaterial(font, material))
        return nullptr;
    Orvix::Material* instance = Orvix::GetInstantiatedMaterial(material, this);
    if (instance == nullptr)
        return material;
    // Once stored, the instance is what GetFontAndMaterial finds first, so later draws use it
    // instead of the font's shared material.
    if (instance != material)
        m_Material = instance;
    return instance;
}

// Takes the resolved font, since m_Font may be null while the default font stands in. Drawing and
// measuring build the same request here, so both work on the same layout.
CachedTextMesh* GUIText::GetTextMesh(Font& font)
{
    const std::vector<uint16_t> text = TextToUtf16(m_Text);
    const TextMeshRequest request = MakeTextMeshRequest(*this, &font, m_PixelCorrect);
    return GetCachedTextMesh(text.data(), static_cast<int>(text.size()), request);
}

// With alignLines the result also moves the mesh right, so that its left edge lands where a
// left-aligned block would start. For a width of 41, centred lines move by floor(20.5 + 0.5) = 21
// when pixel correct and by 20.5 otherwise; right-aligned lines move by the full 41. Rounding the
// half width keeps pixel correct glyphs on whole pixels.
Vector2f GUIText::GetAlignedOffset(const CachedTextMesh& entry, bool alignLines) const
{
    const float w = entry.textRect.width, h = entry.textRect.height;
    Vector2f offset = GetTextOffset(entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
    if (alignLines)
    {
        // Centred and right-aligned lines are laid out around x = 0.
        if (m_Alignment == 1)
            offset.x += m_PixelCorrect ? std::floor(w * 0.5f + 0.5f) : w * 0.5f;
        else if (m_Alignment == 2)
            offset.x += w;
    }
    return offset;
}

void GUIText::RenderGUIElement(const Rectf& pixelRect)
{
    Font* font = nullptr;
    Orvix::Material* material = nullptr;
    // The empty test comes first, so an element without text neither looks for a font nor reports
    // a missing one.
    if (m_Text.empty() || !IsGfxDevicePresent() || !GetFontAndMaterial(font, material))
        return;
    CachedTextMesh* entry = GetTextMesh(*font);
    Mesh* mesh = entry != nullptr ? static_cast<Mesh*>(entry->mesh) : nullptr;
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved;
    const Vector2f offset = GetAlignedOffset(*entry, true);
    Vector3f p, s;
    TransformOf(*this, p, s);
    Matrix4x4f world;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, pixelRect.width, pixelRect.height), device, true, false);
        // Adding 0.5 before floor rounds to the nearest pixel: width 800, position 0.5 and pixel
        // offset 10.3 give floor(410.8) = 410. The transform's scale and z have no effect in this
        // branch.
        const float x = std::floor(pixelRect.width * p.x + m_PixelOffset.x + 0.5f);
        const float y = std::floor(pixelRect.height * p.y + m_PixelOffset.y + 0.5f);
        Matrix4x4f place, flip, shift;
        place.SetTranslate(Vector3f(x, y, 0.0f));
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        // The shift is applied before the flip, so offset.y is negated here to come out positive.
        // With y = 100 and offset.y = 10, a vertex at 4 ends at 100 - (4 - 10) = 106.
        shift.SetTranslate(Vector3f(offset.x, -offset.y, 0.0f));
        world = place * flip * shift;
    }
    else
    {
        LoadUnitOrthoProjection(-1.0f, 100.0f, false, device);
        // Scales mesh units to viewport fractions: with scale 1 and a pixel scale of 0.1, kx is
        // 0.005 and a block 40 wide covers 0.2 of the viewport. ky carries the flip, which is why
        // offset.y * ky is subtracted below. m_PixelOffset is not used in this branch.
        const float kx = s.x * font->GetPixelScale() * kNonPixelCorrectScale;
        const float ky = -(s.y * font->GetPixelScale() * kNonPixelCorrectScale);
        Matrix4x4f place, scale;
        place.SetTranslate(Vector3f(p.x + offset.x * kx, p.y - offset.y * ky, p.z));
        scale.SetScale(Vector3f(kx, ky, 1.0f));
        world = place * scale;
    }
    device.SetWorldMatrix(world);
    const int passes = GetMaterialPassCountOf(*material);
    for (int pass = 0; pass < passes; ++pass)
    {
        // A pass without bindings is skipped and the remaining passes are still drawn.
        if (const VertexInputBindings* bindings = SetMaterialPassOf(*material, pass))
            DrawMeshSubmesh(*bindings, *mesh, 0, nullptr);
    }
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    Font* font = nullptr;
    Orvix::Material* material = nullptr;
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    CachedTextMesh* entry = GetTextMesh(*font);
    if (entry == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // No line shift here: the rectangle is measured from the block's left edge, not from the x = 0
    // the lines are laid out around.
    const Vector2f offset = GetAlignedOffset(*entry, false);
    const float w = entry->textRect.width, h = entry->textRect.height;
    Rectf window(0.0f, 0.0f, 0.0f, 0.0f);
    // Sizes come from the camera manager's window, not from the rectangle passed in. Without a
    // manager they stay 0, so the transform's position adds nothing.
    if (CameraManager* manager = GetCameraManagerPtr())
        window = manager->GetWindowRect();
    Vector3f p, s;
    TransformOf(*this, p, s);
    Rectf rect;
    if (m_PixelCorrect)
    {
        const float x = std::floor(window.width * p.x + m_PixelOffset.x + 0.5f);
        const float y = std::floor(window.height * p.y + m_PixelOffset.y + 0.5f);
        rect = Rectf(x + offset.x, y + offset.y, w, -h);
    }
    else
    {
        const float kx = s.x * font->GetPixelScale() * kNonPixelCorrectScale;
        const float ky = -(s.y * font->GetPixelScale() * kNonPixelCorrectScale);
        rect = Rectf((p.x + offset.x * kx) * window.width, (p.y - offset.y * ky) * window.height, w * kx * window.width,
                     h * ky * window.height);
    }
    // The block hangs down from its top edge, so its height is normally negative here. A top of
    // 100 with height -20 becomes y = 80 and height 20, the form with y as the bottom edge.
    if (rect.height < 0.0f)
        rect = Rectf(rect.x, rect.y + rect.height, rect.width, -rect.height);
    return rect;
}

void RegisterClass_GUIText()
{
    // The base class must have a record before it is named as the parent; the test keeps it from
    // being registered again.
    if (Object::GetClassRecord(ClassID_GUIElement) == nullptr)
        RegisterClassByID(ClassID_GUIElement);
    Object::RegisterClass(ClassID_GUIText, ClassID_GUIElement, "GUIText", sizeof(GUIText), &GUITextFactory, false, false);
}
}
