#pragma once
class Cubemap;
class Texture2D;

enum { kGILightmapEncodingNone = 0, kGILightmapEncodingRGBM = 2 };

// The GI module's own textures: made in code, hidden (flags 61), one
// image without mipmaps, zeroed and uploaded. `encoding` is the lightmap
// encoding (2 RGBM, 0 none). Null when the texture cannot be made.
Texture2D* CreateGITexture2D(int width, int height, int format, int encoding, const char* name);

// A cube map named "Orvix GI cubemap": six square faces of faceSize,
// trilinear, hidden, zeroed and uploaded. Null when it cannot be made.
Cubemap* CreateGICubemap(int faceSize, int format, int encoding, bool mipMaps);
