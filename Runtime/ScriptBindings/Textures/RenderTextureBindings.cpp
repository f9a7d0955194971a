// Internal calls of OrvixEngine.RenderTexture: script-made and temporary
// render textures, their description, surfaces and the active target.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Shaders/ScriptingPropertyNames.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"

namespace
{
// Depth bits as scripts give them, to a depth buffer format.
int DepthFormatFromBits(int bits)
{
    // Zero and negative bits mean no depth buffer, 1 to 16 give format 1 and anything above gives
    // format 2. So 24 and 32 ask for the same format, and 8 is raised to the 16-bit one.
    return bits <= 0 ? 0 : (bits <= 16 ? 1 : 2);
}

// Shared by the colour and depth getters. It resolves with Native and not NativeOrRaise, so a null
// or destroyed texture yields an empty handle and no exception.
void WriteBuffer(ScriptingRef<RenderTexture> self, RenderBufferHandle* buffer, bool color)
{
    // Both fields are cleared before the texture is looked up, so the early return leaves a
    // defined handle behind.
    buffer->renderTextureInstanceID = 0;
    buffer->surface = nullptr;
    RenderTexture* texture = self.Native();
    if (texture == nullptr)
        return;
    // The ID goes along with the surface pointer because the pointer alone says nothing about its
    // owner; Graphics.SetRenderTarget uses the ID to check that the render texture is still there.
    buffer->renderTextureInstanceID = texture->GetInstanceID();
    buffer->surface = color ? texture->GetColorBuffer() : texture->GetDepthBuffer();
}
}

// Gives an already existing script object its native counterpart. Nothing is returned: the link
// made by BindScriptingObject is the result.
void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingRef<RenderTexture> mono)
{
    RenderTexture* texture = NewObjectWithLabel<RenderTexture>(kMemBaseObject);
    // Leaving here means the script object was never bound, so later calls on it find no native
    // texture.
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return;
    texture->SetCreatedFromScript(true);
    // Default values are set before the object is bound and awakened, so neither step meets fields
    // that have not been initialised.
    texture->Reset();
    BindScriptingObject(mono, texture);
    // Comes last, when the instance ID, the defaults and the script object are all in place for it
    // to rely on.
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
}

// Takes a texture from the shared manager and not from NewObjectWithLabel, so the script hands it
// back through ReleaseTemporary.
ScriptingRef<RenderTexture> RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, ScriptingEnum<ManagedEnum::RenderTextureFormat> format, ScriptingEnum<ManagedEnum::RenderTextureReadWrite> readWrite,
                                                     int antiAliasing)
{
    TempRenderTextureManager* manager = GetTempRenderTextureManager();
    // Without a manager the script receives null and no exception.
    if (manager == nullptr)
        return nullptr;
    // Depth arrives as bits and is turned into a format here, so requests for 24 and 32 bits look
    // alike to the manager. The flag marks the request as coming from a script. Width, height and
    // antiAliasing are passed on as given.
    RenderTexture* texture = manager->Acquire(width, height, DepthFormatFromBits(depthBuffer), format,
                                              TempRenderTextureManager::kFlagScript, readWrite, antiAliasing);
    return ObjectToScriptingObject(texture);
}

// The texture goes back to the manager and is not destroyed here. A null reference is handed on to
// Release as null, and without a manager the call does nothing.
void RenderTexture_CUSTOM_ReleaseTemporary(ScriptingRef<RenderTexture> temp)
{
    if (TempRenderTextureManager* manager = GetTempRenderTextureManager())
        manager->Release(temp.Native());
}

// These macros define one function each: the second argument is its name, and the last is an
// expression in which native is the resolved texture and value is what the script assigned. Values
// are forwarded without a range check here. The function names turn up again in the registration
// table at the end, so both places have to change together.
ORVIX_BINDING_GET(RenderTexture, RenderTexture_CUSTOM_Internal_GetWidth, int, native->GetWidth())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_CUSTOM_Internal_SetWidth, int, native->SetWidth(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_CUSTOM_Internal_GetHeight, int, native->GetHeight())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_CUSTOM_Internal_SetHeight, int, native->SetHeight(value))
ORVIX_BINDING_SET(RenderTexture, RenderTexture_CUSTOM_Internal_SetSRGBReadWrite, bool, native->SetSRGBReadWrite(value))

int RenderTexture_Get_Custom_PropDepth(ScriptingRef<RenderTexture> self)
{
    // Indexed by depth format and the counterpart of DepthFormatFromBits, so the two must agree on
    // formats 0 to 2. A further format would need an entry here as well.
    static const int kBits[3] = {0, 16, 24};
    RenderTexture* native = self.NativeOrRaise();
    // Reports the bits of the format and not the number once assigned: a script that sets 32 reads
    // back 24, and one that sets 8 reads back 16. Without a texture the answer is 0.
    return native != nullptr ? kBits[native->GetDepthFormat()] : 0;
}

