// Internal calls of OrvixEngine.WebCamTexture: creation, the requested
// settings, capture control and the pixel reads of the current frame.

#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Textures/Video/WebCamTexture.h"

namespace
{
// The managed WebCamDevice: a string reference, then the flags (16 bytes here).
struct ManagedWebCamDevice
{
    ScriptingObjectPtr name;
    int32_t flags;
};
static_assert(sizeof(ManagedWebCamDevice) == 16, "the managed WebCamDevice with 8-byte references");

ScriptingArrayPtr NewColorArray(ScriptingClassPtr CommonScriptingClasses::*member, size_t elementSize, size_t count)
{
    return ScriptingArrayNew(GetMonoManager().GetCommonClasses().*member, elementSize, count);
}
}

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(ScriptingRef<WebCamTexture> self, ScriptingStringPtr device,
                                                       int requestedWidth, int requestedHeight, int requestedFPS)
{
    WebCamTexture* texture = NewObjectWithLabel<WebCamTexture>(kMemWebCam);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return;
    texture->Reset();
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    BindScriptingObject(self, texture);
    texture->SetRequestedFPS(static_cast<float>(requestedFPS));
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    const EngineString name = ICallStringToCpp(device);
    texture->SetDeviceName(name.empty() ? texture->GetDefaultDeviceName() : name);
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(ScriptingRef<WebCamTexture> self)
{
    if (WebCamTexture* texture = NativeOrRaise<WebCamTexture>(self))
        static_cast<void>(texture->Play());
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Pause(ScriptingRef<WebCamTexture> self)
{
    if (WebCamTexture* texture = NativeOrRaise<WebCamTexture>(self))
        texture->Pause();
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptingRef<WebCamTexture> self)
{
    if (WebCamTexture* texture = NativeOrRaise<WebCamTexture>(self))
        texture->Stop();
}

ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropIsPlaying, bool, native->IsPlaying())
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropDeviceName, ScriptingStringPtr,
                  ScriptingStringFromEngineString(native->GetDefaultDeviceName()))
ORVIX_BINDING_SET(WebCamTexture, WebCamTexture_Set_Custom_PropDeviceName, ScriptingStringPtr,
                  native->SetDeviceName(ICallStringToCpp(value)))
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropRequestedFPS, float, native->GetRequestedFPS())
ORVIX_BINDING_SET(WebCamTexture, WebCamTexture_Set_Custom_PropRequestedFPS, float, native->SetRequestedFPS(value))
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropRequestedWidth, int, native->GetRequestedWidth())
ORVIX_BINDING_SET(WebCamTexture, WebCamTexture_Set_Custom_PropRequestedWidth, int, native->SetRequestedWidth(value))
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropRequestedHeight, int, native->GetRequestedHeight())
ORVIX_BINDING_SET(WebCamTexture, WebCamTexture_Set_Custom_PropRequestedHeight, int, native->SetRequestedHeight(value))
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropIsReadable, bool, true)
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropVideoRotationAngle, int, native->GetVideoRotationAngle())
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropVideoVerticallyMirrored, bool,
                  native->IsVideoVerticallyMirrored())
ORVIX_BINDING_GET(WebCamTexture, WebCamTexture_Get_Custom_PropDidUpdateThisFrame, bool, native->DidUpdateThisFrame())

void WebCamTexture_CUSTOM_MarkNonReadable(ScriptingRef<WebCamTexture> self)
{
    self.NativeOrRaise();
}

ScriptingArrayPtr WebCamTexture_Get_Custom_PropDevices()
{
    std::vector<WebCamDeviceInfo> devices;
    EnumerateWebCamDevices(devices);
    ScriptingArrayPtr array = NewColorArray(&CommonScriptingClasses::webCamDevice, sizeof(ManagedWebCamDevice),
                                            devices.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < devices.size(); ++i)
    {
        ManagedWebCamDevice* record =
            static_cast<ManagedWebCamDevice*>(GetScriptingArrayElementPtr(array, i, sizeof(ManagedWebCamDevice)));
        ScriptingStoreReference(&record->name,
                                reinterpret_cast<ScriptingObjectPtr>(ScriptingStringFromEngineString(devices[i].name)));
        record->flags = devices[i].frontFacing ? 1 : 0;
    }
    return array;
}

