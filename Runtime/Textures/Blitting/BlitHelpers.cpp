/*
 * Copies a texture to a render texture or the back buffer by drawing a quad through a material.
 * BlitWithMaterial supplies the stock copy material and hands over to BlitMaterialPass; that and
 * BlitMultiTapMaterial both end in DrawPasses, which binds the target, sets the source on the
 * material and draws each pass. GetBlitSurfaces chooses the surfaces, and consults the shared
 * image filter pass to decide whose depth is used. The drawing entry points do nothing without a
 * graphics device.
 */
#include "Runtime/Textures/Blitting/BlitHelpers.h"

#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Textures/Blitting/ImmediateOperations.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
// The taps the immediate mode can carry: one per texture unit.
const int kMaxBlitTaps = 4;

// Shared state, replaced whole by SetImageFilterPass and in force for every later GetBlitSurfaces
// call until it is set again.
ImageFilterPass s_FilterPass;

// Makes the destination current through its blit surfaces; a multisampled
// target being left is passed through rather than resolved.
void SetBlitTarget(RenderTexture* destination, int face)
{
    RenderTexture* active = RenderTexture::GetActive();
    const int flags = active != nullptr && active->GetAntiAliasing() > 1 ? 2 : 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    GetBlitSurfaces(destination, color, depth);
    // When the colour surface is the back buffer, null is passed as the render texture. That
    // covers a destination that was given but could not be created, where GetBlitSurfaces fell
    // back to the back buffer.
    RenderTexture::SetActiveMRT(1, &color, depth, color != nullptr && !color->backBuffer ? destination : nullptr, 0,
                                face, flags);
    RenderTexture::ApplySRGBWrite(destination);
}

int MainTextureName()
{
    // The name is interned on the first call and the id reused after that.
    static const int name = FastPropertyName::Intern("_MainTex");
    return name;
}

int BlurOffsetsName()
{
    static const int name = FastPropertyName::Intern("_BlurOffsets");
    return name;
}

