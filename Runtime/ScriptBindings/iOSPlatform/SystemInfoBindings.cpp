// Internal calls of OrvixEngine.SystemInfo: the platform's device facts and
// the graphics device's capabilities (all false or zero without a device).

#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
// A capability of the device; false, 0 or empty before a device exists.
bool CapsFlag(bool GpuCapabilities::*field)
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return caps != nullptr && caps->*field;
}

int CapsNumber(int GpuCapabilities::*field)
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return caps != nullptr ? caps->*field : 0;
}

ScriptingStringPtr CapsText(EngineString GpuCapabilities::*field)
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return ScriptingStringFromEngineString(caps != nullptr ? caps->*field : EngineString());
}

bool RenderTexturesEnabled()
{
    return CapsFlag(&GpuCapabilities::hasRenderToTexture);
}

ScriptingStringPtr SystemText(EngineString (PlatformShellServices::*read)())
{
    return ScriptingStringFromEngineString((GetPlatformShellServices().*read)());
}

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
    return GetProcessorCount();
}

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return GetPlatformShellServices().GetSystemMemorySizeMB();
}

int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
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
    return GetGfxDeviceServices().GetThreadingMode() == 1;
}

// Shadows need render textures and a depth texture or shadow map to render into.
bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    return RenderTexturesEnabled() &&
           (CapsFlag(&GpuCapabilities::hasNativeShadowMap) || CapsFlag(&GpuCapabilities::hasNativeDepthTexture));
}

bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexturesEnabled();
}

bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    return RenderTexturesEnabled() && CapsFlag(&GpuCapabilities::hasRenderToCubemap);
}

bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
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
    return RenderTexturesEnabled() ? CapsNumber(&GpuCapabilities::maxMRTs) : 0;
}

int SystemInfo_Get_Custom_PropSupportsStencil()
{
    return CapsFlag(&GpuCapabilities::hasStencil) ? 1 : 0;
}

bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    if (static_cast<unsigned>(format) >= static_cast<unsigned>(kRTFormatCodeCount))
    {
        RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
        return false;
    }
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return RenderTexturesEnabled() && caps != nullptr && caps->supportsRenderTextureFormat[format];
}

bool SystemInfo_CUSTOM_SupportsTextureFormat(int format)
{
    if (format < 1 || format > 59)
    {
        RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
        return false;
    }
    const GpuCapabilities* caps = GetGfxDeviceServices().GetCapabilities();
    return caps != nullptr && caps->supportsTextureFormat[format];
}

int SystemInfo_Get_Custom_PropNpotSupport()
{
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
    return GetPlatformInputServices().IsGyroAvailable();
}

bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    return GetPlatformShellServices().SupportsVibration();
}

// Handheld.
int SystemInfo_Get_Custom_PropDeviceType()
{
    return 1;
}

int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    return CapsNumber(&GpuCapabilities::maxTextureSize);
}

void RegisterInternalCalls_OrvixEngineSystemInfo()
{
#define SYSTEMINFO_ICALL(name, body) BindInternalCall("OrvixEngine.SystemInfo::" name, &body)
    static const InternalCallEntry kEntries[] = {
        SYSTEMINFO_ICALL("get_operatingSystem", SystemInfo_Get_Custom_PropOperatingSystem),
        SYSTEMINFO_ICALL("get_processorType", SystemInfo_Get_Custom_PropProcessorType),
        SYSTEMINFO_ICALL("get_processorCount", SystemInfo_Get_Custom_PropProcessorCount),
        SYSTEMINFO_ICALL("get_systemMemorySize", SystemInfo_Get_Custom_PropSystemMemorySize),
        SYSTEMINFO_ICALL("get_graphicsMemorySize", SystemInfo_Get_Custom_PropGraphicsMemorySize),
        SYSTEMINFO_ICALL("get_graphicsDeviceName", SystemInfo_Get_Custom_PropGraphicsDeviceName),
        SYSTEMINFO_ICALL("get_graphicsDeviceVendor", SystemInfo_Get_Custom_PropGraphicsDeviceVendor),
        SYSTEMINFO_ICALL("get_graphicsDeviceID", SystemInfo_Get_Custom_PropGraphicsDeviceID),
        SYSTEMINFO_ICALL("get_graphicsDeviceVendorID", SystemInfo_Get_Custom_PropGraphicsDeviceVendorID),
        SYSTEMINFO_ICALL("get_graphicsDeviceVersion", SystemInfo_Get_Custom_PropGraphicsDeviceVersion),
        SYSTEMINFO_ICALL("get_graphicsShaderLevel", SystemInfo_Get_Custom_PropGraphicsShaderLevel),
        SYSTEMINFO_ICALL("get_graphicsMultiThreaded", SystemInfo_Get_Custom_PropGraphicsMultiThreaded),
        SYSTEMINFO_ICALL("get_supportsShadows", SystemInfo_Get_Custom_PropSupportsShadows),
        SYSTEMINFO_ICALL("get_supportsRenderTextures", SystemInfo_Get_Custom_PropSupportsRenderTextures),
        SYSTEMINFO_ICALL("get_supportsRenderToCubemap", SystemInfo_Get_Custom_PropSupportsRenderToCubemap),
        SYSTEMINFO_ICALL("get_supportsImageEffects", SystemInfo_Get_Custom_PropSupportsImageEffects),
        SYSTEMINFO_ICALL("get_supports3DTextures", SystemInfo_Get_Custom_PropSupports3DTextures),
        SYSTEMINFO_ICALL("get_supportsComputeShaders", SystemInfo_Get_Custom_PropSupportsComputeShaders),
        SYSTEMINFO_ICALL("get_supportsInstancing", SystemInfo_Get_Custom_PropSupportsInstancing),
        SYSTEMINFO_ICALL("get_supportsSparseTextures", SystemInfo_Get_Custom_PropSupportsSparseTextures),
        SYSTEMINFO_ICALL("get_supportedRenderTargetCount", SystemInfo_Get_Custom_PropSupportedRenderTargetCount),
        SYSTEMINFO_ICALL("get_supportsStencil", SystemInfo_Get_Custom_PropSupportsStencil),
        SYSTEMINFO_ICALL("SupportsRenderTextureFormat", SystemInfo_CUSTOM_SupportsRenderTextureFormat),
        SYSTEMINFO_ICALL("SupportsTextureFormat", SystemInfo_CUSTOM_SupportsTextureFormat),
        SYSTEMINFO_ICALL("get_npotSupport", SystemInfo_Get_Custom_PropNpotSupport),
        SYSTEMINFO_ICALL("get_deviceUniqueIdentifier", SystemInfo_Get_Custom_PropDeviceUniqueIdentifier),
        SYSTEMINFO_ICALL("get_deviceName", SystemInfo_Get_Custom_PropDeviceName),
        SYSTEMINFO_ICALL("get_deviceModel", SystemInfo_Get_Custom_PropDeviceModel),
        SYSTEMINFO_ICALL("get_supportsAccelerometer", SystemAnswersTrue),
        SYSTEMINFO_ICALL("get_supportsGyroscope", SystemInfo_Get_Custom_PropSupportsGyroscope),
        SYSTEMINFO_ICALL("get_supportsLocationService", SystemAnswersTrue),
        SYSTEMINFO_ICALL("get_supportsVibration", SystemInfo_Get_Custom_PropSupportsVibration),
        SYSTEMINFO_ICALL("get_deviceType", SystemInfo_Get_Custom_PropDeviceType),
        SYSTEMINFO_ICALL("get_maxTextureSize", SystemInfo_Get_Custom_PropMaxTextureSize),
    };
#undef SYSTEMINFO_ICALL
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