// Uses the same conversion as GetTemporary, so both routes give the same format for the same bits.
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropDepth, int,
                  native->SetDepthFormat(DepthFormatFromBits(value)))

bool RenderTexture_Get_Custom_PropIsPowerOfTwo(ScriptingRef<RenderTexture> self)
{
    RenderTexture* native = self.NativeOrRaise();
    // NativeOrRaise has dealt with the bad reference already; false is just a value to return
    // with.
    if (native == nullptr)
        return false;
    const int width = native->GetWidth();
    const int height = native->GetHeight();
    // Subtracting 1 flips the lowest set bit and those below it, so the AND is 0 when a single bit
    // was set: 256 & 255 is 0, while 640 & 639 is 512. The sides are tested separately, so 512 by
    // 256 counts as a power of two. A side of 0 would pass as well.
    return (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

// The assigned value has no name because it is ignored: the getter works the answer out from width
// and height, so there is nothing to store.
void RenderTexture_Set_Custom_PropIsPowerOfTwo(ScriptingRef<RenderTexture> self, bool)
{
    // Kept so that assigning on a null or destroyed texture is still noticed, as with the other
    // setters.
    self.NativeOrRaise();
}

// The cubemap and volume properties are two views of one dimension field. Setting isCubemap on a
// volume turns it into a cubemap, and setting either property to false makes the texture 2D, even
// if it was of the other kind: isVolume = false on a cubemap ends in 2D. Create and IsCreated use
// the getter macro because they take no argument and return a bool; Create is an action all the
// same, and its result tells the script whether it worked.
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropSRGB, bool, native->GetSRGBReadWrite())
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropFormat, ScriptingEnum<ManagedEnum::RenderTextureFormat>, native->GetColorFormat())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropFormat, ScriptingEnum<ManagedEnum::RenderTextureFormat>, native->SetColorFormat(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropUseMipMap, bool, native->GetMipMap())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropUseMipMap, bool, native->SetMipMap(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropGenerateMips, bool, native->GetGenerateMips())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropGenerateMips, bool, native->SetGenerateMips(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropIsCubemap, bool, native->GetDimension() == kTexDimCUBE)
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropIsCubemap, bool,
                  native->SetDimension(value ? kTexDimCUBE : kTexDim2D))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropIsVolume, bool, native->GetDimension() == kTexDim3D)
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropIsVolume, bool,
                  native->SetDimension(value ? kTexDim3D : kTexDim2D))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropVolumeDepth, int, native->GetVolumeDepth())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropVolumeDepth, int, native->SetVolumeDepth(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropAntiAliasing, int, native->GetAntiAliasing())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropAntiAliasing, int, native->SetAntiAliasing(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_Get_Custom_PropEnableRandomWrite, bool, native->GetEnableRandomWrite())
ORVIX_BINDING_SET(RenderTexture, RenderTexture_Set_Custom_PropEnableRandomWrite, bool,
                  native->SetEnableRandomWrite(value))
ORVIX_BINDING_GET(RenderTexture, RenderTexture_CUSTOM_INTERNAL_CALL_Create, bool, native->Create())
ORVIX_BINDING_GET(RenderTexture, RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated, bool, native->IsCreated())

void RenderTexture_CUSTOM_INTERNAL_CALL_Release(ScriptingRef<RenderTexture> self)
{
    // This form returns nothing, so it is written out by hand and not with the getter macro. The
    // native object itself stays bound to the script object.
    if (RenderTexture* native = NativeOrRaise<RenderTexture>(self))
        native->Release();
}

// Leaves the choice of what to discard to the native method without arguments; the overload below
// lets the script choose colour and depth separately.
void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(ScriptingRef<RenderTexture> self)
{
    if (RenderTexture* native = NativeOrRaise<RenderTexture>(self))
        native->DiscardContents();
}

// The two flags are independent, so a script can drop depth and keep colour, for example after a
// pass whose depth is no longer needed.
void RenderTexture_CUSTOM_DiscardContents(ScriptingRef<RenderTexture> self, bool discardColor, bool discardDepth)
{
    if (RenderTexture* native = self.NativeOrRaise())
        native->DiscardContents(discardColor, discardDepth);
}

// The texture publishes itself under the given name as a global property, so it is the receiver
// here and not an argument.
void RenderTexture_CUSTOM_SetGlobalShaderProperty(ScriptingRef<RenderTexture> self, ScriptingStringPtr propertyName)
{
    // The name is converted to a property ID after the texture has been resolved, so a call on a
    // missing texture does not get as far as reading the string.
    if (RenderTexture* native = self.NativeOrRaise())
        native->SetGlobalShaderProperty(ScriptingStringToPropertyID(propertyName));
}

