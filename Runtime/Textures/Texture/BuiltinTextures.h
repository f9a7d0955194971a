#pragma once
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class Texture;
class Texture2D;
struct Vector4f;

// The small textures that exist whether or not an asset provides them:
// plain colours, a flat normal map, a grey ramp, a halo, the light
// attenuation curve, dither masks, random rotations and a specular lookup.
// Made once at graphics start-up and bound as the device's defaults of the
// built-in texture properties. Main thread.
namespace BuiltinTextures
{
// Creates everything once and binds the device's defaults.
void Initialize();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
// The 1 x 1 black cube map.
Texture2D* GetBlackCubeTexture();
// By name ("OrvixWhite", "OrvixHalo", ...); null before Initialize or for an unknown name.
Texture2D* GetTextureByName(const char* name);
TextureID GetBlackTextureID();
// The device's default texture of a dimension (0-5); 0 before Initialize
// and for dimensions without one.
TextureID GetDefaultTextureID(int dimension);
}

// The "_HDR" companion of a bound texture: usage mode (m_LightmapFormat),
// whether its texels are sRGB in a linear-space player, intensity.
Vector4f ComputeHDRDecodeVector(int usageMode, bool srgbInLinear, float intensity);

// A bound texture's "_TexelSize" (1/width, 1/height, width, height of the
// device texture) and "_HDR" (intensity 1) companions.
void GetTextureCompanionValues(const Texture& texture, Vector4f& texelSize, Vector4f& hdrDecode);
