#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// The engine's built-in shader parameters: values every device holds and
// programs bind by name. The numbering is fixed; several device operations
// write the block directly.

enum
{
    kBuiltinVectorCount = 180,
    kBuiltinMatrixCount = 16,
    kBuiltinTextureCount = 24,
    kPerDrawMatrixCount = 7,
    kBuiltinLightCount = 8
};

// Vector indices the device code writes.
enum BuiltinVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Main = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecOrthoParams = 39,
    kShaderVecLightPositionRange = 40,
    kShaderVecLightShadowData = 47,
    kShaderVecLODFade = 58,
    kShaderVecLightmapST = 59,
    kShaderVecDynamicLightmapST = 60,
    kShaderVecSHAr = 61,
    kShaderVecSHAg = 62,
    kShaderVecSHAb = 63,
    kShaderVecSHBr = 64,
    kShaderVecSHBg = 65,
    kShaderVecSHBb = 66,
    kShaderVecSHC = 67,
    kShaderVec4LightPosX0 = 73,
    kShaderVec4LightPosY0 = 74,
    kShaderVec4LightPosZ0 = 75,
    kShaderVec4LightAtten0 = 76,
    kShaderVecDynamicLightmapHDR = 139,
    kShaderVecSpecCube0HDR = 147,
    kShaderVecSpecCube0BoxMax = 148,
    kShaderVecSpecCube0BoxMin = 149,
    kShaderVecSpecCube0ProbePosition = 150,
    kShaderVecSpecCube1HDR = 151,
    kShaderVecSpecCube1BoxMax = 152,
    kShaderVecSpecCube1BoxMin = 153,
    kShaderVecSpecCube1ProbePosition = 154,
    kShaderVecFFColor = 155,
    kShaderVecFFTextureEnvColor0 = 156,
    kShaderVecFFTextureST0 = 160,
    kShaderVecFFMatEmission = 164,
    kShaderVecFFMatAmbient = 165,
    kShaderVecFFMatDiffuse = 166,
    kShaderVecFFMatSpecular = 167,
    kShaderVecFFMatShininess = 168,
    kShaderVecFFAlphaTestRef = 169,
    kShaderVecFFFogColor = 170,
    kShaderVecFFFogParams = 171,
    kShaderVecFFLightColor0 = 172
};

enum BuiltinMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5,
    kShaderMatLightMatrix0 = 13,
    kShaderMatCameraProjection = 14,
    kShaderMatCameraInvProjection = 15
};

// Texture indices the loops bind.
enum BuiltinTextureParam
{
    kShaderTexLightmap = 10,
    kShaderTexLightmapInd = 11,
    kShaderTexDynamicLightmap = 12,
    kShaderTexDynamicDirectionality = 13,
    kShaderTexDynamicNormal = 14,
    kShaderTexSpecCube0 = 19,
    kShaderTexSpecCube1 = 20
};

// The matrices computed per draw, in the order programs keep their bindings.
enum PerDrawMatrixParam
{
    kPerDrawMatMVP = 0,
    kPerDrawMatMV = 1,
    kPerDrawMatObject2World = 2,
    kPerDrawMatWorld2Object = 3,
    kPerDrawMatTransMV = 4,
    kPerDrawMatInvTransMV = 5,
    kPerDrawMatNormalMatrix = 6
};

// A built-in texture entry: the bound texture, its dimension and the two
// vectors derived from it.
struct BuiltinTextureEntry
{
    TextureID texture;
    int32_t dimension; // 5 until a texture is set
    Vector4f texelSize;
    Vector4f hdrDecode;
};

// The block inside every device.
struct BuiltinShaderParamValues
{
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureEntry textures[kBuiltinTextureCount];

    // Vectors and matrices zero, light positions (1, 0, 0, 0), textures
    // unset (id 0, dimension 5) with their default texel-size and decode values.
    void Reset();
    const Vector4f& GetVector(int index) const { return vectors[index]; }
    void SetVector(int index, const Vector4f& v) { vectors[index] = v; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
    void SetMatrix(int index, const Matrix4x4f& m) { matrices[index] = m; }
};

// Exact, case-sensitive lookups of the built-in names, aliases included.
// False (index -1) for an unknown name.
bool LookupBuiltinVector(const char* name, int& outIndex);
bool LookupBuiltinMatrix(const char* name, int& outIndex);
bool LookupBuiltinTexture(const char* name, int& outIndex);
bool LookupPerDrawMatrix(const char* name, int& outIndex);

// How many of the lookups above were made since start-up (from any
// thread): tests read it to show that drawing uses the indexes only.
uint64_t GetBuiltinNameLookupCount();

// The names by index ("" out of range).
const char* BuiltinVectorName(int index);
const char* BuiltinMatrixName(int index);
const char* BuiltinTextureName(int index);
const char* PerDrawMatrixName(int index);

// Frees the sorted lookup lists (shutdown).
void CleanupBuiltinShaderParamNames();
