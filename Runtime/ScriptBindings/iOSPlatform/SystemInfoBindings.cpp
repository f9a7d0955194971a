// Internal calls of OrvixEngine.SystemInfo: the platform's device facts and
// the graphics device's capabilities (all false or zero without a device).

#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
// A capability of the device; false, 0 or empty before a device exists.
bool CapsFlag(bool GpuCapabilities::*field)
{
    // The capabilities are fetched on every call and not kept, so an answer can change from false
    // to true once a device exists.
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return caps != nullptr && caps->*field;
}

// The same for int fields. A script cannot tell a missing device from a capability that really is
// 0.
int CapsNumber(int GpuCapabilities::*field)
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return caps != nullptr ? caps->*field : 0;
}

// The same for text, with an empty string instead of null, so scripts can use the result without a
// null test.
ScriptingStringPtr CapsText(EngineString GpuCapabilities::*field)
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return ScriptingStringFromEngineString(caps != nullptr ? caps->*field : EngineString());
}

// The common condition for shadows, cubemap rendering, image effects, the render target count and
// render texture formats. A device without render-to-texture therefore answers no to all of them,
// whatever its other fields say.
bool RenderTexturesEnabled()
{
    return CapsFlag(&GpuCapabilities::hasRenderToTexture);
}

// Runs one getter of the shell services through a member pointer and converts its text for the
// script. A getter fits only if it takes no arguments, is not const and returns an EngineString by
// value.
ScriptingStringPtr SystemText(EngineString (PlatformShellServices::*read)())
{
    return ScriptingStringFromEngineString((GetPlatformShellServices().*read)());
}

// A fixed yes for properties that need no query on this platform. The table at the end binds it to
// both the accelerometer and the location service.
bool SystemAnswersTrue()
{
    return true;
}
}

ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    return SystemText(&PlatformShellServices::GetOperatingSystem);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    return SystemText(&PlatformShellServices::GetProcessorType);
}

int SystemInfo_Get_Custom_PropProcessorCount()
{
    // The count comes from a free function, not from the shell services like the other processor
    // and system facts.
    return GetProcessorCount();
}

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    // The size is in megabytes, like the graphics memory size below.
    return GetPlatformShellServices().GetSystemMemorySizeMB();
}

int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    // The size in megabytes is converted to int here, which is why the value does not go through
    // CapsNumber. Without a device it is 0.
    return caps != nullptr ? static_cast<int>(caps->videoMemoryMB) : 0;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return CapsText(&GpuCapabilities::rendererString);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return CapsText(&GpuCapabilities::vendorString);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    // This text is the driver's version string as the device reports it; nothing is parsed or
    // added.
    return CapsText(&GpuCapabilities::driverVersionString);
}

int SystemInfo_Get_Custom_PropGraphicsDeviceID()
{
    return CapsNumber(&GpuCapabilities::deviceID);
}

int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID()
{
    return CapsNumber(&GpuCapabilities::vendorID);
}

int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return CapsNumber(&GpuCapabilities::shaderLevel);
}

bool SystemInfo_Get_Custom_PropGraphicsMultiThreaded()
{
    // Only mode 1 counts as multithreaded; any other value reads as false.
    return GetGfxDeviceServices().GetThreadingMode() == 1;
}

// Shadows need a build that keeps them (as the renderer asks), render
// textures and a depth texture or shadow map to render into.
bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    // Missing build settings do not rule shadows out. Only settings that are present and say the
    // build has none end the check here, before the device is asked.
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && !build->hasShadows)
        return false;
    // One of the two depth sources is enough: a device with render textures and a depth texture
    // but no native shadow map still answers true.
    return RenderTexturesEnabled() &&
           (CapsFlag(&GpuCapabilities::hasNativeShadowMap) || CapsFlag(&GpuCapabilities::hasNativeDepthTexture));
}

bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexturesEnabled();
}

bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    // Both flags are required, so a cubemap flag alone is not enough.
    return RenderTexturesEnabled() && CapsFlag(&GpuCapabilities::hasRenderToCubemap);
}

bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    // An effect has to read its source image, so at least one texture unit is required besides
    // render textures. Without a device both tests fail.
    return RenderTexturesEnabled() && CapsNumber(&GpuCapabilities::maxTexUnits) > 0;
}

bool SystemInfo_Get_Custom_PropSupports3DTextures()
{
    return CapsFlag(&GpuCapabilities::has3DTexture);
}

bool SystemInfo_Get_Custom_PropSupportsComputeShaders()
{
    return CapsFlag(&GpuCapabilities::hasComputeShaders);
}

bool SystemInfo_Get_Custom_PropSupportsInstancing()
{
    return CapsFlag(&GpuCapabilities::hasInstancing);
}

bool SystemInfo_Get_Custom_PropSupportsSparseTextures()
{
    return CapsFlag(&GpuCapabilities::hasSparseTextures);
}

int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    // Without render textures the count is 0, even if the device's own limit says more.
    return RenderTexturesEnabled() ? CapsNumber(&GpuCapabilities::maxMRTs) : 0;
}

int SystemInfo_Get_Custom_PropSupportsStencil()
{
    // The managed property is a number, not a bool, so the flag is turned into 1 or 0.
    return CapsFlag(&GpuCapabilities::hasStencil) ? 1 : 0;
}

bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(ScriptingEnum<ManagedEnum::RenderTextureFormat> format)
{
    // The cast to unsigned checks both ends in one comparison: -1 becomes 4294967295, far above
    // the count. What passes lies between 0 and the count less one, which keeps the array index
    // below in range.
    if (static_cast<unsigned>(format) >= static_cast<unsigned>(kRTFormatCodeCount))
    {
        // The format is checked before the device is looked at, so a bad value raises the
        // exception even when no device exists.
        RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
        return false;
    }
    // The null test is still needed because this pointer is fetched separately from the one behind
    // RenderTexturesEnabled, and it is used directly for the array.
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return RenderTexturesEnabled() && caps != nullptr && caps->supportsRenderTextureFormat[format];
}

bool SystemInfo_CUSTOM_SupportsTextureFormat(ScriptingEnum<ManagedEnum::TextureFormat> format)
{
    // Valid values run from 1 to 59 inclusive, so 0 and 60 both raise the exception. The limits
    // are literals: a new highest format means raising the 59, and the capability array must have
    // a slot for it.
    if (format < 1 || format > 59)
    {
        RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
        return false;
    }
    // The format's own value is the index, without subtracting 1, so slot 0 of the array is not
    // read here.
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return caps != nullptr && caps->supportsTextureFormat[format];
}

ScriptingEnum<ManagedEnum::NPOTSupport> SystemInfo_Get_Custom_PropNpotSupport()
{
    // The device's number becomes the script enum unchanged, so its values must agree with the
    // managed NPOTSupport. Without a device the result is 0.
    return CapsNumber(&GpuCapabilities::npot);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return SystemText(&PlatformShellServices::GetDeviceUniqueIdentifier);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName()
{
    return SystemText(&PlatformShellServices::GetDeviceName);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel()
{
    return SystemText(&PlatformShellServices::GetDeviceModel);
}

bool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    // The gyroscope is asked of the input services, unlike the accelerometer, which is answered
    // with a fixed yes.
    return GetPlatformInputServices().IsGyroAvailable();
}

bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    // Asked of the shell services, so the answer can differ from device to device.
    return GetPlatformShellServices().SupportsVibration();
}

// Handheld.
ScriptingEnum<ManagedEnum::DeviceType> SystemInfo_Get_Custom_PropDeviceType()
{
    return 1;
}

int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    // 0 means no device exists yet, so a script that divides by this size or clamps to it should
    // expect that value.
    return CapsNumber(&GpuCapabilities::maxTextureSize);
}

