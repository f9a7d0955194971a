#pragma once
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

class EnlightenRuntimeManager;
class Texture2D;

// The GI debug view's textures of a system (by kit GUID), by kind: 1 albedo,
// 2 emission, 3 and 4 the first and second output (RGBM, the system's
// rectangle of its atlas), 7 the input lighting (a texel a point, rows of
// max(1, floor(sqrt(n)))); 0, 5 and 6 have none. For a system that is a
// terrain chunk, kinds 1, 2 and 7 are a mosaic of every chunk's texture at
// the chunk's place, and kinds 3 and 4 the rectangle of all chunks, which
// share their edge texels: nx * (w - 1) + 1 by ny * (h - 1) + 1.

// Changes whenever the kind's content may have: after albedo was sent (1,
// 2) or outputs were uploaded (3, 4, 7).
Hash128 GetGIDebugTextureKey(const EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int kind);

// A new hidden texture "Orvix GI textype:<kind> (<w>x<h>)", or null for a
// kind without one, an unknown system or nothing to show.
Texture2D* BuildGIDebugTexture(EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int kind);

// The size of a kind-7 texture of n input points.
void GetGIInputLightingTextureSize(int points, int& width, int& height);