ColorRGBAf WebCamTexture_CUSTOM_GetPixel(ScriptingRef<WebCamTexture> self, int x, int y)
{
    WebCamTexture* texture = self.NativeOrRaise();
    return texture != nullptr ? texture->GetPixel(x, y) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

// The block's size is counted in 64 bits; negative sizes and blocks too
// large for one managed array are refused.
ScriptingArrayOf<ColorRGBAf> WebCamTexture_CUSTOM_GetPixels(ScriptingRef<WebCamTexture> self, int x, int y, int blockWidth, int blockHeight)
{
    WebCamTexture* texture = self.NativeOrRaise();
    if (texture == nullptr)
        return nullptr;
    const int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
    if (blockWidth < 0 || blockHeight < 0 || count > INT32_MAX)
    {
        RaiseArgumentException("The block %d x %d is not a size of pixels", blockWidth, blockHeight);
        return nullptr;
    }
    ScriptingArrayPtr array = NewColorArray(&CommonScriptingClasses::color, sizeof(ColorRGBAf), size_t(count));
    if (array == nullptr || count == 0)
        return array;
    texture->GetPixels(x, y, blockWidth, blockHeight,
                       static_cast<ColorRGBAf*>(GetScriptingArrayElementPtr(array, 0, sizeof(ColorRGBAf))));
    return array;
}

ScriptingArrayOf<ColorRGBA32> WebCamTexture_CUSTOM_GetPixels32(ScriptingRef<WebCamTexture> self, ScriptingArrayOf<ColorRGBA32> colors)
{
    WebCamTexture* texture = self.NativeOrRaise();
    if (texture == nullptr)
        return nullptr;
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    const size_t count = size_t(width) * size_t(height);
    if (colors != nullptr && GetScriptingArrayLength(colors) != count)
    {
        const EngineString message = Format("Input color array length needs to match width * height, but %d != %d * %d",
                                            int(GetScriptingArrayLength(colors)), width, height);
        ReportMessageAtFileLine(message.c_str(), kLogModeError, __FILE__, __LINE__, texture->GetInstanceID());
        return nullptr;
    }
    if (colors == nullptr)
        colors = NewColorArray(&CommonScriptingClasses::color32, sizeof(ColorRGBA32), count);
    if (colors != nullptr && count != 0)
        texture->GetPixels32(static_cast<ColorRGBA32*>(GetScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBA32))),
                             GetScriptingArrayLength(colors));
    return colors;
}

void RegisterInternalCalls_OrvixEngineWebCamTexture()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.WebCamTexture::Internal_CreateWebCamTexture",
                         &WebCamTexture_CUSTOM_Internal_CreateWebCamTexture),
        BindInternalCall("OrvixEngine.WebCamTexture::INTERNAL_CALL_Play", &WebCamTexture_CUSTOM_INTERNAL_CALL_Play),
        BindInternalCall("OrvixEngine.WebCamTexture::INTERNAL_CALL_Pause", &WebCamTexture_CUSTOM_INTERNAL_CALL_Pause),
        BindInternalCall("OrvixEngine.WebCamTexture::INTERNAL_CALL_Stop", &WebCamTexture_CUSTOM_INTERNAL_CALL_Stop),
        BindInternalCall("OrvixEngine.WebCamTexture::get_isPlaying", &WebCamTexture_Get_Custom_PropIsPlaying),
        ORVIX_BIND_PROPERTY("OrvixEngine.WebCamTexture", "deviceName", WebCamTexture_Get_Custom_PropDeviceName,
                            WebCamTexture_Set_Custom_PropDeviceName),
        ORVIX_BIND_PROPERTY("OrvixEngine.WebCamTexture", "requestedFPS", WebCamTexture_Get_Custom_PropRequestedFPS,
                            WebCamTexture_Set_Custom_PropRequestedFPS),
        ORVIX_BIND_PROPERTY("OrvixEngine.WebCamTexture", "requestedWidth", WebCamTexture_Get_Custom_PropRequestedWidth,
                            WebCamTexture_Set_Custom_PropRequestedWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.WebCamTexture", "requestedHeight", WebCamTexture_Get_Custom_PropRequestedHeight,
                            WebCamTexture_Set_Custom_PropRequestedHeight),
        BindInternalCall("OrvixEngine.WebCamTexture::get_isReadable", &WebCamTexture_Get_Custom_PropIsReadable),
        BindInternalCall("OrvixEngine.WebCamTexture::MarkNonReadable", &WebCamTexture_CUSTOM_MarkNonReadable),
        BindInternalCall("OrvixEngine.WebCamTexture::get_devices", &WebCamTexture_Get_Custom_PropDevices),
        BindInternalCall("OrvixEngine.WebCamTexture::GetPixel", &WebCamTexture_CUSTOM_GetPixel),
        BindInternalCall("OrvixEngine.WebCamTexture::GetPixels", &WebCamTexture_CUSTOM_GetPixels),
        BindInternalCall("OrvixEngine.WebCamTexture::GetPixels32", &WebCamTexture_CUSTOM_GetPixels32),
        BindInternalCall("OrvixEngine.WebCamTexture::get_videoRotationAngle", &WebCamTexture_Get_Custom_PropVideoRotationAngle),
        BindInternalCall("OrvixEngine.WebCamTexture::get_videoVerticallyMirrored",
                         &WebCamTexture_Get_Custom_PropVideoVerticallyMirrored),
        BindInternalCall("OrvixEngine.WebCamTexture::get_didUpdateThisFrame", &WebCamTexture_Get_Custom_PropDidUpdateThisFrame),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
