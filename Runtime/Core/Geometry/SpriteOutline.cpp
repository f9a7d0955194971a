/*
 * Turns the opaque area of an RGBA32 block into polygon outlines and, on request, into a triangle
 * list. Generation builds a corner grid, traces contours from a working copy of it and stores them
 * as simplified paths; it reduces and rounds the paths once all of them are known. The outline
 * object owns its paths and grids. The reading functions take it const, drop collinear points from
 * copies only, and return false while it has no paths.
 */
#include "Runtime/Core/Geometry/SpriteOutline.h"
#include <cmath>
#include <new>
#include "Runtime/Core/Geometry/SpriteOutlineSimplify.h"
#include "Runtime/Core/Geometry/SpriteOutlineTrace.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Tessellator/PolygonTessellator.h"

namespace
{
const float kCollinearTolerance = 0.0001f;
const float kSharedVertexTolerance = 0.00001f;

inline float RoundToPixel(float v)
{
    // Halves round towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(v + 0.5f);
}
}

OutlinePath::OutlinePath(MemLabelIdentifier label)
    : points(label), width(0), height(0), kind(kOutlinePathOuter), area(0.0f),
      minX(0.0f), minY(0.0f), maxX(0.0f), maxY(0.0f), savedPoints(label), workList(label)
{
}

SpriteOutline::SpriteOutline(MemLabelIdentifier label)
    : m_Label(label), m_Paths(label), m_ReferenceGrid(label), m_WorkingGrid(label)
{
}

SpriteOutline::~SpriteOutline()
{
    ClearPaths();
}

OutlinePath& SpriteOutline::AddPath()
{
    // The array holds pointers, so a returned reference stays valid while further paths are added,
    // until ClearPaths.
    void* memory = MallocInternal(sizeof(OutlinePath), alignof(OutlinePath), m_Label, 0, "", __LINE__);
    OutlinePath* path = new (memory) OutlinePath(m_Label);
    m_Paths.push_back(path);
    return *path;
}

void SpriteOutline::ClearPaths()
{
    for (size_t i = 0; i < m_Paths.size(); ++i)
    {
        // AddPath constructs in raw memory, so the destructor has to run by hand before the block
        // goes back under the label it was allocated with.
        m_Paths[i]->~OutlinePath();
        FreeWithLabel(m_Paths[i], m_Label);
    }
    m_Paths.clear_dealloc();
}

bool GenerateSpriteOutline(SpriteOutline& outline, const ColorRGBA32* pixels, int width, int height,
                           float reduction, int alphaTolerance, bool holeDetection, int dilation, float offset)
{
    // Old results go before the input is checked, so a failed call leaves no paths from an earlier
    // image behind.
    outline.ClearPaths();
    outline.GetReferenceGrid().Release();
    outline.GetWorkingGrid().Release();
    // Null pixels are accepted when one dimension is zero, since nothing would be read.
    if (width < 0 || height < 0 || (pixels == nullptr && width != 0 && height != 0))
        return false;
    if (width == 0 || height == 0)
        return true;

    BitGrid& reference = outline.GetReferenceGrid();
    BitGrid& working = outline.GetWorkingGrid();
    if (!BuildAlphaCornerGrid(pixels, width, height, alphaTolerance, dilation, reference, outline.GetLabel()))
        return false;
    if (!working.CopyFrom(reference))
        return false;

    const bool automatic = reduction < 0.0f;
    // For 64 x 64 pixels this is 1024 square pixels; it matters in automatic mode only.
    const float smallHoleArea = static_cast<float>(width) * static_cast<float>(height) / 4.0f;
    dynamic_array<ContourCorner> corners(outline.GetLabel());
    size_t scanFrom = 0;
    int kind = 0;
    float area = 0.0f;
    float totalArea = 0.0f;
    while (FindNextContour(working, reference, scanFrom, corners, kind, area))
    {
        if (kind == kOutlinePathHole && (!holeDetection || (automatic && area < smallHoleArea)))
            continue;
        OutlinePath& path = outline.AddPath();
        BuildOutlinePath(path, corners.data(), corners.size(), kind, area, width, height, offset);
        totalArea += kind == kOutlinePathOuter ? area : -area;
    }

    // Automatic reduction needs the point counts and net area of all kept paths, so no path can be
    // reduced before tracing has finished.
    if (automatic)
        reduction = ComputeAutomaticReduction(outline, totalArea);
    for (int i = 0; i < outline.GetPathCount(); ++i)
    {
        OutlinePath& path = outline.GetPath(i);
        ReduceOutlinePath(path, reduction);
        for (size_t k = 0; k < path.points.size(); ++k)
        {
            // savedPoints keeps its fractions, so another reduction would start from unrounded
            // positions.
            path.points[k].x = RoundToPixel(path.points[k].x);
            path.points[k].y = RoundToPixel(path.points[k].y);
        }
    }
    return true;
}

bool CopyOutlinePath(const SpriteOutline& outline, int pathIndex, OutlinePath& outPath)
{
    if (pathIndex < 0 || pathIndex >= outline.GetPathCount())
        return false;
    outPath = outline.GetPath(pathIndex);
    // Rounding can make neighbours coincide or line up; they are dropped from the copy only.
    RemoveCollinearOutlinePoints(outPath);
    return true;
}

