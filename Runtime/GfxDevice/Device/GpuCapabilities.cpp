/*
 * Keeps one capability record for the whole process, built on first request and handed out by
 * reference, so a value written through it is seen by later callers. Construction and
 * re-initialisation share one path: the constructor only calls Reset. Reset therefore has to
 * assign every field, and a field added to the struct needs a line there or it starts
 * indeterminate.
 */
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

#include <cstring>
#include <type_traits>

// Reset clears the OpenGL ES section as bytes.
static_assert(std::is_trivially_copyable<GpuCapabilitiesGLES>::value, "the OpenGL ES section is plain data");

GpuCapabilities::GpuCapabilities()
{
    Reset();
}

void GpuCapabilities::Reset()
{
    rendererString.clear();
    vendorString.clear();
    driverVersionString.clear();
    fixedFunctionVersionString.clear();
    driverDetailString.clear();
    vendorID = 0;
    deviceID = 0;
    shaderLevel = 0;
    requiredChannelMask = 0;
    videoMemoryMB = 0.0f;
    maxLights = 0;
    maxAnisoLevel = 0;
    maxTexImageUnits = 0;
    maxTexUnits = 0;
    maxTexCoords = 0;
    maxTextureSize = 0;
    maxCubeMapSize = 0;
    maxRenderTextureSize = 0;
    maxMRTs = 0;
    hasMixedBitDepthMRT = false;
    hasDeferredPasses = false;
    hasAnisoFilter = false;
    hasMipLevelBias = false;
    hasMipMaxLevel = false;
    hasMultiSample = false;
    hasMultiSampleAutoResolve = false;
    hasBlendSquare = false;
    hasSeparateAlphaBlend = false;
    hasBlendSub = false;
    hasBlendMinMax = false;
    // The one flag that starts true, so a device that cannot draw program-less passes has to clear
    // it explicitly.
    hasFixedFunction = true;
    hasS3TCCompression = false;
    hasRenderTextureMips = false;
    memset(supportsTextureFormat, 0, sizeof(supportsTextureFormat));
    memset(supportsRenderTextureFormat, 0, sizeof(supportsRenderTextureFormat));
    hasNativeQuads = false;
    gles20Switch = false;
    has3DTexture = false;
    npot = 0;
    npotRT = 0;
    hasSRGBExtensions = false;
    hasRenderToTexture = false;
    hasRenderToCubemap = false;
    hasStencil = false;
    hasShadowSamplers = false;
    hasPackedDepthStencil = false;
    hasNativeDepthTexture = false;
    hasDepthStencilTexture = false;
    hasNativeShadowMap = false;
    renderLoopSwitchA = false;
    discardUnneededContents = false;
    hasTwoSidedStencil = false;
    renderLoopSwitchB = false;
    hasGPUSkinning = false;
    has16BitFloatVertex = false;
    hasSignedByteVertex = false;
    meshSwitch = false;
    noShadowCascades = false;
    disableSoftShadows = false;
    immediateUsesDynamicVBO = false;
    hasComputeShaders = false;
    hasInstancing = false;
    hasSparseTextures = false;
    clearsAlwaysWithDevice = false;
    // Covers the whole section at once, so a new plain field in it needs no line here. The strings
    // above are cleared one by one because overwriting their bytes would break the objects.
    memset(&gles, 0, sizeof(gles));
}

// The record is allocated once and not deleted, so it stays usable while other static objects are
// destroyed at exit.
GpuCapabilities& GetGraphicsCaps()
{
    static GpuCapabilities* s_Caps = new GpuCapabilities();
    return *s_Caps;
}
