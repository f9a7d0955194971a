/*
 * Collects contours into a half-edge mesh, then turns that mesh into result arrays in one run.
 * AddContour creates the mesh on first use and numbers the points; Tessellate checks the
 * coordinates, projects the vertices to s and t, sweeps, writes polygons or boundary contours, and
 * destroys the mesh. Allocation failures reach the result in two ways: as exceptions caught in
 * Tessellate, or through m_OutOfMemory, which is folded into the return value and then cleared.
 * The object itself and its results come from the allocator in the settings.
 */
#include "Runtime/Core/Tessellator/PolygonTessellator.h"
#include "Runtime/Core/Tessellator/TessMesh.h"
#include "Runtime/Core/Tessellator/TessSweep.h"
#include "Runtime/Core/Tessellator/ItemPool.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include <cmath>
#include <cstring>
#include <new>

// ---- default allocation: the memory manager, failing quietly so the
// tessellator can report the failure through its result ----

static void* DefaultAllocate(void*, size_t size)
{
    // The unnamed first parameter is the user data, which the memory manager has no use for.
    // Blocks are 16-byte aligned, and the label must match the one in DefaultRelease.
    return MallocInternal(size, 16, kMemGeometry, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

static void* DefaultReallocate(void*, void* ptr, size_t size)
{
    return ReallocInternal(ptr, size, 16, kMemGeometry, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

static void DefaultRelease(void*, void* ptr)
{
    FreeWithLabel(ptr, kMemGeometry);
}

PolygonTessellator* CreatePolygonTessellator(const TessellatorSettings* settings)
{
    TessellatorSettings s;
    // With null settings the zeros stand: null functions and zero pool sizes, which the checks
    // below replace with defaults.
    std::memset(&s, 0, sizeof(s));
    if (settings != nullptr)
        s = *settings;
    // Allocation and release must come as a pair; without one of them use the
    // memory manager for all three.
    if (s.allocate == nullptr || s.release == nullptr)
    {
        // Replacing all three together keeps a block from one allocator from reaching the release
        // function of another. The user data belonged to the caller's functions, so it goes too.
        s.allocate = DefaultAllocate;
        s.reallocate = DefaultReallocate;
        s.release = DefaultRelease;
        s.userData = nullptr;
    }
    // Zero means "not set" for a pool size; other values are kept as given.
    if (s.meshEdgePoolSize == 0) s.meshEdgePoolSize = kTessDefaultEdgePoolSize;
    if (s.meshVertexPoolSize == 0) s.meshVertexPoolSize = kTessDefaultVertexPoolSize;
    if (s.meshFacePoolSize == 0) s.meshFacePoolSize = kTessDefaultFacePoolSize;
    if (s.dictNodePoolSize == 0) s.dictNodePoolSize = kTessDefaultDictNodePoolSize;
    if (s.regionPoolSize == 0) s.regionPoolSize = kTessDefaultRegionPoolSize;

    try
    {
        void* memory = s.allocate(s.userData, sizeof(PolygonTessellator));
        if (memory == nullptr)
            return nullptr;
        // The constructor is empty, so the assignments below are what gives the fields their
        // values. A new field has to be set here as well.
        PolygonTessellator* tess = new (memory) PolygonTessellator();
        tess->m_Settings = s;
        tess->m_Mesh = nullptr;
        tess->m_OutOfMemory = 0;
        for (int i = 0; i < 3; ++i)
        {
            tess->m_Normal[i] = 0.0f;
            tess->m_SUnit[i] = 0.0f;
            tess->m_TUnit[i] = 0.0f;
        }
        tess->m_BoundsMin[0] = tess->m_BoundsMin[1] = 0.0f;
        tess->m_BoundsMax[0] = tess->m_BoundsMax[1] = 0.0f;
        tess->m_WindingRule = kTessWindingOdd;
        tess->m_Dict = nullptr;
        tess->m_Queue = nullptr;
        tess->m_Event = nullptr;
        tess->m_VertexIndexCounter = 0;
        tess->m_Vertices = nullptr;
        tess->m_VertexIndices = nullptr;
        tess->m_VertexCount = 0;
        tess->m_Elements = nullptr;
        tess->m_ElementCount = 0;

        // The pools keep a pointer to the settings: use the tessellator's own copy.
        tess->m_Settings.regionPoolSize = ClampTessPoolSize(tess->m_Settings.regionPoolSize);
        tess->m_RegionPool = ItemPool::Create(&tess->m_Settings, "Regions", sizeof(SweepRegion), tess->m_Settings.regionPoolSize);
        if (tess->m_RegionPool == nullptr)
        {
            s.release(s.userData, memory);
            return nullptr;
        }
        return tess;
    }
    catch (...)
    {
        // A caller-supplied allocator that throws counts as a failed allocation.
        return nullptr;
    }
}

void DestroyPolygonTessellator(PolygonTessellator* tess)
{
    if (tess == nullptr)
        return;
    tess->AbandonRun();
    tess->FreeResults();
    // The pool releases its blocks through a pointer to m_Settings, so it has to go while the
    // tessellator is still alive.
    tess->m_RegionPool->Destroy();
    // Copied out because the release function and its user data are needed after the object
    // holding them has been destroyed.
    const TessellatorSettings s = tess->m_Settings;
    tess->~PolygonTessellator();
    s.release(s.userData, tess);
}

void PolygonTessellator::FreeResults()
{
    if (m_Vertices) m_Settings.release(m_Settings.userData, m_Vertices);
    if (m_VertexIndices) m_Settings.release(m_Settings.userData, m_VertexIndices);
    if (m_Elements) m_Settings.release(m_Settings.userData, m_Elements);
    // Nulling the pointers makes a repeated call harmless, and a caller that asks for results
    // after a failed run gets null and zero counts.
    m_Vertices = nullptr;
    m_VertexIndices = nullptr;
    m_Elements = nullptr;
    m_VertexCount = 0;
    m_ElementCount = 0;
}

bool PolygonTessellator::AllocateResults(size_t elementInts, int elementCount, int vertexCount, int vertexSize)
{
    // Overwrites the three pointers without releasing them, so the old results must already be
    // gone; Tessellate frees them at its start. vertexCount is widened to size_t first so that the
    // products are not computed in int.
    m_Elements = static_cast<int*>(m_Settings.allocate(m_Settings.userData, elementInts * sizeof(int)));
    m_Vertices = static_cast<float*>(m_Settings.allocate(m_Settings.userData, static_cast<size_t>(vertexCount) * vertexSize * sizeof(float)));
    m_VertexIndices = static_cast<int*>(m_Settings.allocate(m_Settings.userData, static_cast<size_t>(vertexCount) * sizeof(int)));
    if (m_Elements == nullptr || m_Vertices == nullptr || m_VertexIndices == nullptr)
    {
        m_OutOfMemory = 1;
        // Some of the three may have succeeded; FreeResults skips the null ones and releases the
        // rest.
        FreeResults();
        return false;
    }
    m_ElementCount = elementCount;
    m_VertexCount = vertexCount;
    return true;
}

void PolygonTessellator::AddContour(int size, const void* pointer, int stride, int count)
{
    try
    {
        if (m_Mesh == nullptr)
        {
            // Done before the arguments are checked, so even an empty contour leaves a mesh
            // behind, and the next Tessellate goes through the whole run instead of returning 0 at
            // once.
            m_Mesh = CreateTessMesh(&m_Settings);
            if (m_Mesh == nullptr)
            {
                m_OutOfMemory = 1;
                return;
            }
        }
        if (pointer == nullptr || count <= 0)
            return;

        const char* base = static_cast<const char*>(pointer);
        TessHalfEdge* e = nullptr;
        for (int i = 0; i < count; ++i)
        {
            if (e == nullptr)
            {
                // The first point: a loop of one edge on one vertex.
                e = m_Mesh->AddLoopEdge();
                // Splicing the edge with its twin merges the two end points into one vertex and
                // closes the edge into a loop, giving the contour a left and a right side.
                if (e == nullptr || !m_Mesh->SpliceRings(e, e->twin))
                {
                    m_OutOfMemory = 1;
                    return;
                }
            }
            else
            {
                // Every further point splits the closing edge.
                if (m_Mesh->SplitEdgeAtVertex(e) == nullptr)
                {
                    m_OutOfMemory = 1;
                    return;
                }
                // Step to the new part of the split edge, whose origin is the vertex that takes
                // this point.
                e = e->leftNext;
            }

            // Points may sit at any byte offset: copy instead of dereferencing.
            float point[3] = {0.0f, 0.0f, 0.0f};
            // The index is widened before the multiplication, so long arrays do not overflow int
            // and a negative stride works. With a size below 3 z stays 0. Point 2 with a stride of
            // 12 is read from byte 24.
            std::memcpy(point, base + static_cast<ptrdiff_t>(i) * stride, (size >= 3 ? 3 : 2) * sizeof(float));
            TessVertex* v = e->origin;
            v->coords[0] = point[0];
            v->coords[1] = point[1];
            v->coords[2] = point[2];
            // Numbering continues across contours: after one of 4 points, the next starts at 4.
            // Tessellate resets the counter for the following run.
            v->originalIndex = m_VertexIndexCounter++;

            // A counter-clockwise contour adds +1 to the winding number of what it encloses.
            e->winding = 1;
            // The twin runs the other way, so crossing the edge in the opposite direction must
            // undo the change.
            e->twin->winding = -1;
        }
    }
    catch (...)
    {
        m_OutOfMemory = 1;
    }
}

// ---- projection ----------------------------------------------------------------

static int LongAxis(const double v[3])
{
    // The comparisons are strict, so a tie goes to the lower axis: {1, -3, 3} gives 1.
    int i = 0;
    if (std::fabs(v[1]) > std::fabs(v[0])) i = 1;
    if (std::fabs(v[2]) > std::fabs(v[i])) i = 2;
    return i;
}

// A normal for the plane of the input: the cross product of the longest extent
// with the vertex that spans the largest triangle with it.
static void ComputeNormal(TessMesh* mesh, double norm[3])
{
    TessVertex* vHead = &mesh->vertexHead;
    TessVertex* first = vHead->next;
    if (first == vHead)
    {
        norm[0] = 0.0; norm[1] = 0.0; norm[2] = 1.0;
        return;
    }

    double minVal[3], maxVal[3];
    const TessVertex* minVert[3];
    const TessVertex* maxVert[3];
    for (int i = 0; i < 3; ++i)
    {
        // Start from a real vertex, so that the extremes always have a vertex to go with them.
        minVal[i] = maxVal[i] = first->coords[i];
        minVert[i] = maxVert[i] = first;
    }
    for (const TessVertex* v = first->next; v != vHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            const double c = v->coords[i];
            if (c < minVal[i]) { minVal[i] = c; minVert[i] = v; }
            if (c > maxVal[i]) { maxVal[i] = c; maxVert[i] = v; }
        }
    }

    int i = 0;
    if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0]) i = 1;
    if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i]) i = 2;
    // Axis i has the largest extent, so if it is zero the other two are as well.
    if (minVal[i] >= maxVal[i])
    {
        // All vertices coincide.
        norm[0] = 0.0; norm[1] = 0.0; norm[2] = 1.0;
        return;
    }

    const TessVertex* v1 = minVert[i];
    const TessVertex* v2 = maxVert[i];
    double d1[3];
    // Both difference vectors start at v2. Converting to double before subtracting avoids float
    // rounding in the difference.
    for (int k = 0; k < 3; ++k)
        d1[k] = static_cast<double>(v1->coords[k]) - v2->coords[k];

    double maxLen2 = 0.0;
    for (const TessVertex* v = first; v != vHead; v = v->next)
    {
        double d2[3];
        for (int k = 0; k < 3; ++k)
            d2[k] = static_cast<double>(v->coords[k]) - v2->coords[k];
        const double n0 = d1[1] * d2[2] - d1[2] * d2[1];
        const double n1 = d1[2] * d2[0] - d1[0] * d2[2];
        const double n2 = d1[0] * d2[1] - d1[1] * d2[0];
        // The squared length of the cross product grows with the triangle's area, so comparing it
        // finds the largest triangle without a square root. The normal is not scaled to unit
        // length; its user needs just the longest axis and that axis's sign.
        const double len2 = n0 * n0 + n1 * n1 + n2 * n2;
        if (len2 > maxLen2)
        {
            maxLen2 = len2;
            // The sign depends on which vertices were the extremes, not on the contour's
            // direction. For (0,0,0), (4,0,0), (0,3,0), d1 is (-4,0,0) and d2 is (-4,3,0), giving
            // (0,0,-12) for a contour that is counter-clockwise seen from +z. ProjectVertices
            // corrects this afterwards.
            norm[0] = n0; norm[1] = n1; norm[2] = n2;
        }
    }

    if (maxLen2 <= 0.0)
    {
        // All vertices on one line: any normal perpendicular to it will do.
        norm[0] = norm[1] = norm[2] = 0.0;
        norm[LongAxis(d1)] = 1.0;
    }
}

