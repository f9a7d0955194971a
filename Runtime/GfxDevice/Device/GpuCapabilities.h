#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The process-wide record of what the graphics device can do, filled once
// when the device is created and read by the whole engine. A field no rule
// sets keeps its initial value (0 or empty).

enum
{
    kTextureFormatCodeCount = 64, // engine texture format codes 0-63
    kRTFormatCodeCount = 22
};

// The OpenGL ES section, read only by the OpenGL ES device.
struct GpuCapabilitiesGLES
{
    int maxAttributes;
    int maxVaryings;
    int maxSamples;
    int maxVertexTextureUnits;
    int maxUniformBlockSize;
    int maxVertexUniforms;      // in components
    int featureLevel;           // 200 or 300
    int majorVersion;           // third word of the version string, 0 when it is not "OpenGL ES x"
    uint32_t samplesQuery;      // GL enum
    uint32_t halfFloatType;
    uint32_t sRGBAlphaFormat;
    uint32_t sRGBFormat;
    uint32_t etc1Format;
    bool isPowerVR;
    bool isMali;
    bool isAdreno;
    bool isTegra;
    bool isIntel;
    bool dropTrivialAlphaTest;
    bool adrenoSwitch;
    bool powerVROrMaliSwitch;
    bool isGLES2PowerVROrMali;
    bool hasSRGB;
    bool hasNVsRGBFormats;
    bool hasPVRTCsRGB;
    bool hasBinaryShaders;
    bool hasUniformBuffers;
    bool useUniformBuffers;
    bool hasDebugMarker;
    bool hasDebugLabel;
    bool hasBlitFramebuffer;
    bool hasDiscardFramebuffer;
    bool hasDrawBuffers;
    bool gles30DrawSwitch;
    bool hasReadBuffer;
    bool hasDepth24;
    bool hasTexStorage;
    bool useSizedLuminanceAlpha;
    bool useSizedInternalFormats;
    bool hasMapbuffer;
    bool hasMapbufferRange;
    bool useHighpInFragment;
    bool buggyTextureCubeLod;
    bool hasHalfLinearFilter;
    bool hasAlphaTestQCOM;
    bool hasKHRDebug;
    bool hasNVDepthNonlinear;
    bool hasAppleMSAA;
    bool hasNVMSAA;
    bool hasMSAAToTexture;
    bool hasNVCoverageSample;
    bool targetSwitch;
};

struct GpuCapabilities
{
    EngineString rendererString;
    EngineString vendorString;
    EngineString driverVersionString;
    EngineString fixedFunctionVersionString;
    EngineString driverDetailString;
    int vendorID;
    int deviceID;
    int shaderLevel;
    int requiredChannelMask;
    float videoMemoryMB;
    int maxLights;
    int maxAnisoLevel;
    int maxTexImageUnits;
    int maxTexUnits;
    int maxTexCoords;
    int maxTextureSize;
    int maxCubeMapSize;
    int maxRenderTextureSize;
    int maxMRTs;
    bool hasMixedBitDepthMRT;
    bool hasDeferredPasses;      // shaders keep their "Deferred" passes; no device here sets it
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasMultiSample;
    bool hasMultiSampleAutoResolve;
    bool hasBlendSquare;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;
    bool hasBlendMinMax;
    bool hasFixedFunction; // program-less passes are drawn (emulated where the API lacks it)
    bool hasS3TCCompression;
    bool hasRenderTextureMips;
    bool supportsTextureFormat[kTextureFormatCodeCount];
    bool supportsRenderTextureFormat[kRTFormatCodeCount];
    bool hasNativeQuads;         // no device here sets it: quads go through an index buffer
    bool gles20Switch;
    bool has3DTexture;
    int npot;                    // 0 none, 1 restricted, 2 full
    int npotRT;
    bool hasSRGBExtensions;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasStencil;
    bool hasShadowSamplers;
    bool hasPackedDepthStencil;
    bool hasNativeDepthTexture;
    bool hasDepthStencilTexture;
    bool hasNativeShadowMap;
    bool renderLoopSwitchA;
    bool discardUnneededContents;
    bool hasTwoSidedStencil;
    bool renderLoopSwitchB;
    bool hasGPUSkinning;
    bool has16BitFloatVertex;
    bool hasSignedByteVertex;
    bool meshSwitch;
    bool noShadowCascades;
    bool disableSoftShadows;     // soft shadows draw hard; no device here sets it
    bool immediateUsesDynamicVBO;
    bool hasComputeShaders;
    bool hasInstancing;
    bool hasSparseTextures;
    bool clearsAlwaysWithDevice; // partial-viewport clears too go to the device clear
    GpuCapabilitiesGLES gles;

    GpuCapabilities();
    // Back to the initial values (a new device fills the record again).
    void Reset();
};

GpuCapabilities& GetGraphicsCaps();
