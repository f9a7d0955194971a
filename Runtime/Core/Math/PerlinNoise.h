#pragma once

// Improved gradient noise over a fixed permutation of 0..255, in about
// [-0.69, 0.79]; (value + 0.69) / 1.483 maps it onto [0, 1].
float GradientNoise2D(float x, float y);