void PolygonTessellator::ProjectVertices()
{
    TessVertex* vHead = &m_Mesh->vertexHead;

    double norm[3] = {m_Normal[0], m_Normal[1], m_Normal[2]};
    bool computedNormal = false;
    if (norm[0] == 0.0 && norm[1] == 0.0 && norm[2] == 0.0)
    {
        // Computed per run and not stored, so a later run gets its own.
        ComputeNormal(m_Mesh, norm);
        computedNormal = true;
    }

    // Dropping the normal's longest axis keeps the projected area as large as an axis-aligned
    // projection allows. s and t are then plain coordinates, at most with a changed sign.
    const int i = LongAxis(norm);
    for (int k = 0; k < 3; ++k)
    {
        m_SUnit[k] = 0.0f;
        m_TUnit[k] = 0.0f;
    }
    // Taking the next two axes in cyclic order keeps the handedness: a normal along +z gives s = x
    // and t = y, one along +x gives s = y and t = z. A negative component mirrors t, as the plane
    // is then seen from the other side.
    m_SUnit[(i + 1) % 3] = 1.0f;
    m_TUnit[(i + 2) % 3] = norm[i] > 0.0 ? 1.0f : -1.0f;

    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->s = v->coords[0] * m_SUnit[0] + v->coords[1] * m_SUnit[1] + v->coords[2] * m_SUnit[2];
        v->t = v->coords[0] * m_TUnit[0] + v->coords[1] * m_TUnit[1] + v->coords[2] * m_TUnit[2];
    }

    // A normal from the caller already says which side is up, so its contours keep their
    // direction; a computed one has an arbitrary sign.
    if (computedNormal)
    {
        // Make the input's overall orientation counter-clockwise: sum the signed
        // areas of the faces left of the input contours.
        double area = 0.0;
        TessFace* fHead = &m_Mesh->faceHead;
        for (TessFace* f = fHead->next; f != fHead; f = f->next)
        {
            TessHalfEdge* e = f->anEdge;
            // AddContour gives the edges of a contour's left loop +1 and their twins -1, so one
            // edge is enough to tell the two sides apart.
            if (e->winding <= 0)
                continue;
            do
            {
                // Adds up to twice the signed area, positive when counter-clockwise: the unit
                // square gives 2. The triangle from ComputeNormal is projected with t = -y and
                // gives -12, so t is mirrored back to y.
                area += (static_cast<double>(e->origin->s) - e->Destination()->s)
                      * (static_cast<double>(e->origin->t) + e->Destination()->t);
                e = e->leftNext;
            }
            while (e != f->anEdge);
        }
        if (area < 0.0)
        {
            // Mirroring reverses all contours together, so a hole still runs opposite to its
            // outline. The axis has to change with the vertices, or the two would disagree.
            for (TessVertex* v = vHead->next; v != vHead; v = v->next)
                v->t = -v->t;
            for (int k = 0; k < 3; ++k)
                m_TUnit[k] = -m_TUnit[k];
        }
    }

    TessVertex* first = vHead->next;
    if (first == vHead)
    {
        m_BoundsMin[0] = m_BoundsMin[1] = m_BoundsMax[0] = m_BoundsMax[1] = 0.0f;
        return;
    }
    // Taken after the possible mirroring, which would swap and negate the t bounds.
    m_BoundsMin[0] = m_BoundsMax[0] = first->s;
    m_BoundsMin[1] = m_BoundsMax[1] = first->t;
    for (TessVertex* v = first->next; v != vHead; v = v->next)
    {
        if (v->s < m_BoundsMin[0]) m_BoundsMin[0] = v->s;
        if (v->s > m_BoundsMax[0]) m_BoundsMax[0] = v->s;
        if (v->t < m_BoundsMin[1]) m_BoundsMin[1] = v->t;
        if (v->t > m_BoundsMax[1]) m_BoundsMax[1] = v->t;
    }
}