// Passes the mark on to the native texture; nothing is restored by the call itself.
void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(ScriptingRef<RenderTexture> self)
{
    if (RenderTexture* native = NativeOrRaise<RenderTexture>(self))
        native->MarkRestoreExpected();
}

// A missing texture gives an empty handle here and not an exception, which sets the two buffer
// getters apart from most instance calls in this group.
void RenderTexture_CUSTOM_GetColorBuffer(ScriptingRef<RenderTexture> self, RenderBufferHandle* buffer)
{
    WriteBuffer(self, buffer, true);
}

void RenderTexture_CUSTOM_GetDepthBuffer(ScriptingRef<RenderTexture> self, RenderBufferHandle* buffer)
{
    WriteBuffer(self, buffer, false);
}

// The active target is one shared setting and not part of an instance, so there is no self. It is
// a null pointer that gets converted when no render texture is active.
ScriptingRef<RenderTexture> RenderTexture_Get_Custom_PropActive()
{
    return ObjectToScriptingObject(RenderTexture::GetActive());
}

// Null is a valid value and selects no render texture, which is why the reference is resolved
// without raising. A destroyed texture resolves the same way.
void RenderTexture_Set_Custom_PropActive(ScriptingRef<RenderTexture> texture)
{
    RenderTexture* native = texture.Native();
    RenderTexture::SetActive(native, 0, -1, 0);
    // Follows the switch and receives the same pointer, null included, so the sRGB write state is
    // set for the target that has just become active.
    RenderTexture::ApplySRGBWrite(native);
}

// A class-wide switch, read and written without an instance.
bool RenderTexture_Get_Custom_PropEnabled()
{
    return RenderTexture::IsEnabled();
}

void RenderTexture_Set_Custom_PropEnabled(bool enabled)
{
    RenderTexture::SetEnabled(enabled);
}

// Declared with the texture as an argument, so null is passed on to the native check and does not
// raise here.
bool RenderTexture_CUSTOM_SupportsStencil(ScriptingRef<RenderTexture> texture)
{
    return RenderTexture::SupportsStencil(texture.Native());
}

// Half a texel on devices that address texel corners; nothing is asked of
// the texture elsewhere.
void RenderTexture_CUSTOM_Internal_GetTexelOffset(ScriptingRef<RenderTexture> self, Vector2f* offset)
{
    // The opening and closing guard macros belong together around the whole body, including its
    // early return.
    ORVIX_ICALL_GUARD_BEGIN
    *offset = Vector2f(0.0f, 0.0f);
    // The device is asked about its addressing after its presence is confirmed; the order of the
    // two tests matters. Returning here leaves the offset at zero, which was written first.
    if (!IsGfxDevicePresent() || !GetGfxDevice().UsesHalfTexelOffset())
        return;
    // Half of each texel size, per axis: a texel size of 1/256 gives an offset of 0.001953125. If
    // the texture cannot be resolved the offset stays zero.
    if (RenderTexture* texture = NativeOrRaise<RenderTexture>(self))
        *offset = Vector2f(0.5f * texture->GetTexelSizeX(), 0.5f * texture->GetTexelSizeY());
    ORVIX_ICALL_GUARD_END
}