void RegisterInternalCalls_OrvixEngineSystemInfo()
{
    // Managed properties are bound under their getter names with the get_ prefix, while the two
    // format queries are plain methods and go without it. Every function here only reads, so there
    // are no set_ entries.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.SystemInfo::get_operatingSystem", &SystemInfo_Get_Custom_PropOperatingSystem),
        BindInternalCall("OrvixEngine.SystemInfo::get_processorType", &SystemInfo_Get_Custom_PropProcessorType),
        BindInternalCall("OrvixEngine.SystemInfo::get_processorCount", &SystemInfo_Get_Custom_PropProcessorCount),
        BindInternalCall("OrvixEngine.SystemInfo::get_systemMemorySize", &SystemInfo_Get_Custom_PropSystemMemorySize),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsMemorySize",
                         &SystemInfo_Get_Custom_PropGraphicsMemorySize),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsDeviceName",
                         &SystemInfo_Get_Custom_PropGraphicsDeviceName),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsDeviceVendor",
                         &SystemInfo_Get_Custom_PropGraphicsDeviceVendor),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsDeviceID", &SystemInfo_Get_Custom_PropGraphicsDeviceID),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsDeviceVendorID",
                         &SystemInfo_Get_Custom_PropGraphicsDeviceVendorID),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsDeviceVersion",
                         &SystemInfo_Get_Custom_PropGraphicsDeviceVersion),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsShaderLevel",
                         &SystemInfo_Get_Custom_PropGraphicsShaderLevel),
        BindInternalCall("OrvixEngine.SystemInfo::get_graphicsMultiThreaded",
                         &SystemInfo_Get_Custom_PropGraphicsMultiThreaded),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsShadows", &SystemInfo_Get_Custom_PropSupportsShadows),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsRenderTextures",
                         &SystemInfo_Get_Custom_PropSupportsRenderTextures),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsRenderToCubemap",
                         &SystemInfo_Get_Custom_PropSupportsRenderToCubemap),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsImageEffects",
                         &SystemInfo_Get_Custom_PropSupportsImageEffects),
        BindInternalCall("OrvixEngine.SystemInfo::get_supports3DTextures",
                         &SystemInfo_Get_Custom_PropSupports3DTextures),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsComputeShaders",
                         &SystemInfo_Get_Custom_PropSupportsComputeShaders),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsInstancing",
                         &SystemInfo_Get_Custom_PropSupportsInstancing),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsSparseTextures",
                         &SystemInfo_Get_Custom_PropSupportsSparseTextures),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportedRenderTargetCount",
                         &SystemInfo_Get_Custom_PropSupportedRenderTargetCount),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsStencil", &SystemInfo_Get_Custom_PropSupportsStencil),
        BindInternalCall("OrvixEngine.SystemInfo::SupportsRenderTextureFormat",
                         &SystemInfo_CUSTOM_SupportsRenderTextureFormat),
        BindInternalCall("OrvixEngine.SystemInfo::SupportsTextureFormat", &SystemInfo_CUSTOM_SupportsTextureFormat),
        BindInternalCall("OrvixEngine.SystemInfo::get_npotSupport", &SystemInfo_Get_Custom_PropNpotSupport),
        BindInternalCall("OrvixEngine.SystemInfo::get_deviceUniqueIdentifier",
                         &SystemInfo_Get_Custom_PropDeviceUniqueIdentifier),
        BindInternalCall("OrvixEngine.SystemInfo::get_deviceName", &SystemInfo_Get_Custom_PropDeviceName),
        BindInternalCall("OrvixEngine.SystemInfo::get_deviceModel", &SystemInfo_Get_Custom_PropDeviceModel),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsAccelerometer", &SystemAnswersTrue),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsGyroscope", &SystemInfo_Get_Custom_PropSupportsGyroscope),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsLocationService", &SystemAnswersTrue),
        BindInternalCall("OrvixEngine.SystemInfo::get_supportsVibration", &SystemInfo_Get_Custom_PropSupportsVibration),
        BindInternalCall("OrvixEngine.SystemInfo::get_deviceType", &SystemInfo_Get_Custom_PropDeviceType),
        BindInternalCall("OrvixEngine.SystemInfo::get_maxTextureSize", &SystemInfo_Get_Custom_PropMaxTextureSize),
    };
    // The number of entries is worked out from the table, so adding a line above is enough to
    // register it.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