// ---- output --------------------------------------------------------------------

void PolygonTessellator::WritePolygons(int elementType, int polygonSize, int vertexSize)
{
    // The faces arrive here as triangles, so there is nothing to join for a size of 3. Joining
    // changes the set of faces and therefore has to come before the numbering.
    if (polygonSize > 3 && !m_Mesh->JoinConvexFaces(polygonSize))
    {
        m_OutOfMemory = 1;
        return;
    }

    TessVertex* vHead = &m_Mesh->vertexHead;
    TessFace* fHead = &m_Mesh->faceHead;
    // -1 marks a vertex as not yet numbered. Those that no inside face uses keep it and are left
    // out of the results.
    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
        v->n = -1;

    int faceCount = 0;
    int vertexCount = 0;
    for (TessFace* f = fHead->next; f != fHead; f = f->next)
    {
        f->n = -1;
        if (!f->inside)
            continue;
        TessHalfEdge* e = f->anEdge;
        do
        {
            // Vertices are numbered on first visit, so faces that share a vertex share its number
            // and it is written once.
            if (e->origin->n == -1)
                e->origin->n = vertexCount++;
            e = e->leftNext;
        }
        while (e != f->anEdge);
        f->n = faceCount++;
    }
    // Nothing is filled: the results stay null with zero counts, and the run still counts as a
    // success.
    if (faceCount == 0)
        return;

    const bool connected = elementType == kTessConnectedPolygons;
    // Connected output needs a second row of polygonSize entries for the neighbours: 2 triangles
    // take 2 * 3 * 2 = 12 ints.
    const size_t elementInts = static_cast<size_t>(faceCount) * polygonSize * (connected ? 2 : 1);
    if (!AllocateResults(elementInts, faceCount, vertexCount, vertexSize))
        return;

    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (v->n == -1)
            continue;
        float* out = m_Vertices + static_cast<size_t>(v->n) * vertexSize;
        out[0] = v->coords[0];
        out[1] = v->coords[1];
        if (vertexSize > 2)
            out[2] = v->coords[2];
        m_VertexIndices[v->n] = v->originalIndex;
    }

    int* elements = m_Elements;
    // A second pass, because a neighbour may come later in the list and its number must already be
    // known.
    for (TessFace* f = fHead->next; f != fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        // Faces never exceed the polygon size here; the bound only guards the array.
        TessHalfEdge* e = f->anEdge;
        int written = 0;
        do
        {
            if (written < polygonSize)
                elements[written++] = e->origin->n;
            e = e->leftNext;
        }
        while (e != f->anEdge);
        for (int k = written; k < polygonSize; ++k)
            elements[k] = -1;
        elements += polygonSize;

        if (connected)
        {
            written = 0;
            // Starts at the same edge as the vertex row, so entry k is the face across the edge
            // from vertex k to the next one. A triangle in 4-vertex polygons reads {a, b, c, -1,
            // ab, bc, ca, -1}.
            e = f->anEdge;
            do
            {
                if (written < polygonSize)
                {
                    const TessFace* neighbour = e->RightFace();
                    elements[written++] = neighbour->inside ? neighbour->n : -1;
                }
                e = e->leftNext;
            }
            while (e != f->anEdge);
            for (int k = written; k < polygonSize; ++k)
                elements[k] = -1;
            elements += polygonSize;
        }
    }
}

