#pragma once
#include "Runtime/Core/Tessellator/TessellatorSettings.h"

struct TessMesh;
struct TessVertex;
class ItemPool;
class SweepDictionary;
class VertexPriorityQueue;

// Which regions are inside, from their winding number w.
enum TessWindingRule
{
    kTessWindingOdd = 0,         // w odd
    kTessWindingNonZero = 1,     // w != 0
    kTessWindingPositive = 2,    // w > 0
    kTessWindingNegative = 3,    // w < 0
    kTessWindingAbsGeqTwo = 4    // |w| >= 2
};

enum TessElementType
{
    kTessPolygons = 0,           // polygon size vertex numbers per element, -1 padded
    kTessConnectedPolygons = 1,  // as polygons, then one neighbouring element per edge (-1 on the boundary)
    kTessBoundaryContours = 2    // {first vertex, vertex count} per contour of the filled area
};

// Turns closed contours (which may cross themselves and each other) into
// triangles, convex polygons or the boundary of the filled area, under a
// winding rule. A plane sweep over a half-edge mesh; all memory comes from the
// settings' allocation functions (the memory manager by default).
//
// Usage: create, AddContour for each contour, Tessellate, read the results;
// results stay valid until the next Tessellate or destruction.
class PolygonTessellator
{
public:
    // size: coordinates per point (2 reads x, y; 3 or more also reads z); stride in bytes.
    void AddContour(int size, const void* pointer, int stride, int count);

    // 1 on success; 0 when no contour was added since the last run, memory ran
    // out, or a coordinate is NaN, infinite or beyond +/-1e17. polygonSize: maximum vertices per output polygon (3 for triangles);
    // vertexSize: coordinates written per result vertex (2 or 3). normal: the
    // plane's normal; a given normal is kept for later runs, while with none ever
    // given each run computes its own and orients the input counter-clockwise.
    int Tessellate(int windingRule, int elementType, int polygonSize, int vertexSize, const float* normal);

    const float* GetVertices() const { return m_Vertices; }
    // Per result vertex: its input position (counting from 0 over the run's contours), -1 for crossings.
    const int* GetVertexIndices() const { return m_VertexIndices; }
    int GetVertexCount() const { return m_VertexCount; }
    const int* GetElements() const { return m_Elements; }
    int GetElementCount() const { return m_ElementCount; }

private:
    friend PolygonTessellator* CreatePolygonTessellator(const TessellatorSettings* settings);
    friend void DestroyPolygonTessellator(PolygonTessellator* tess);
    friend class TessSweep;

    PolygonTessellator() {}
    void ProjectVertices();
    int SweepContours();
    void WritePolygons(int elementType, int polygonSize, int vertexSize);
    void WriteBoundaryContours(int vertexSize);
    void FreeResults();
    // The three result arrays from the user's allocator; false, with the
    // out-of-memory flag set and nothing kept, when any is refused.
    [[nodiscard]] bool AllocateResults(size_t elementInts, int elementCount, int vertexCount, int vertexSize);
    void AbandonRun();

    TessMesh* m_Mesh;    // null until the first contour of a run is added
    int m_OutOfMemory;

    float m_Normal[3];   // all zero unless given: computed per run
    float m_SUnit[3];    // projection axes
    float m_TUnit[3];
    float m_BoundsMin[2]; // s, t of the projected vertices
    float m_BoundsMax[2];
    int m_WindingRule;

    // Sweep state; the dictionary and queue exist only during a sweep.
    SweepDictionary* m_Dict;
    VertexPriorityQueue* m_Queue;
    TessVertex* m_Event;
    ItemPool* m_RegionPool;

    int m_VertexIndexCounter;

    float* m_Vertices;
    int* m_VertexIndices;
    int m_VertexCount;
    int* m_Elements;
    int m_ElementCount;

    TessellatorSettings m_Settings;
};

// Null when allocation fails. settings may be null: the memory manager and the default pool sizes.
PolygonTessellator* CreatePolygonTessellator(const TessellatorSettings* settings);
void DestroyPolygonTessellator(PolygonTessellator* tess);