// The passes to draw, or false (reported) for a pass out of range.
bool PassRange(Object& material, int pass, int& first, int& last)
{
    const int passCount = GetShaderServices().GetMaterialPassCount(material);
    // Pass -1 selects every pass: a material with 3 gives 0 to 2, and asking for pass 3 is
    // reported as an error. A material with no passes gives 0 to -1, a range over which the draw
    // loop does nothing.
    if (pass == -1)
    {
        first = 0;
        last = passCount - 1;
        return true;
    }
    if (pass < 0 || pass >= passCount)
    {
        char message[512];
        // A long material name is cut off at the buffer's end rather than written past it.
        snprintf(message, sizeof(message), "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                 material.GetName(), passCount);
        ErrorString(message);
        return false;
    }
    first = last = pass;
    return true;
}

// Draws the passes over the unit quad; taps (null: none) move each texture unit.
void DrawPasses(Texture* source, RenderTexture* destination, Object& material, int first, int last, bool setTarget,
                int face, int tapCount, const float* taps)
{
    GfxDevice& device = GetGfxDevice();
    // With setTarget false the drawing goes to whatever target is already active, and destination
    // and face are not used.
    if (setTarget)
        SetBlitTarget(destination, face);
    ShaderServices& shaders = GetShaderServices();
    shaders.SetMaterialTexture(material, MainTextureName(), source);
    // Taken before the unit-quad projection is loaded, so it captures the caller's matrices.
    SavedDeviceMatrices saved;
    LoadUnitQuadProjection(device);
    // A null source counts as texel size 0, so taps don't shift the coordinates and the quad isn't
    // flipped.
    const float texelX = source != nullptr ? source->GetTexelSizeX() : 0.0f;
    const float texelY = source != nullptr ? source->GetTexelSizeY() : 0.0f;
    // A negative texel height marks a source whose rows start at the top:
    // the quad reads it upside down, so the picture lands upright.
    const bool flip = texelY < 0.0f;
    for (int pass = first; pass <= last; ++pass)
    {
        // Multi-tap shaders may read the first offset and the source's bottom row.
        if (tapCount > 0)
            shaders.SetMaterialColor(material, BlurOffsetsName(),
                                     ColorRGBAf(taps[0], taps[1], 0.0f, texelY < 0.0f ? 1.0f : 0.0f));
        // Texture and offsets are set on the material before this call, so the pass is applied
        // with them in place. A pass without bindings is skipped and the loop goes on.
        const VertexInputBindings* bindings = shaders.SetMaterialPass(material, pass, shaders.GetGlobalProperties());
        if (bindings == nullptr)
            continue;
        // No taps means one plain quad, flipped where needed. The tap path below doesn't flip its
        // quad; it reports the source's orientation through the fourth offset component instead.
        if (tapCount == 0)
        {
            DrawBlitQuad(device, bindings, flip, 1.0f, 1.0f);
            continue;
        }
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        device.ImmediateBegin(kPrimitiveQuads, bindings);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        for (const float* corner : corners)
        {
            // Offsets are in texels and scaled to texture coordinates: with a texel width of
            // 1/256, an offset of 1.5 moves a tap by about 0.0059. All of a corner's coordinates
            // are given before its vertex, because the vertex call takes the ones current at that
            // moment.
            for (int tap = 0; tap < tapCount; ++tap)
                device.ImmediateTexCoord(tap, corner[0] + taps[tap * 2] * texelX, corner[1] + taps[tap * 2 + 1] * texelY,
                                         0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
}
}

void BlitMaterialPass(Texture* source, RenderTexture* destination, Object& material, int pass, bool setTarget, int face)
{
    if (!IsGfxDevicePresent())
        return;
    // Starts as an empty range. An invalid pass returns before DrawPasses, so the active target
    // and the material stay unchanged.
    int first = 0;
    int last = -1;
    if (!PassRange(material, pass, first, last))
        return;
    DrawPasses(source, destination, material, first, last, setTarget, face, 0, nullptr);
}

// Draws every pass and always sets the target. The offsets are x, y pairs and offsetCount counts
// pairs, so the array needs two floats for each.
void BlitMultiTapMaterial(Texture* source, RenderTexture* destination, Object& material, int offsetCount,
                          const float* offsets, int face)
{
    if (!IsGfxDevicePresent())
        return;
    int first = 0;
    int last = -1;
    PassRange(material, -1, first, last);
    // Clamped to 0 to 4: a count of 6 uses the first four pairs, and a negative one counts as
    // none.
    const int taps = offsetCount < 0 ? 0 : (offsetCount > kMaxBlitTaps ? kMaxBlitTaps : offsetCount);
    // Without offsets the single tap is the source itself.
    const float none[2] = {0.0f, 0.0f};
    // At least one tap is passed, so DrawPasses takes its multi-tap path and sets the blur offsets
    // even when the caller gave none.
    DrawPasses(source, destination, material, first, last, true, face, taps > 0 ? taps : 1, taps > 0 ? offsets : none);
}

void BlitWithMaterial(Texture* source, RenderTexture* destination)
{
    if (!IsGfxDevicePresent())
        return;
    // A null source with a destination means "copy what is on the current target", done as a
    // surface copy without a material. If both are null, the call goes on to the material blit
    // with no source.
    if (source == nullptr && destination != nullptr)
    {
        // Filled with the full destination size first, as the camera call may leave it alone.
        RectInt rect(0, 0, destination->GetDataWidth(), destination->GetDataHeight());
        // Without a current camera the copy covers the whole destination.
        (void)GetCameraServices().GetCurrentCameraPixelRect(rect);
        // The colour surface is read only once creation has succeeded; on failure the copy is
        // dropped without a message.
        if (!destination->Create())
            return;
        GetGfxDevice().CopyTargetToSurface(destination->GetColorSurface(), nullptr, rect.x, rect.y, rect.width,
                                           rect.height);
        return;
    }
    Object* material = GetShaderServices().GetBlitCopyMaterial();
    if (material == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return;
    }
    BlitMaterialPass(source, destination, *material, -1, true, -1);
}

const ImageFilterPass& GetImageFilterPass()
{
    return s_FilterPass;
}

void SetImageFilterPass(const ImageFilterPass& pass)
{
    s_FilterPass = pass;
}

// Gives the back buffer's surfaces for a null destination, when render textures are disabled, or
// when creation fails. Otherwise the destination supplies both, and its depth may then be swapped
// for that of the filter pass's source.
void GetBlitSurfaces(RenderTexture* destination, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
{
    GfxDevice& device = GetGfxDevice();
    if (destination == nullptr || !RenderTexture::IsEnabled() || !destination->Create())
    {
        outColor = device.GetBackBufferColorSurface();
        outDepth = device.GetBackBufferDepthSurface();
        return;
    }
    outColor = destination->GetColorSurface();
    outDepth = destination->GetDepthSurface();
    // The source may be another kind of object than a render texture; the cast then gives null and
    // the destination keeps its own depth.
    RenderTexture* source = s_FilterPass.source != nullptr ? ObjectCast<RenderTexture>(s_FilterPass.source) : nullptr;
    // Depth is shared only while a filter pass is active, for that pass's own destination and at
    // equal size. A 1920 x 1080 source drawn into a 960 x 540 destination leaves the destination's
    // depth in use.
    if (!s_FilterPass.active || destination != s_FilterPass.destination || source == nullptr ||
        source->GetWidth() != destination->GetWidth() || source->GetHeight() != destination->GetHeight())
        return;
    // A source without depth has none to share: the destination keeps its own.
    if (source->Create() && source->GetDepthSurface() != nullptr)
        outDepth = source->GetDepthSurface();
}
