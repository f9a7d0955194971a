#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/dynamic_array.h"

// Triangle-strip helpers shared by meshes, terrain, particles and physics.

// Number of positions i in 0..count-3 whose triangle (strip[i], strip[i+1], strip[i+2])
// has three different indices; 0 below three indices.
int CountStripTriangles(const uint16_t* strip, int count);

// Append the strip's real triangles as a list (3 * CountStripTriangles entries). Odd
// positions are written (b, a, c) so every triangle keeps the winding of the first;
// the position, not the count of triangles written, decides, so a strip restarted
// through degenerate triangles keeps its winding.
void StripToTriangles16(const uint16_t* strip, int count, dynamic_array<uint16_t>& triangles);
void StripToTriangles32(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles);
