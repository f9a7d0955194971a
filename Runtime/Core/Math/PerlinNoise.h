#pragma once

// Improved gradient noise on the plane z = 0, mirrored at both axes, in
// about [-0.69, 0.79]; (value + 0.69) / 1.483 maps it onto about [0, 1].
float PerlinNoise2D(float x, float y);
