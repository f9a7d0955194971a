/*
 * Clips GUI drawing with a small alpha texture rather than with the viewport: a matrix maps the
 * visible rect onto the texture's opaque inside, so that points outside the rect miss it.
 * LoadGUIClipForRepaint sets the viewport and projection for a repaint and then that matrix
 * through SetGUIClipRect. Texture and materials are made on first use and found again by instance
 * ID, the texture before the materials. The rest are helpers for colors, text anchors, rects and
 * bordered textures.
 */
#include "Runtime/IMGUI/GUIClipTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialSavedProperties.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture2D.h"

// The outermost texels, 0 and 15, get alpha 0 and the 14 by 14 inside gets 255.
uint8_t GetGUIClipTexturePixel(int x, int y)
{
    const int last = kGUIClipTextureSize - 1;
    return (x > 0 && x < last && y > 0 && y < last) ? 255 : 0;
}

Matrix4x4f CalculateGUIClipMatrix(const Rectf& r)
{
    // The opaque inside spans texels 1..14 of 16: 14/16 of the texture,
    // starting one texel in.
    const float kInset = 1.0f / kGUIClipTextureSize;
    const float kSpan = 14.0f / kGUIClipTextureSize;
    const float infinity = std::numeric_limits<float>::infinity();
    // For x = 100 and width 200, sx is 0.875 / 200 = 0.004375 and the offset 0.0625 - 0.4375 =
    // -0.375. The left edge 100 maps to 0.0625, one texel in, and the right edge 300 to 0.9375,
    // one texel before the end.
    const float sx = r.width > 0.0f ? kSpan / r.width : infinity;
    const float sy = r.height > 0.0f ? kSpan / r.height : infinity;
    Matrix4x4f m;
    m.Get(0, 0) = sx;
    m.Get(0, 3) = kInset - r.x * sx;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = kInset - r.y * sy;
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

namespace
{
uint8_t ChannelToByte(float c)
{
    // Written as a negated test so that NaN also gives 0. Both ends are caught before the cast,
    // which is undefined for values a byte cannot hold; in between it truncates, so 0.5 gives 127.
    if (!(c > 0.0f))
        return 0;
    if (c > 1.0f)
        return 255;
    return static_cast<uint8_t>(c * 255.0f);
}
}

ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(ChannelToByte(color.r), ChannelToByte(color.g), ChannelToByte(color.b), ChannelToByte(color.a));
}

