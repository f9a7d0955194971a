// Internal calls of OrvixEngine.Graphics that choose the render target from
// script buffers. Every buffer is checked against its owner first: the
// surface pointer a script hands in is only followed when it belongs to
// the render texture the buffer names, or to the screen.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
// Shared by the colour and depth checks in SetTargets, so the message does not tell which of the
// buffers was refused.
const char* const kUnknownBufferMessage = "Graphics.SetRenderTarget was given a RenderBuffer whose surface does not exist.";

// Finds the render texture through its instance ID and not through the surface pointer, so nothing
// a script supplies is dereferenced. ID 0 gives null; WriteActiveBuffer leaves that ID when no
// render texture is active, which is how the screen is told apart.
RenderTexture* OwnerOf(const RenderBufferHandle& buffer)
{
    return buffer.renderTextureInstanceID != 0
               ? ObjectCast<RenderTexture>(Object::IDToPointer(buffer.renderTextureInstanceID))
               : nullptr;
}

// Both buffers from render textures or both from the screen.
bool CheckRenderBufferMix(const RenderBufferHandle& color, const RenderBufferHandle& depth)
{
    // Ownership alone decides here. The surfaces are tested later, by IsKnownRenderBuffer in
    // SetTargets, so passing this check does not yet make a buffer usable.
    const bool colorFromTexture = OwnerOf(color) != nullptr;
    const bool depthFromTexture = OwnerOf(depth) != nullptr;
    if (colorFromTexture && !depthFromTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth "
                    "buffer from the screen.");
        return false;
    }
    if (!colorFromTexture && depthFromTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color "
                    "buffer from the screen.");
        return false;
    }
    // Both have an owner or neither has. Two different render textures also pass, as the owners
    // are not compared with each other.
    return true;
}

// Load and store actions given with the buffers; null arrays: the
// buffers' own pending actions.
struct TargetActions
{
    // One byte per colour buffer, in buffer order. The struct borrows these arrays, so the caller
    // has to keep them alive until SetTargets returns.
    const uint8_t* colorLoads;
    const uint8_t* colorStores;
    // A single value each, since there is one depth buffer whatever the number of colours.
    uint8_t depthLoad;
    uint8_t depthStore;
};

// Checks every buffer and binds them; nothing changes on a refusal.
void SetTargets(const RenderBufferHandle* colors, int count, const RenderBufferHandle& depth, int mipLevel, int face,
                const TargetActions& actions = TargetActions{nullptr, nullptr, 0, 0})
{
    // Reads colors[0] before looking at count, so callers must bring at least one colour buffer.
    // The single-target calls pass exactly one, and ReadBuffers refuses an empty array for the
    // others.
    if (!CheckRenderBufferMix(colors[0], depth))
        return;
    // Colours beyond the limit are dropped without a message. The clamp also keeps the loop below
    // inside the fixed surfaces array, so it has to come first.
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    // Slots past count stay null.
    RenderSurfaceBase* surfaces[RenderTargetSetup::kMaxColorSurfaces] = {};
    for (int i = 0; i < count; ++i)
    {
        // The surfaces are gathered locally first, so a bad buffer at index 2 ends the call while
        // the current targets are still bound.
        if (!IsKnownRenderBuffer(colors[i]))
        {
            ErrorString(kUnknownBufferMessage);
            return;
        }
        surfaces[i] = colors[i].surface;
    }
    if (!IsKnownRenderBuffer(depth))
    {
        ErrorString(kUnknownBufferMessage);
        return;
    }
    // The first colour buffer's owner stands for the whole set and is null for the screen. The
    // action arrays may be longer than the clamped count; their leading entries still line up with
    // the surfaces.
    RenderTexture::SetTargetsFromBuffers(OwnerOf(colors[0]), count, surfaces, depth.surface, mipLevel, face,
                                         actions.colorLoads, actions.colorStores, actions.depthLoad, actions.depthStore);
}

// The buffers of a script array; false (reported) for an empty one.
bool ReadBuffers(ScriptingArrayPtr colors, std::vector<RenderBufferHandle>& out)
{
    // A null array counts as length 0 and gets the same message as an empty one.
    const size_t count = colors != nullptr ? GetScriptingArrayLength(colors) : 0;
    // Without a first buffer there is nothing to check the depth buffer against.
    if (count == 0)
    {
        ErrorString("Graphics.SetRenderTarget called with an empty color buffer array");
        return false;
    }
    // The handles are copied out of the script array into one contiguous block, which is the form
    // SetTargets takes. The element size must match the managed struct for the indexing to be
    // right.
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = *static_cast<const RenderBufferHandle*>(GetScriptingArrayElementPtr(colors, i, sizeof(RenderBufferHandle)));
    return true;
}

// One action byte per colour buffer from a script array of enumeration values.
bool ReadActions(ScriptingArrayPtr values, size_t count, std::vector<uint8_t>& out, const char* what)
{
    // The count to match is the full number of buffers the script gave, before SetTargets clamps
    // it: 2 buffers with 3 actions are refused. A null array is reported as a mismatch too.
    if (values == nullptr || GetScriptingArrayLength(values) != count)
    {
        std::string message = std::string("Color ") + what + " and Color Buffer count do not match";
        ErrorString(message.c_str());
        return false;
    }
    // Enumeration values are 4 bytes wide in the script array and are narrowed to one byte each,
    // so a value above 255 would keep just its low 8 bits.
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(*static_cast<const int32_t*>(GetScriptingArrayElementPtr(values, i, sizeof(int32_t))));
    return true;
}

