/*
 * Fills the capability record with constants for Metal; only the renderer name is read from the
 * device. Flags go through two pointer tables, and the format tables come last.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

void InitMetalCaps(GpuCapabilities& caps, const MTLDevice& device)
{
    PrintConsoleLog("Initializing Metal device caps\n");
    caps.rendererString = device.name().c_str();
    caps.vendorString = "Apple";
    caps.driverDetailString = "Metal";
    caps.driverVersionString = "Metal";
    caps.fixedFunctionVersionString = "Metal";
    caps.vendorID = 0;
    caps.deviceID = 0;
    caps.shaderLevel = 30;
    caps.requiredChannelMask = 0;
    caps.videoMemoryMB = 128.0f;
    caps.maxLights = 8;
    caps.maxAnisoLevel = caps.maxTexImageUnits = caps.maxTexUnits = caps.maxTexCoords = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    caps.npot = caps.npotRT = 2;
    // Each flag's address is listed once, here or in the disabled table, and a loop sets the whole
    // table. A flag in neither table keeps the value it had.
    bool* const enabled[] = {&caps.hasAnisoFilter, &caps.hasMipLevelBias, &caps.hasMipMaxLevel, &caps.hasMultiSample,
                             &caps.hasBlendSquare, &caps.hasSeparateAlphaBlend, &caps.hasBlendSub, &caps.hasBlendMinMax,
                             &caps.hasRenderTextureMips, &caps.has3DTexture, &caps.hasSRGBExtensions,
                             &caps.hasRenderToTexture, &caps.hasRenderToCubemap, &caps.hasStencil,
                             &caps.hasPackedDepthStencil, &caps.hasNativeDepthTexture, &caps.hasDepthStencilTexture,
                             &caps.hasNativeShadowMap, &caps.discardUnneededContents, &caps.hasTwoSidedStencil,
                             &caps.has16BitFloatVertex, &caps.immediateUsesDynamicVBO};
    for (bool* flag : enabled)
        *flag = true;
    bool* const disabled[] = {&caps.renderLoopSwitchA, &caps.renderLoopSwitchB, &caps.hasGPUSkinning, &caps.meshSwitch,
                              &caps.noShadowCascades};
    for (bool* flag : disabled)
        *flag = false;
    // Of formats 14 to 47 this turns on 14-20, 30-33 and 41-47. The others, 21-29 and 34-40, are
    // not cleared but keep what the record held.
    for (int format = 14; format <= 47; ++format)
    {
        if (format <= 20 || (format >= 30 && format <= 33) || format >= 41)
            caps.supportsTextureFormat[format] = true;
    }
    caps.supportsTextureFormat[9] = false;
    // Here every entry is written, so earlier values do not survive: 0-6, 8 and 11-19 become true,
    // while 7, 9, 10 and codes from 20 up become false.
    for (int format = 0; format < kRTFormatCodeCount; ++format)
        caps.supportsRenderTextureFormat[format] = format <= 6 || format == 8 || (format >= 11 && format <= 19);
}