Vector2f GetTextAnchorOrigin(const Rectf& r, int alignment, float textHeight, bool pixelCorrect)
{
    if (alignment < 0 || alignment > 8)
        return Vector2f(0.0f, 0.0f);
    // Alignment 5 is column 2, row 1. In a rect at (10, 20), 200 by 100, with text 20 high, the
    // origin is (210, 60): on the right edge, as the text's width plays no part here, and
    // vertically centered.
    const int column = alignment % 3;
    const int row = alignment / 3;
    float x = r.x + r.width * 0.5f * column;
    float y = r.y + (r.height - textHeight) * 0.5f * row;
    if (pixelCorrect)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

void IntersectRect(Rectf& inOut, const Rectf& other)
{
    // Both far edges are taken before inOut moves. (0, 0, 100, 50) cut with (60, 20, 100, 100)
    // gives xMax 100 and yMax 50, so (60, 20, 40, 30); rects that do not meet end with a width or
    // height of 0.
    const float xMax = std::min(inOut.x + inOut.width, other.x + other.width);
    const float yMax = std::min(inOut.y + inOut.height, other.y + other.height);
    inOut.x = std::max(inOut.x, other.x);
    inOut.y = std::max(inOut.y, other.y);
    inOut.width = std::max(0.0f, xMax - inOut.x);
    inOut.height = std::max(0.0f, yMax - inOut.y);
}

namespace
{
const int kGUIHideFlags = 61;

// Instance IDs, resolved on every use, so a texture or material destroyed
// at shutdown is made again rather than dereferenced.
int s_ClipTexture = 0;
int s_BlitMaterial = 0;
int s_BlendMaterial = 0;
int s_TextMaterial = 0;

Texture2D* BuildClipTexture()
{
    Texture2D* texture = Texture2D::Create(kGUIClipTextureSize, kGUIClipTextureSize, Orvix::kTexFormatAlpha8, false, true);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGUIHideFlags);
    texture->SetName("OrvixGUIClip");
    Orvix::SharedTextureData* data = texture->MakeDataUnique();
    uint8_t* pixels = data->GetWritableData();
    for (int y = 0; y < kGUIClipTextureSize; ++y)
    {
        for (int x = 0; x < kGUIClipTextureSize; ++x)
            pixels[y * kGUIClipTextureSize + x] = GetGUIClipTexturePixel(x, y);
    }
    texture->GetSettingsForWriting().m_FilterMode = 0;
    texture->GetSettingsForWriting().m_WrapMode = 1;
    texture->UpdateImageDataDontTouchMipmap();
    texture->ApplySettings();
    return texture;
}

// Goes into the global sheet, so the texture can be found by name without a material carrying it.
// If it cannot be described, nothing is bound.
void BindClipTexture(const Texture2D& texture)
{
    Glintor::SheetTexture described;
    if (DescribeSheetTexture(texture.GetInstanceID(), described))
        Glintor::GetGlobalShaderState().m_Sheet.SetTexture(FastPropertyName::Intern("_GUIClipTexture"), &described);
}

// instanceID is one of the statics above and is updated in place. A missing shader leaves it alone
// and a failed creation sets it to 0; either way the next call tries again.
Orvix::Material* GetGUIMaterial(int& instanceID, const char* shaderName)
{
    if (Orvix::Material* existing = ObjectCast<Orvix::Material>(Object::IDToPointer(instanceID)))
        return existing;
    // Called for its side effect: the clip texture is made and bound before a new material is
    // handed out.
    GetGUIClipTexture();
    Object* shader = GetBuiltinResource<Object>(ClassID_Shader, shaderName);
    if (shader == nullptr)
        return nullptr;
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), kGUIHideFlags);
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
}

Texture2D* GetGUIClipTexture()
{
    if (Texture2D* existing = ObjectCast<Texture2D>(Object::IDToPointer(s_ClipTexture)))
        return existing;
    // Binding happens only on this path, when the texture is made; the early return above does not
    // repeat it.
    Texture2D* texture = BuildClipTexture();
    s_ClipTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    if (texture != nullptr)
        BindClipTexture(*texture);
    return texture;
}

