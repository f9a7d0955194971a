#pragma once

struct ActiveLights;
struct ForwardLightsBlock;

// The base pass's device state for one object's block: its vertex lights in
// the four-light values (the faded copy of the last pixel light and the
// last vertex light scaled by their fades), VERTEXLIGHT_ON, and the main
// directional light's direction, colour, matrix and keyword.
void SetupForwardBaseLights(const ForwardLightsBlock& block, const ActiveLights& lights);
