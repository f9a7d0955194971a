#pragma once

// How point and spot lights fall off and rank. The constant 25 is shared:
// 1 / (1 + k d^2) with k = 25 / range^2 is the curve's first step at
// t = d^2 / range^2.

// Added to a light's importance before sorting: 0 automatic (render mode 0),
// +1000 important (1), -1000 not important (2); 0 for other modes.
float GetLightImportanceBias(int renderMode);
// 25 / range^2: the vertex lights' quadratic attenuation.
float GetLightQuadraticAttenuation(float range);
// The falloff at squared distance / squared range t: 1 / (1 + 25 t), faded
// linearly to exactly 0 between t0 = 0.8 * 0.8 (single precision) and 1.
float LightAttenuation(float normalizedSquaredDistance);
// The importance bias of an important light: fades never cross it.
const float kImportantLightBias = 1000.0f;