bool IsPointOnSegment(float px, float py, float ax, float ay, float bx, float by, float tolerance)
{
    const float abx = bx - ax, aby = by - ay;
    const float apx = px - ax, apy = py - ay;
    const float lengthSquared = abx * abx + aby * aby;
    float t = 0.0f;
    if (lengthSquared > 0.0f)
    {
        t = (apx * abx + apy * aby) / lengthSquared;
        // Clamping measures points beyond an end to that end: with a = (0, 0), b = (4, 0) and p =
        // (6, 0), t falls from 1.5 to 1 and the distance is 2.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    const float dx = apx - t * abx, dy = apy - t * aby;
    return std::sqrt(dx * dx + dy * dy) <= tolerance;
}

void RemoveCollinearOutlinePoints(OutlinePath& path)
{
    dynamic_array<OutlinePoint>& p = path.points;
    size_t i = 0;
    while (i + 2 < p.size())
    {
        if (IsPointOnSegment(p[i + 1].x, p[i + 1].y, p[i].x, p[i].y, p[i + 2].x, p[i + 2].y, kCollinearTolerance))
            p.erase(p.begin() + i + 1); // test the same start again
        else
            ++i;
    }
    // The loop cannot drop either end of the array, so the closing edge is handled here; the last
    // point is then tested against the possibly new first one.
    if (p.size() > 2 && IsPointOnSegment(p[0].x, p[0].y, p.back().x, p.back().y, p[1].x, p[1].y, kCollinearTolerance))
        p.erase(p.begin());
    const size_t n = p.size();
    if (n > 2 && IsPointOnSegment(p[n - 1].x, p[n - 1].y, p[n - 2].x, p[n - 2].y, p[0].x, p[0].y, kCollinearTolerance))
        p.pop_back();
}

bool TriangulateSpriteOutline(const SpriteOutline& outline, dynamic_array<Vector2f>& outVertices,
                              dynamic_array<int>& outIndices)
{
    if (outline.GetPathCount() == 0)
        return false;
    outVertices.clear();
    outIndices.clear();

    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    if (tess == nullptr)
        return false;
    OutlinePath contour(outline.GetLabel());
    for (int i = 0; i < outline.GetPathCount(); ++i)
    {
        const OutlinePath& path = outline.GetPath(i);
        contour.points.assign(path.points.begin(), path.points.end());
        RemoveCollinearOutlinePoints(contour);
        if (contour.points.empty())
            continue;
        // The tessellator copies the contour at once.
        tess->AddContour(2, contour.points.data(), static_cast<int>(sizeof(OutlinePoint)),
                         static_cast<int>(contour.points.size()));
    }

    // Counter-clockwise outers wind +1 and clockwise holes -1, so a hole inside one outer sums to
    // 0 and stays empty. Elements are triangles of three indices, vertices are pairs of floats.
    const int ok = tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr);
    if (ok)
    {
        const float* vertices = tess->GetVertices();
        const int* elements = tess->GetElements();
        const int triangles = tess->GetElementCount();
        for (int t = 0; t < triangles; ++t)
        {
            const int* corner = elements + t * 3;
            // A negative index marks a corner that is not there, so the element is no full
            // triangle.
            if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0)
                continue;
            for (int k = 0; k < 3; ++k)
            {
                const float x = vertices[corner[k] * 2];
                const float y = vertices[corner[k] * 2 + 1];
                // Matching happens before rounding, so vertices that meet only after rounding to
                // the same pixel remain separate entries.
                outIndices.push_back(FindOrAddOutlineVertex(outVertices, x, y));
            }
        }
        for (size_t v = 0; v < outVertices.size(); ++v)
        {
            outVertices[v].x = RoundToPixel(outVertices[v].x);
            outVertices[v].y = RoundToPixel(outVertices[v].y);
        }
    }
    DestroyPolygonTessellator(tess);
    return ok != 0;
}

int FindOrAddOutlineVertex(dynamic_array<Vector2f>& vertices, float x, float y)
{
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        if (std::fabs(vertices[v].x - x) <= kSharedVertexTolerance && std::fabs(vertices[v].y - y) <= kSharedVertexTolerance)
            return static_cast<int>(v);
    }
    vertices.push_back(Vector2f(x, y));
    return static_cast<int>(vertices.size() - 1);
}

bool GetOutlineRect(const SpriteOutline& outline, Rectf& outRect)
{
    const int count = outline.GetPathCount();
    if (count == 0)
        return false;
    const OutlinePath& first = outline.GetPath(0);
    // Starting from the first path rather than from zeros keeps the origin out of the rectangle.
    // These bounds date from before reduction and rounding.
    float minX = first.minX, minY = first.minY, maxX = first.maxX, maxY = first.maxY;
    for (int i = 1; i < count; ++i)
    {
        const OutlinePath& path = outline.GetPath(i);
        if (path.minX < minX) minX = path.minX;
        if (path.minY < minY) minY = path.minY;
        if (path.maxX > maxX) maxX = path.maxX;
        if (path.maxY > maxY) maxY = path.maxY;
    }
    outRect.Set(minX, minY, maxX - minX, maxY - minY);
    return true;
}
