#pragma once
#include <cstdint>

// The CPU side of the albedo and emission images: RGBA8 texels, rows of
// width texels.

// One dilation pass from `source` into `dest` (both width x height): an
// opaque texel (alpha not 0) is copied; a transparent one takes the
// alpha-weighted mean colour of the opaque texels of its 3 x 3
// neighbourhood inside the image (with a texel ID map, only those of its
// own ID), and their mean alpha; with none it stays (0, 0, 0, 0).
void DilateGIImage(const uint8_t* source, uint8_t* dest, int width, int height, const uint32_t* texelIDs);

// 2 x 2 box filter in place: each channel the truncated mean of four; the
// size becomes width / 2 x height / 2 (rows of the new width).
void HalveGIImage(uint8_t* image, int& width, int& height);

// `dilations` passes, then `halvings`; writes the result (width >> ... x
// height >> ... texels) to dest.
void PostProcessGIImage(const uint8_t* image, int width, int height, int dilations, int halvings, uint8_t* dest,
                        const uint32_t* texelIDs);
