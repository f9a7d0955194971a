#pragma once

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
