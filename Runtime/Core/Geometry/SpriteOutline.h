#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

struct ColorRGBA32;
struct Rectf;

// Outlines of the opaque area of a block of RGBA32 pixels, as polygons in pixel
// units (x right, y growing with the row index), and their triangulation.
//
// The pixel source is a plain block: width x height pixels of four bytes each,
// alpha in the fourth, rows in data order. Whoever owns the image (a texture, a
// sprite's rectangle) copies the area out first; nothing here knows textures.
//
// Usage: construct a SpriteOutline, GenerateSpriteOutline, then read paths
// (CopyOutlinePath), triangles (TriangulateSpriteOutline) or the covered
// rectangle (GetOutlineRect); destroy it. Nothing persists between generations.

// A width x height grid of bits in 32-bit words; bit i (i = x + y * width) is bit
// i % 32 of word i / 32. Reads outside the grid give 0, writes outside are ignored.
class BitGrid
{
public:
    explicit BitGrid(MemLabelIdentifier label = kMemSprites);
    ~BitGrid();
    BitGrid(const BitGrid&) = delete;
    BitGrid& operator=(const BitGrid&) = delete;

    // Sizes the grid with every bit clear; false (and an empty grid) when the
    // size is negative or the storage cannot be had.
    [[nodiscard]] bool Init(int width, int height);
    // Same size and bits as the source; false when the storage cannot be had.
    [[nodiscard]] bool CopyFrom(const BitGrid& source);
    void Release();

    int Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return 0;
        const size_t i = Index(x, y);
        return (m_Words[i >> 5] >> (i & 31)) & 1;
    }
    void Set(int x, int y);
    void Toggle(int x, int y);
    void Clear(int x, int y);
    // Toggles (x, y) for x in [x0, x1) of row y; positions outside are ignored.
    void ToggleRow(int y, int x0, int x1);
    // Index of the first set bit at or after `from`; -1 when there is none.
    ptrdiff_t FindFirstSet(size_t from) const;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    size_t GetBitCount() const { return m_BitCount; }
    size_t GetWordCount() const { return m_WordCount; }
    const uint32_t* GetWords() const { return m_Words; }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width); }

    int m_Width;
    int m_Height;
    MemLabelIdentifier m_Label; // label of m_Words
    uint32_t* m_Words;          // null while empty
    size_t m_BitCount;          // width * height
    size_t m_WordCount;         // (bit count + 31) / 32
};

// Vertex of an outline path. 32 bytes: the tessellator reads x, y with this stride.
struct OutlinePoint
{
    float x, y;             // pixel units
    float normalX, normalY; // unit vertex normal, or (0, 0) when degenerate
    int convexity;          // +1 or -1 (on a counter-clockwise path -1 is a convex vertex)
    float accumulatedCost;  // area already added by removals next to this vertex
    float removalCost;      // -1: not removable now
    float displacement;     // push distance along the neighbours' normals
};
static_assert(sizeof(OutlinePoint) == 32, "the tessellator reads outline points with a 32-byte stride");

enum OutlinePathKind
{
    kOutlinePathOuter = '+', // 43, counter-clockwise
    kOutlinePathHole = '-'   // 45, clockwise
};

struct OutlinePath
{
    explicit OutlinePath(MemLabelIdentifier label = kMemSprites);

    dynamic_array<OutlinePoint> points;
    int width;  // of the image the path came from
    int height;
    int kind;   // OutlinePathKind
    float area; // of the traced contour, square pixels, >= 0
    float minX, minY, maxX, maxY;            // bounds clamped to the image
    dynamic_array<OutlinePoint> savedPoints; // the points after simplification, before reduction
    dynamic_array<int> workList;             // indices whose costs the next reduction pass recomputes
};

// One generation's outlines and the corner grids they were traced from.
class SpriteOutline
{
public:
    explicit SpriteOutline(MemLabelIdentifier label = kMemSprites);
    ~SpriteOutline();
    SpriteOutline(const SpriteOutline&) = delete;
    SpriteOutline& operator=(const SpriteOutline&) = delete;

    int GetPathCount() const { return static_cast<int>(m_Paths.size()); }
    const OutlinePath& GetPath(int index) const { return *m_Paths[index]; }
    OutlinePath& GetPath(int index) { return *m_Paths[index]; }
    OutlinePath& AddPath();
    void ClearPaths();

    MemLabelIdentifier GetLabel() const { return m_Label; }
    BitGrid& GetReferenceGrid() { return m_ReferenceGrid; } // never changed after it is built
    BitGrid& GetWorkingGrid() { return m_WorkingGrid; }     // consumed by tracing

private:
    MemLabelIdentifier m_Label;
    dynamic_array<OutlinePath*> m_Paths; // owned, allocated under m_Label
    BitGrid m_ReferenceGrid;
    BitGrid m_WorkingGrid;
};

// Traces the area whose alpha is above alphaTolerance into outline paths.
// reduction: fraction of points to remove, 0..1; negative picks it from the
// shape (and drops holes smaller than a quarter of the block). dilation grows
// the opaque area by that many pixels (city-block) first; offset pushes the
// outline outwards along its vertex normals. Any paths from before are dropped.
// False when the input is unusable (null pixels, negative size) or memory ran
// out; a fully transparent block is a success with no paths.
[[nodiscard]] bool GenerateSpriteOutline(SpriteOutline& outline, const ColorRGBA32* pixels, int width, int height,
                           float reduction, int alphaTolerance, bool holeDetection, int dilation, float offset);

// A copy of path pathIndex without collinear points; false for an index out of range.
[[nodiscard]] bool CopyOutlinePath(const SpriteOutline& outline, int pathIndex, OutlinePath& outPath);

// Triangle list over all paths (non-zero winding), vertices rounded to whole
// pixels and shared where they coincide. Without paths the outputs are left as
// they are and the result is false; false also when tessellation fails, with
// both outputs empty.
[[nodiscard]] bool TriangulateSpriteOutline(const SpriteOutline& outline, dynamic_array<Vector2f>& outVertices,
                              dynamic_array<int>& outIndices);

// Index of the vertex within 0.00001 of (x, y) on both axes (the first such),
// appending (x, y) when there is none.
int FindOrAddOutlineVertex(dynamic_array<Vector2f>& vertices, float x, float y);

// The rectangle (pixels) all path bounds cover; false when there are no paths.
bool GetOutlineRect(const SpriteOutline& outline, Rectf& outRect);

// Drops middle points within 0.0001 of the segment joining their neighbours,
// then the first and the last point when they lie on the closing segments.
void RemoveCollinearOutlinePoints(OutlinePath& path);

// Whether p lies within tolerance of the segment a-b (clamped to its ends).
bool IsPointOnSegment(float px, float py, float ax, float ay, float bx, float by, float tolerance);
