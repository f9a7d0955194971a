#pragma once
#include "Runtime/Shaders/Glintor/PropertySheet.h"

class Object;
struct ActiveLights;
struct ForwardLightsBlock;

// The base pass's device state for one object's block: its vertex lights in
// the four-light values (the faded copy of the last pixel light and the
// last vertex light scaled by their fades), VERTEXLIGHT_ON, and the main
// directional light's direction, colour, matrix and keyword.
void SetupForwardBaseLights(const ForwardLightsBlock& block, const ActiveLights& lights);

struct ActiveLight;
struct SphericalHarmonicsL2;

// The probe as the seven built-in vectors the shaders evaluate: per colour
// channel (k3, k1, k2, k0 - k6) and (k4, k5, 3 k6, k7), then the three k8.
void ApplyObjectSphericalHarmonics(const SphericalHarmonicsL2& sh);
// One additive pass's light: its position (directional: the direction to
// it, w 0), its colour scaled by the fade, its matrix and keyword.
void SetupForwardAddLight(const ActiveLight& light, float fade);

// What one loop's additive passes last left under the light texture name of
// the global sheet. Setting a texture there looks it up twice by instance
// ID and rewrites its companions; a later light with the same texture finds
// the entry exactly as it was left unless something else wrote it since,
// and then sets nothing. Good for one loop: the textures do not change
// within it.
struct ForwardLightTextureMemo
{
    const Object* texture = nullptr; // the texture set last; null: none yet
    const Glintor::SheetTexEnv* entry = nullptr;
    Glintor::SheetTextureBinding binding;
    Vector4f st, texelSize, hdr;
};
// As above, the light texture set only when `memo` does not show it set.
void SetupForwardAddLight(const ActiveLight& light, float fade, ForwardLightTextureMemo& memo);

struct Rectf;
struct RectInt;

// The object's fixed-function lights: the block's vertex lights (up to the
// device's eight), each scaled by its active light's fade; the slots after
// them are switched off.
void SetupVertexLitLights(const ForwardLightsBlock& block, const ActiveLights& lights);

// A light's additive draws touch only its rectangle on screen: the light's
// screen rect (viewport units) over `viewport` (pixels; its origin added
// unless `leaveOriginOut`), rounded to whole pixels and flipped for the
// current target, becomes the device's scissor rectangle.
void SetLightScissorRect(const float screenRect[4], const Rectf& viewport, bool leaveOriginOut);
// Scissoring on with `rect`, or off.
void SetScissorEnabled(bool enable, const RectInt& rect);
