#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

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
    kShaderVecLODFade = 58,
    kShaderVecLightmapST = 59,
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
    kShaderMatCameraProjection = 14,
    kShaderMatCameraInvProjection = 15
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

// The names by index ("" out of range).
const char* BuiltinVectorName(int index);
const char* BuiltinMatrixName(int index);
const char* BuiltinTextureName(int index);
const char* PerDrawMatrixName(int index);

// Frees the sorted lookup lists (shutdown).
void CleanupBuiltinShaderParamNames();