Orvix::Material* GetGUIBlitMaterial()
{
    return GetGUIMaterial(s_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Orvix::Material* GetGUIBlendMaterial()
{
    return GetGUIMaterial(s_BlendMaterial, "Internal-GUITextureClip.shader");
}

Orvix::Material* GetGUITextMaterial()
{
    return GetGUIMaterial(s_TextMaterial, "Internal-GUITextureClipText.shader");
}

void SetGUIClipRect(const Rectf& r)
{
    if (!IsGfxDevicePresent())
        return;
    static int s_ClipMatrixIndex = -1;
    // The index is kept between calls; while it is negative, each call looks it up again.
    if (s_ClipMatrixIndex < 0 && !LookupBuiltinMatrix("_GUIClipTextureMatrix", s_ClipMatrixIndex))
        return;
    GetGfxDevice().GetBuiltinParamValues().SetMatrix(s_ClipMatrixIndex, CalculateGUIClipMatrix(r));
}

void DrawGUITextureWithBorder(float leftBorder, float rightBorder, float topBorder, float bottomBorder,
                              const Rectf& screenRect, int texture, const ColorRGBAf& color)
{
    TextRendering::ITextRendering* text = GetTextRenderingModuleSlot().GetInstalled();
    if (text == nullptr || Object::IDToPointer(texture) == nullptr || !IsGfxDevicePresent())
        return;
    // The casts drop fractions, so a border of 3.9 is passed on as 3.
    text->DrawGUITexture(screenRect, texture, static_cast<int>(leftBorder), static_cast<int>(rightBorder),
                         static_cast<int>(topBorder), static_cast<int>(bottomBorder), GUIColorToBytes(color),
                         GetGUIBlendMaterial());
}

void LoadGUIPixelMatrix(float x0, float x1, float y0, float y1, const Matrix4x4f& m)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f ortho;
    CalcPixelMatrix(Rectf(x0, y0, x1 - x0, y1 - y0), ortho);
    // The GUI matrix applies to a point first and the pixel projection second. As it is already
    // part of the projection, the view matrix below is a plain default one.
    Matrix4x4f projection = ortho * m;
    ApplyHalfTexelOffset(device, true, projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
}

namespace
{
// The matrix applied to the point (x, y, 0, 1), without the division by w:
// GUI matrices are affine wherever the projection is built from them.
Vector2f TransformAffine(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

// The active render texture's size, else the screen's.
bool GetGUITargetSize(float& width, float& height)
{
    if (const RenderTexture* target = RenderTexture::GetActive())
    {
        width = static_cast<float>(target->GetWidth());
        height = static_cast<float>(target->GetHeight());
    }
    else
    {
        width = static_cast<float>(GetScreenServices().GetWidth());
        height = static_cast<float>(GetScreenServices().GetHeight());
    }
    // False for an empty target, which keeps the caller from dividing by 0.
    return width > 0.0f && height > 0.0f;
}
}

void LoadGUIClipForRepaint(const Rectf& physical, const Vector2f& renderOffset, const Vector2f& scrollOffset,
                           const Matrix4x4f& guiMatrix, const Rectf& visible)
{
    float targetWidth = 0.0f, targetHeight = 0.0f;
    if (!IsGfxDevicePresent() || !GetGUITargetSize(targetWidth, targetHeight))
        return;
    const Vector2f origin(std::floor(physical.x - renderOffset.x + 0.5f), std::floor(physical.y - renderOffset.y + 0.5f));
    const float pixelWidth = std::max(0.0f, std::floor(physical.width + 0.5f));
    const float pixelHeight = std::max(0.0f, std::floor(physical.height + 0.5f));
    // The viewport is the whole target, not the clip; the cutting is left to the clip texture.
    GetGfxDevice().SetViewport(RectInt(0, 0, static_cast<int>(targetWidth), static_cast<int>(targetHeight)));

    // This scale cancels out against the projection's size. On an 800 wide target, a 200 wide clip
    // at x = 100 with an identity matrix and no scroll or render offset has s.x = 0.25: local 10
    // becomes 0.25 * (10 + 100) = 27.5, and in a window from 0 to 200 that is pixel 27.5 / 200 *
    // 800 = 110.
    const Vector2f s(pixelWidth / targetWidth, pixelHeight / targetHeight);
    const Vector2f movedOrigin = TransformAffine(guiMatrix, origin);
    Matrix4x4f placement;
    placement.Get(0, 0) = s.x;
    placement.Get(1, 1) = s.y;
    placement.Get(0, 3) = s.x * movedOrigin.x;
    placement.Get(1, 3) = s.y * movedOrigin.y;
    const Vector2f back = TransformAffine(guiMatrix, Vector2f(-scrollOffset.x, -scrollOffset.y));
    const float left = s.x * back.x;
    const float top = s.y * back.y;
    // The larger y is passed first, so that y grows down the screen.
    LoadGUIPixelMatrix(left, left + pixelWidth, top + pixelHeight, top, placement * guiMatrix);
    // This rect is in the clip's own space, like the coordinates drawn in it, not in absolute
    // space.
    SetGUIClipRect(visible);
}