void PolygonTessellator::WriteBoundaryContours(int vertexSize)
{
    TessFace* fHead = &m_Mesh->faceHead;
    int contourCount = 0;
    int vertexCount = 0;
    // Count first, so that the arrays can be allocated once at their exact size. The writing pass
    // below has to visit the same faces and edges, or it would overrun them.
    for (TessFace* f = fHead->next; f != fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TessHalfEdge* e = f->anEdge;
        do
        {
            ++vertexCount;
            e = e->leftNext;
        }
        while (e != f->anEdge);
        ++contourCount;
    }
    if (contourCount == 0)
        return;

    if (!AllocateResults(static_cast<size_t>(contourCount) * 2, contourCount, vertexCount, vertexSize))
        return;

    float* verts = m_Vertices;
    int* indices = m_VertexIndices;
    int* elements = m_Elements;
    int start = 0;
    for (TessFace* f = fHead->next; f != fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        int count = 0;
        TessHalfEdge* e = f->anEdge;
        do
        {
            verts[0] = e->origin->coords[0];
            verts[1] = e->origin->coords[1];
            if (vertexSize > 2)
                verts[2] = e->origin->coords[2];
            verts += vertexSize;
            *indices++ = e->origin->originalIndex;
            // Vertices are written once per contour that uses them and are not shared as in
            // WritePolygons, so a contour is a consecutive run in the vertex array.
            ++count;
            e = e->leftNext;
        }
        while (e != f->anEdge);
        // Both values count vertices, not floats: contours of 4 and 3 vertices give {0, 4, 4, 3}.
        elements[0] = start;
        elements[1] = count;
        elements += 2;
        start += count;
    }
}

