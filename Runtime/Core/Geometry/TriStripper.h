#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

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

// Turns a triangle list into strips that keep every triangle's winding.
// Greedy: from each unused triangle it follows neighbours across shared
// edges as far as it can, from the rotation that gives the longest strip.
class TriangleStripifier
{
public:
    struct Result
    {
        dynamic_array<uint32_t> lengths; // indices of each strip
        dynamic_array<uint32_t> indices; // every strip, one after the other
        Result() : lengths(kMemGeometry), indices(kMemGeometry) {}
        size_t GetStripCount() const { return lengths.size(); }
    };

    TriangleStripifier();
    ~TriangleStripifier();
    // Builds the triangle adjacency; false for no triangles or no indices.
    [[nodiscard]] bool Init(size_t triangleCount, const uint32_t* indices);
    bool Stripify(Result& result);
    // Releases what Init built.
    void Destroy();

private:
    TriangleStripifier(const TriangleStripifier&) = delete;
    TriangleStripifier& operator=(const TriangleStripifier&) = delete;
    struct Adjacency;
    Adjacency* m_Adjacency;
};

// Clears `strip`; when the stripifier makes exactly one strip of the list
// (index count / 3 triangles), fills it with that strip's indices and answers
// true. Otherwise (no indices, two or more strips) the array stays empty.
bool TrianglesToSingleStrip(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& strip);