// Binds the functions above to their managed names. Properties appear as get_ and set_ pairs,
// which is how accessors are named in the assembly.
void RegisterInternalCalls_OrvixEngineRenderTexture()
{
    // The two DiscardContents overloads are told apart by the INTERNAL_CALL_ prefix in the name,
    // so each needs its own string. A binding macro only defines a function; without an entry here
    // a script cannot reach it.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.RenderTexture::Internal_CreateRenderTexture",
                         &RenderTexture_CUSTOM_Internal_CreateRenderTexture),
        BindInternalCall("OrvixEngine.RenderTexture::GetTemporary", &RenderTexture_CUSTOM_GetTemporary),
        BindInternalCall("OrvixEngine.RenderTexture::ReleaseTemporary", &RenderTexture_CUSTOM_ReleaseTemporary),
        BindInternalCall("OrvixEngine.RenderTexture::Internal_GetWidth", &RenderTexture_CUSTOM_Internal_GetWidth),
        BindInternalCall("OrvixEngine.RenderTexture::Internal_SetWidth", &RenderTexture_CUSTOM_Internal_SetWidth),
        BindInternalCall("OrvixEngine.RenderTexture::Internal_GetHeight", &RenderTexture_CUSTOM_Internal_GetHeight),
        BindInternalCall("OrvixEngine.RenderTexture::Internal_SetHeight", &RenderTexture_CUSTOM_Internal_SetHeight),
        BindInternalCall("OrvixEngine.RenderTexture::Internal_SetSRGBReadWrite",
                         &RenderTexture_CUSTOM_Internal_SetSRGBReadWrite),
        BindInternalCall("OrvixEngine.RenderTexture::get_depth", &RenderTexture_Get_Custom_PropDepth),
        BindInternalCall("OrvixEngine.RenderTexture::set_depth", &RenderTexture_Set_Custom_PropDepth),
        BindInternalCall("OrvixEngine.RenderTexture::get_isPowerOfTwo", &RenderTexture_Get_Custom_PropIsPowerOfTwo),
        BindInternalCall("OrvixEngine.RenderTexture::set_isPowerOfTwo", &RenderTexture_Set_Custom_PropIsPowerOfTwo),
        BindInternalCall("OrvixEngine.RenderTexture::get_sRGB", &RenderTexture_Get_Custom_PropSRGB),
        BindInternalCall("OrvixEngine.RenderTexture::get_format", &RenderTexture_Get_Custom_PropFormat),
        BindInternalCall("OrvixEngine.RenderTexture::set_format", &RenderTexture_Set_Custom_PropFormat),
        BindInternalCall("OrvixEngine.RenderTexture::get_useMipMap", &RenderTexture_Get_Custom_PropUseMipMap),
        BindInternalCall("OrvixEngine.RenderTexture::set_useMipMap", &RenderTexture_Set_Custom_PropUseMipMap),
        BindInternalCall("OrvixEngine.RenderTexture::get_generateMips", &RenderTexture_Get_Custom_PropGenerateMips),
        BindInternalCall("OrvixEngine.RenderTexture::set_generateMips", &RenderTexture_Set_Custom_PropGenerateMips),
        BindInternalCall("OrvixEngine.RenderTexture::get_isCubemap", &RenderTexture_Get_Custom_PropIsCubemap),
        BindInternalCall("OrvixEngine.RenderTexture::set_isCubemap", &RenderTexture_Set_Custom_PropIsCubemap),
        BindInternalCall("OrvixEngine.RenderTexture::get_isVolume", &RenderTexture_Get_Custom_PropIsVolume),
        BindInternalCall("OrvixEngine.RenderTexture::set_isVolume", &RenderTexture_Set_Custom_PropIsVolume),
        BindInternalCall("OrvixEngine.RenderTexture::get_volumeDepth", &RenderTexture_Get_Custom_PropVolumeDepth),
        BindInternalCall("OrvixEngine.RenderTexture::set_volumeDepth", &RenderTexture_Set_Custom_PropVolumeDepth),
        BindInternalCall("OrvixEngine.RenderTexture::get_antiAliasing", &RenderTexture_Get_Custom_PropAntiAliasing),
        BindInternalCall("OrvixEngine.RenderTexture::set_antiAliasing", &RenderTexture_Set_Custom_PropAntiAliasing),
        BindInternalCall("OrvixEngine.RenderTexture::get_enableRandomWrite",
                         &RenderTexture_Get_Custom_PropEnableRandomWrite),
        BindInternalCall("OrvixEngine.RenderTexture::set_enableRandomWrite",
                         &RenderTexture_Set_Custom_PropEnableRandomWrite),
        BindInternalCall("OrvixEngine.RenderTexture::INTERNAL_CALL_Create", &RenderTexture_CUSTOM_INTERNAL_CALL_Create),
        BindInternalCall("OrvixEngine.RenderTexture::INTERNAL_CALL_Release",
                         &RenderTexture_CUSTOM_INTERNAL_CALL_Release),
        BindInternalCall("OrvixEngine.RenderTexture::INTERNAL_CALL_IsCreated",
                         &RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated),
        BindInternalCall("OrvixEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
                         &RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents),
        BindInternalCall("OrvixEngine.RenderTexture::DiscardContents", &RenderTexture_CUSTOM_DiscardContents),
        BindInternalCall("OrvixEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
                         &RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected),
        BindInternalCall("OrvixEngine.RenderTexture::SetGlobalShaderProperty",
                         &RenderTexture_CUSTOM_SetGlobalShaderProperty),
        BindInternalCall("OrvixEngine.RenderTexture::GetColorBuffer", &RenderTexture_CUSTOM_GetColorBuffer),
        BindInternalCall("OrvixEngine.RenderTexture::GetDepthBuffer", &RenderTexture_CUSTOM_GetDepthBuffer),
        BindInternalCall("OrvixEngine.RenderTexture::get_active", &RenderTexture_Get_Custom_PropActive),
        BindInternalCall("OrvixEngine.RenderTexture::set_active", &RenderTexture_Set_Custom_PropActive),
        BindInternalCall("OrvixEngine.RenderTexture::get_enabled", &RenderTexture_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.RenderTexture::set_enabled", &RenderTexture_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.RenderTexture::SupportsStencil", &RenderTexture_CUSTOM_SupportsStencil),
        BindInternalCall("OrvixEngine.RenderTexture::Internal_GetTexelOffset",
                         &RenderTexture_CUSTOM_Internal_GetTexelOffset),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