// Fills the handle a script gets for the current target. The same handle can be given back to the
// setters, which look the owner up again by its ID.
void WriteActiveBuffer(RenderBufferHandle* buffer, bool color)
{
    // Cleared before the device test, so that without a device the script receives an empty handle
    // and not whatever its memory held.
    buffer->renderTextureInstanceID = 0;
    buffer->surface = nullptr;
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (RenderTexture* active = RenderTexture::GetActive())
        buffer->renderTextureInstanceID = active->GetInstanceID();
    // With no active render texture the ID stays 0 while the surface is still set: that pair
    // describes the screen. For colour it is the surface in slot 0, even when several are bound.
    buffer->surface = color ? device.GetActiveRenderColorSurface(0) : device.GetActiveRenderDepthSurface();
}
}

// No handle comes from the script here, so the checks in SetTargets are not needed.
void Graphics_CUSTOM_Internal_SetNullRT()
{
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

// One colour handle is passed as an array of length 1, with the default actions: null arrays,
// leaving the buffers' own pending ones in force.
void Graphics_CUSTOM_Internal_SetRTSimple(const RenderBufferHandle* color, const RenderBufferHandle* depth, int mipLevel,
                                          ScriptingEnum<ManagedEnum::CubemapFace> face)
{
    SetTargets(color, 1, *depth, mipLevel, face);
}

// If ReadBuffers fails it has already logged the reason, and the current targets stay as they are.
void Graphics_CUSTOM_Internal_SetMRTSimple(ScriptingArrayOf<RenderBufferHandle> colors, const RenderBufferHandle* depth, int mipLevel,
                                           ScriptingEnum<ManagedEnum::CubemapFace> face)
{
    std::vector<RenderBufferHandle> buffers;
    if (ReadBuffers(colors, buffers))
        SetTargets(buffers.data(), int(buffers.size()), *depth, mipLevel, face);
}

// As the simple form, but with the load and store actions given by the script in place of the
// pending ones.
void Graphics_CUSTOM_Internal_SetRTFullSetup(const RenderBufferHandle* color, const RenderBufferHandle* depth, int mipLevel,
                                             ScriptingEnum<ManagedEnum::CubemapFace> face, ScriptingEnum<ManagedEnum::RenderBufferLoadAction> colorLoad, ScriptingEnum<ManagedEnum::RenderBufferStoreAction> colorStore, ScriptingEnum<ManagedEnum::RenderBufferLoadAction> depthLoad, ScriptingEnum<ManagedEnum::RenderBufferStoreAction> depthStore)
{
    // Held in locals because TargetActions wants addresses; both live until SetTargets has
    // returned.
    const uint8_t load = uint8_t(colorLoad);
    const uint8_t store = uint8_t(colorStore);
    SetTargets(color, 1, *depth, mipLevel, face, TargetActions{&load, &store, uint8_t(depthLoad), uint8_t(depthStore)});
}

void Graphics_CUSTOM_Internal_SetMRTFullSetup(ScriptingArrayOf<RenderBufferHandle> colors, const RenderBufferHandle* depth, int mipLevel,
                                              ScriptingEnum<ManagedEnum::CubemapFace> face, ScriptingArrayPtr colorLoads, ScriptingArrayPtr colorStores,
                                              ScriptingEnum<ManagedEnum::RenderBufferLoadAction> depthLoad, ScriptingEnum<ManagedEnum::RenderBufferStoreAction> depthStore)
{
    std::vector<RenderBufferHandle> buffers;
    std::vector<uint8_t> loads;
    std::vector<uint8_t> stores;
    // The order matters: ReadBuffers fills the vector whose size the two action checks compare
    // against. The first failure ends the chain, so one call logs at most one of these messages.
    if (!ReadBuffers(colors, buffers) || !ReadActions(colorLoads, buffers.size(), loads, "LoadAction") ||
        !ReadActions(colorStores, buffers.size(), stores, "StoreAction"))
        return;
    SetTargets(buffers.data(), int(buffers.size()), *depth, mipLevel, face,
               TargetActions{loads.data(), stores.data(), uint8_t(depthLoad), uint8_t(depthStore)});
}

// The colour and depth getters share WriteActiveBuffer and differ in the flag alone.
void Graphics_CUSTOM_GetActiveColorBuffer(RenderBufferHandle* buffer)
{
    WriteActiveBuffer(buffer, true);
}

void Graphics_CUSTOM_GetActiveDepthBuffer(RenderBufferHandle* buffer)
{
    WriteActiveBuffer(buffer, false);
}

// The names must match the managed declarations letter for letter, since they are all that links a
// script method to its function.
void RegisterInternalCalls_OrvixEngineGraphicsRenderTargets()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Graphics::Internal_SetNullRT", &Graphics_CUSTOM_Internal_SetNullRT),
        BindInternalCall("OrvixEngine.Graphics::Internal_SetRTSimple", &Graphics_CUSTOM_Internal_SetRTSimple),
        BindInternalCall("OrvixEngine.Graphics::Internal_SetMRTSimple", &Graphics_CUSTOM_Internal_SetMRTSimple),
        BindInternalCall("OrvixEngine.Graphics::GetActiveColorBuffer", &Graphics_CUSTOM_GetActiveColorBuffer),
        BindInternalCall("OrvixEngine.Graphics::GetActiveDepthBuffer", &Graphics_CUSTOM_GetActiveDepthBuffer),
        BindInternalCall("OrvixEngine.Graphics::Internal_SetRTFullSetup", &Graphics_CUSTOM_Internal_SetRTFullSetup),
        BindInternalCall("OrvixEngine.Graphics::Internal_SetMRTFullSetup", &Graphics_CUSTOM_Internal_SetMRTFullSetup),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
