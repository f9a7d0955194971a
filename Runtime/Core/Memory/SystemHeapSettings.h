#pragma once

// Blocks of the C heap below this size come from the heap, not from a
// mapping of their own, and free space at the heap's top is kept up to
// kSystemHeapTrimThreshold before it goes back to the system.
constexpr int kSystemHeapMmapThreshold = 4 << 20;
constexpr int kSystemHeapTrimThreshold = 2 * kSystemHeapMmapThreshold;

// Fixes the C heap's mapping and trim thresholds so that memory freed in one
// frame and allocated again in the next stays resident. Run once at start-up;
// a threshold set through the C library's own environment variable is kept.
// False where the C library has no such settings.
bool KeepSystemHeapAcrossFrames();
