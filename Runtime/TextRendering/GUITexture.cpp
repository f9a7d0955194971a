/*
 * Draws a texture as a nine-slice whose corners keep their border size in pixels while the middle
 * stretches. GetScreenRect turns the transform and the pixel inset into a rectangle, and
 * RenderGUIElement cuts it into a grid of vertices coloured with m_Color. Each element has its own
 * material, which RebuildMaterial makes on demand and points at the texture. The cached texture
 * size tells the draw when that has to happen again.
 */
#include "Runtime/TextRendering/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace TextRenderingPrivate
{
// Nine cells of two triangles each need 9 * 6 = 54 indices, which refer to the 16 grid vertices
// built in RenderGUIElement.
extern const uint16_t kNineSliceIndices[54];

namespace
{
Object* GUITextureFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<GUITexture>(label);
}

// Clamped to 0..1, times 255, truncated.
uint8_t ChannelByte(float value)
{
    // The default channel value 0.5 gives 127.5 and so 127; 1.0 and anything above give 255.
    return static_cast<uint8_t>(std::min(std::max(value, 0.0f), 1.0f) * 255.0f);
}
}

// A cached size of -1 matches no real texture, so the first draw with a texture calls
// RebuildMaterial.
GUITexture::GUITexture(MemLabelIdentifier label)
    : GUIElement(label), m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0.0f, 0.0f, 0.0f, 0.0f), m_LeftBorder(0),
      m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0), m_Material(nullptr), m_CachedWidth(-1), m_CachedHeight(-1)
{
}

GUITexture::~GUITexture() {}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    GUIElement::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
INSTANTIATE_OBJECT_TRANSFER(GUITexture)

void GUITexture::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GUIElement::OnCreatedOrLoaded(mode);
    m_CachedWidth = -1; // the material follows the texture at the next draw
}

// The element owns the material it created, and this is where it is destroyed. Clearing the
// pointer keeps a second call from destroying it twice.
void GUITexture::MainThreadCleanup()
{
    if (m_Material != nullptr)
    {
        DestroySingleObject(m_Material);
        m_Material = nullptr;
    }
    GUIElement::MainThreadCleanup();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    // Needed at once, because the draw compares only sizes: a new texture as large as the old one
    // would not trigger a rebuild there. With a null texture the material is left as it is, and
    // the draw returns early.
    RebuildMaterial();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RebuildMaterial();
}

// Nothing is rebuilt, since each draw reads the borders when it lays out the grid.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::RebuildMaterial()
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    if (m_Material == nullptr)
    {
        Orvix::Material* shared = GetGUITextureMaterial();
        if (shared == nullptr)
            return;
        // Only the shader is taken from the shared material. Setting _MainTex on a separate
        // material keeps one element's texture from showing up in others.
        m_Material = Orvix::Material::CreateFromShader(shared->GetShaderInstanceID(), 61);
        if (m_Material == nullptr)
            return;
    }
    m_Material->SetTexture(FastPropertyName::Intern("_MainTex"), texture);
}

// The transform gives the centre and size in viewport units, and the inset is added in pixels: its
// x moves both edges, its width only the right one. In a view 800 wide, position 0.5, scale 0 and
// an inset of x -32, width 64 give 368 to 432.
Rectf GUITexture::GetScreenRect(const Rectf& pixelRect)
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformComponent() : nullptr;
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const float w = pixelRect.width, h = pixelRect.height;
    const Rectf& i = m_PixelInset;
    const float xMin = (p.x - 0.5f * s.x) * w + i.x;
    const float xMax = (p.x + 0.5f * s.x) * w + i.x + i.width;
    const float yMin = (p.y - 0.5f * s.y) * h + i.y;
    const float yMax = (p.y + 0.5f * s.y) * h + i.y + i.height;
    return Rectf(xMin, yMin, xMax - xMin, yMax - yMin);
}

void GUITexture::RenderGUIElement(const Rectf& pixelRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr || !IsGfxDevicePresent())
        return;
    // The null test also retries on every draw when an earlier attempt could not create the
    // material.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight || m_Material == nullptr)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        RebuildMaterial();
    }
    if (m_Material == nullptr)
        return;
    SavedDeviceMatrices saved;
    LoadPixelMatrix(Rectf(0.0f, 0.0f, pixelRect.width, pixelRect.height), GetGfxDevice(), true, false);
    const Rectf rect = GetScreenRect(pixelRect);
    // Each edge is rounded by itself, so elements that share an edge meet on the same pixel. For x
    // = 10.4 and width 5.3 the edges are 10 and 16.
    const float x0 = std::floor(rect.x + 0.5f), x3 = std::floor(rect.x + rect.width + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f), y3 = std::floor(rect.y + rect.height + 0.5f);
    // At least 1, so that a texture reporting size 0 does not cause a division by zero below.
    const float texWidth = static_cast<float>(std::max(m_CachedWidth, 1));
    const float texHeight = static_cast<float>(std::max(m_CachedHeight, 1));
    // Positions and texture coordinates step together: with edges at 100 and 300, borders of 8 and
    // a texture 64 wide, x runs 100, 108, 292, 300 and u runs 0, 0.125, 0.875, 1.
    const float xs[4] = {x0, x0 + m_LeftBorder, x3 - m_RightBorder, x3};
    const float us[4] = {0.0f, m_LeftBorder / texWidth, 1.0f - m_RightBorder / texWidth, 1.0f};
    const float ys[4] = {y0, static_cast<float>(static_cast<int>(y0 + m_BottomBorder)),
                         static_cast<float>(static_cast<int>(y3 - m_TopBorder)), y3};
    const float vs[4] = {0.0f, m_BottomBorder / texHeight, 1.0f - m_TopBorder / texHeight, 1.0f};
    const ColorRGBA32 color(ChannelByte(m_Color.r), ChannelByte(m_Color.g), ChannelByte(m_Color.b), ChannelByte(m_Color.a));
    GUIVertex grid[16];
    // Rows run from the bottom edge up and columns from left to right, so vertex 0 is bottom left
    // and 15 top right. The index table depends on this order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid[r * 4 + c] = GUIVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
    DrawGUIVertices(grid, 16, kNineSliceIndices, 54, *m_Material);
}

void RegisterClass_GUITexture()
{
    // Whichever element class registers first brings in the shared base, so their order does not
    // matter.
    if (Object::GetClassRecord(ClassID_GUIElement) == nullptr)
        RegisterClassByID(ClassID_GUIElement);
    Object::RegisterClass(ClassID_GUITexture, ClassID_GUIElement, "GUITexture", sizeof(GUITexture), &GUITextureFactory,
                          false, false);
}
}
