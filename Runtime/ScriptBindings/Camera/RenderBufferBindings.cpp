// Internal calls of OrvixEngine.RenderBufferHelper: the load and store
// actions of the surface a script's render buffer names.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"

// On a 64-bit target the 4-byte int is followed by 4 bytes of padding and an 8-byte pointer, 16 in
// total. The bindings read the script's struct in place through a reference, so a size mismatch
// has to stop the build.
static_assert(sizeof(RenderBufferHandle) == 16, "OrvixEngine.RenderBuffer: an int, then a pointer-sized handle");

// The surface address comes from script, so it is only compared here and never dereferenced. An
// instance ID of 0 selects the screen's rules and any other value the render texture's; the two
// differ on a null surface, which only the screen accepts.
bool IsKnownRenderBuffer(const RenderBufferHandle& buffer)
{
    if (buffer.renderTextureInstanceID == 0)
    {
        if (buffer.surface == nullptr)
            return true;
        // The presence test short-circuits, so the device is not asked for its back buffer before
        // it exists. Until then a non-null surface with ID 0 is unknown.
        return IsGfxDevicePresent() && (buffer.surface == GetGfxDevice().GetBackBufferColorSurface() ||
                                        buffer.surface == GetGfxDevice().GetBackBufferDepthSurface());
    }
    // The ID is looked up again on each call instead of trusting an earlier pointer, and the
    // object is dereferenced only once the type check has passed.
    Object* texture = Object::IDToPointer(buffer.renderTextureInstanceID);
    if (!IsRenderTextureObject(texture))
        return false;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (!GetTextureServices().GetRenderTextureSurfaces(*texture, color, depth))
        return false;
    // The explicit null test matters when the texture lacks one of its surfaces: a null handle
    // would otherwise match a null colour or depth entry.
    return buffer.surface != nullptr && (buffer.surface == color || buffer.surface == depth);
}

namespace
{
// The surface whose actions a helper call reads or writes; null (nothing to
// touch) for the screen's default buffer and for unknown surfaces.
RenderSurfaceBase* RenderBufferActionSurface(const RenderBufferHandle& buffer)
{
    // One null result covers both the screen's default buffer and a rejected handle, so the four
    // helpers below need a single test and stay silent in either case.
    return IsKnownRenderBuffer(buffer) ? buffer.surface : nullptr;
}
}

// Answers 0 when there is no surface to read, which a script cannot tell apart from a stored
// action of 0.
int RenderBufferHelper_CUSTOM_GetLoadAction(const RenderBufferHandle& buffer)
{
    RenderSurfaceBase* surface = RenderBufferActionSurface(buffer);
    return surface != nullptr ? surface->loadAction : 0;
}

// Writes straight into the surface, so every handle naming the same surface sees the new action.
// The cast keeps the low 8 bits: 257 would be stored as 1.
void RenderBufferHelper_CUSTOM_SetLoadAction(const RenderBufferHandle& buffer, int action)
{
    if (RenderSurfaceBase* surface = RenderBufferActionSurface(buffer))
        surface->loadAction = static_cast<uint8_t>(action);
}

// Follows the same path as GetLoadAction, with the same 0 for a missing surface.
int RenderBufferHelper_CUSTOM_GetStoreAction(const RenderBufferHandle& buffer)
{
    RenderSurfaceBase* surface = RenderBufferActionSurface(buffer);
    return surface != nullptr ? surface->storeAction : 0;
}

// Independent of the load action; setting one leaves the other as it was. Here too only the low
// byte of the argument is kept.
void RenderBufferHelper_CUSTOM_SetStoreAction(const RenderBufferHandle& buffer, int action)
{
    if (RenderSurfaceBase* surface = RenderBufferActionSurface(buffer))
        surface->storeAction = static_cast<uint8_t>(action);
}

void RegisterInternalCalls_OrvixEngineRenderBuffer()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.RenderBufferHelper::GetLoadAction", &RenderBufferHelper_CUSTOM_GetLoadAction),
        BindInternalCall("OrvixEngine.RenderBufferHelper::SetLoadAction", &RenderBufferHelper_CUSTOM_SetLoadAction),
        BindInternalCall("OrvixEngine.RenderBufferHelper::GetStoreAction", &RenderBufferHelper_CUSTOM_GetStoreAction),
        BindInternalCall("OrvixEngine.RenderBufferHelper::SetStoreAction", &RenderBufferHelper_CUSTOM_SetStoreAction),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