// ---- the run -------------------------------------------------------------------

// The sweep's predicates multiply coordinate differences; beyond this magnitude
// (or with NaN or infinity) they overflow and the vertex order stops being an
// order, which the sort and the sweep cannot survive. Such input fails the run.
static const float kTessMaxCoordinate = 1.0e17f;

static bool CoordinatesAreUsable(const TessMesh* mesh)
{
    for (const TessVertex* v = mesh->vertexHead.next; v != &mesh->vertexHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Written so that NaN fails too.
            if (!(std::fabs(v->coords[i]) <= kTessMaxCoordinate))
                return false;
        }
    }
    return true;
}

int PolygonTessellator::Tessellate(int windingRule, int elementType, int polygonSize, int vertexSize, const float* normal)
{
    // Pointers from the previous run's getters become invalid here, even if this run fails.
    FreeResults();
    m_VertexIndexCounter = 0;

    // The normal is kept for later runs. Passing an all-zero one goes back to computing it per
    // run.
    if (normal != nullptr)
    {
        m_Normal[0] = normal[0];
        m_Normal[1] = normal[1];
        m_Normal[2] = normal[2];
    }
    m_WindingRule = windingRule;
    // The writers rely on 2 or 3 here: they store x and y unconditionally and have a z to store at
    // most.
    vertexSize = vertexSize < 2 ? 2 : (vertexSize > 3 ? 3 : vertexSize);
    // Triangles always fit: a smaller polygon size would overrun the elements.
    if (polygonSize < 3)
        polygonSize = 3;

    int result = 0;
    try
    {
        // Checked before the projection, which already calculates with the coordinates. The result
        // stays 0 on this path.
        if (m_Mesh != nullptr && !CoordinatesAreUsable(m_Mesh))
        {
            AbandonRun();
        }
        else if (m_Mesh != nullptr)
        {
            // The sweep works on the projected vertices, so s, t and the bounds must be set first.
            ProjectVertices();
            if (!SweepContours())
                throw TessAllocationFailure();

            // Contours need just the edges between inside and outside, so that output skips the
            // triangulation.
            const int ok = elementType == kTessBoundaryContours
                ? m_Mesh->MarkBoundaryEdges(1, true)
                : m_Mesh->TriangulateInsideFaces();
            if (!ok)
                throw TessAllocationFailure();

            if (elementType == kTessBoundaryContours)
                WriteBoundaryContours(vertexSize);
            else
                WritePolygons(elementType, polygonSize, vertexSize);

            DestroyTessMesh(&m_Settings, m_Mesh);
            m_Mesh = nullptr;
            // The writers report a refused allocation through the flag instead of throwing, so the
            // mesh is still destroyed normally. A failure noted earlier by AddContour also turns
            // the result into 0.
            result = m_OutOfMemory ? 0 : 1;
        }
    }
    catch (...)
    {
        // An allocation failed somewhere in the sweep: drop the whole run, so
        // the tessellator is ready for new contours.
        AbandonRun();
        FreeResults();
        result = 0;
    }
    // Cleared at the end and not at the start, where it would wipe out a failure that AddContour
    // recorded for this run.
    m_OutOfMemory = 0;
    return result;
}
