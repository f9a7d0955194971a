/*
 * Computes the corners and bounding spheres of view and light volumes, and clips polygons and
 * hulls by planes. kRingSigns fixes the corner order that the slice functions and the hull's face
 * table depend on. ClipPolygonByPlane is the shared core: CalculatePolygonsScreenRect runs it once
 * per polygon before projecting, and ClipHullToBoxAndExtrude runs it on each hull face for six box
 * planes in turn. No state is kept between calls; results go to buffers the caller supplies.
 */
#include "Runtime/Core/Geometry/FrustumGeometry.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include <cmath>

static_assert(alignof(Vector3f) == alignof(float), "FrustumGeometry.h names dynamic_array<Vector3f> by its alignment");

namespace
{
// (x, y, z, 1) through the full 4x4 with the division by w; degenerate w gives the origin.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // The matrix is indexed column by column, so elements 12 to 14 are the translation and 3, 7,
    // 11 and 15 form the w row.
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    float invW = 1.0f / w;
    return Vector3f(x * invW, y * invW, z * invW);
}

// x and y signs of one ring, walked around its edge so that neighbouring entries share a side.
// Reordering them would break the face table in ClipHullToBoxAndExtrude and the corner picks of
// the bounding sphere.
const float kRingSigns[4][2] = { { -1.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f } };
}

void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        // The low two bits choose the ring position and the upper half is far: i = 6 has i & 3 =
        // 2, giving clip point (1, 1, 1).
        Vector3f clip(kRingSigns[i & 3][0], kRingSigns[i & 3][1], i < 4 ? -1.0f : 1.0f);
        corners[i] = ProjectPoint(clipToWorld, clip);
    }
}

void CalculateFrustumSliceCorners(const Vector3f corners[8], float a, float b, Vector3f slice[8])
{
    for (int i = 0; i < 4; ++i)
    {
        // slice must be a different array from corners, because slice[i] is written before
        // corners[i] is read again for the far ring. The fractions are not clamped, so values
        // outside 0 to 1 extend past the rings.
        slice[i] = corners[i] * (1.0f - a) + corners[i + 4] * a;
        slice[i + 4] = corners[i] * (1.0f - b) + corners[i + 4] * b;
    }
}

void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f points[4] = { corners[0], corners[3], corners[5], corners[7] };

    // Try the spheres on the far diagonal (P2, P3) and on the near edge (P0, P1) first.
    const int diameters[2][4] = { { 2, 3, 0, 1 }, { 0, 1, 2, 3 } };
    // Each row names the pair that spans the diameter, then the two points to check against it. If
    // both lie within, no smaller sphere can hold the four points, since any such sphere must span
    // that pair.
    for (const int* pair : diameters)
    {
        Vector3f trialCenter = (points[pair[0]] + points[pair[1]]) * 0.5f;
        float sqrRadius = SqrMagnitude(points[pair[0]] - trialCenter);
        if (SqrMagnitude(points[pair[2]] - trialCenter) <= sqrRadius &&
            SqrMagnitude(points[pair[3]] - trialCenter) <= sqrRadius)
        {
            center = trialCenter;
            radius = std::sqrt(sqrRadius);
            return;
        }
    }
    // Neither diameter was enough, so the sphere has to pass through all four points.
    CalculateSphereThroughFourPoints(points, center, radius);
}

void CalculateSphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    float s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = SqrMagnitude(points[i]);

    // Rows are the points; the columns are chosen per determinant.
    enum Column { kX, kY, kZ, kS, kOne };
    // Captures points and s by reference and fills one column per argument, so each determinant
    // below differs only in which column is replaced.
    auto determinant = [&](Column c0, Column c1, Column c2, Column c3) {
        Matrix4x4f m;
        const Column columns[4] = { c0, c1, c2, c3 };
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
            {
                switch (columns[col])
                {
                    case kX: m.Get(row, col) = points[row].x; break;
                    case kY: m.Get(row, col) = points[row].y; break;
                    case kZ: m.Get(row, col) = points[row].z; break;
                    case kS: m.Get(row, col) = s[row]; break;
                    case kOne: m.Get(row, col) = 1.0f; break;
                }
            }
        return m.GetDeterminant();
    };

    // Cramer's rule on s = 2 * dot(center, p) + k, which holds for each point p on the sphere.
    // This determinant is the shared divisor and is zero when the points are coplanar.
    double a = determinant(kX, kY, kZ, kOne);
    double dx = determinant(kS, kY, kZ, kOne);
    double dy = determinant(kX, kS, kZ, kOne);
    double dz = determinant(kX, kY, kS, kOne);
    double c = determinant(kS, kX, kY, kZ);

    center = Vector3f(static_cast<float>(dx * 0.5 / a), static_cast<float>(dy * 0.5 / a), static_cast<float>(dz * 0.5 / a));
    // c / a equals |center|^2 - radius^2. For points (1,0,0), (-1,0,0), (0,1,0) and (0,0,1) the
    // centre is the origin and c / a is -1, so the radius is 1.
    radius = static_cast<float>(std::sqrt(static_cast<double>(SqrMagnitude(center)) - c / a));
}

void CalculateSpotLightPyramid(float range, float divisor, const Matrix4x4f& lightToWorld, Vector3f points[5])
{
    // Range 10 with divisor 2 gives h = 5, a base 10 wide at z = 10 before lightToWorld is
    // applied. A larger divisor makes the pyramid narrower.
    float h = range / divisor;
    points[0] = lightToWorld.GetPosition();
    for (int i = 0; i < 4; ++i)
        points[i + 1] = lightToWorld.MultiplyPoint3(Vector3f(kRingSigns[i][0] * h, kRingSigns[i][1] * h, range));
}

bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane,
                        uint8_t& clippedCount, Vector3f* clipped, Vector3f* crossings, uint8_t& crossingCount)
{
    // Fewer than three vertices make no polygon. crossingCount is left as it was.
    if (vertexCount <= 2)
    {
        clippedCount = 0;
        return false;
    }

    int count = 0;
    auto emit = [&](const Vector3f& p) {
        // The count is a byte: saturate rather than wrap and overrun the caller's buffer.
        if (count < 255)
            clipped[count++] = p;
    };
    auto emitCrossing = [&](const Vector3f& a, const Vector3f& b) {
        Vector3f crossing;
        // This also fails for an edge almost parallel to the plane; such an edge then adds no
        // crossing.
        if (!IntersectSegmentPlane(a, b, plane, &crossing))
            return;
        emit(crossing);
        // Appends after the crossings already there and does not reset the count, so the hull clip
        // can gather the cuts of several faces in one list.
        if (crossingCount < 255)
            crossings[crossingCount++] = crossing;
    };

    // A vertex exactly on the plane has distance 0 and counts as in front.
    bool startBehind = plane.GetDistanceToPoint(vertices[0]) < 0.0f;
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& start = vertices[i];
        const Vector3f& end = vertices[i + 1 < vertexCount ? i + 1 : 0];
        bool endBehind = plane.GetDistanceToPoint(end) < 0.0f;
        // Each edge emits its end vertex; its start was dealt with by the edge before. Square
        // (0,0), (2,0), (2,2), (0,2) cut to x >= 1 gives (1,0), (2,0), (2,2), (1,2), with two
        // crossings.
        if (!startBehind && !endBehind)
            emit(end);
        else if (!startBehind && endBehind)
            emitCrossing(start, end);
        else if (startBehind && !endBehind)
        {
            emitCrossing(start, end);
            emit(end);
        }
        startBehind = endBehind;
    }
    clippedCount = static_cast<uint8_t>(count);
    return count > 0;
}

void CalculatePolygonsScreenRect(const Vector3f* vertices, const uint8_t* polygonCounts, uint8_t polygonCount,
                                 const Plane& clipPlane, const Matrix4x4f& projection, MinMaxAABB& box)
{
    // Each polygon is clipped and accumulated on its own, so the buffers are sized for the
    // largest polygon a byte count can describe and no input can overrun them.
    Vector3f clipped[255];
    Vector3f crossings[255];
    const Vector3f* polygon = vertices;
    for (int k = 0; k < polygonCount; ++k)
    {
        uint8_t count = polygonCounts[k];
        uint8_t clippedCount = 0;
        // Must start at zero for each polygon, as the clip appends to crossings and that buffer
        // holds one polygon's worth.
        uint8_t crossingCount = 0;
        // Clipping comes before projection, so vertices behind clipPlane do not reach the division
        // by w.
        ClipPolygonByPlane(count, polygon, clipPlane, clippedCount, clipped, crossings, crossingCount);
        for (int i = 0; i < clippedCount; ++i)
            box.Encapsulate(ProjectPoint(projection, clipped[i]));
        polygon += count;
    }

    // Only the outer side of each bound is clamped. If nothing was visible, an empty box stays
    // empty: +infinity is not below -1 and -infinity is not above 1.
    if (box.m_Min.x < -1.0f) box.m_Min.x = -1.0f;
    if (box.m_Min.y < -1.0f) box.m_Min.y = -1.0f;
    if (box.m_Max.x > 1.0f) box.m_Max.x = 1.0f;
    if (box.m_Max.y > 1.0f) box.m_Max.y = 1.0f;
}

namespace
{
// Faces of the clipped hull. Fixed storage: a convex face gains at most one vertex per
// plane and each pass adds at most one cap, so these bounds are far above what a hull of
// eight corners reaches; a face that would not fit is clipped no further and dropped.
const int kMaxHullFaces = 16;
const int kMaxHullVertices = 512;

// Vertices of all faces are packed back to back, with counts giving the length of each run. No
// start offsets are stored, so faces have to be walked in order.
struct HullFaces
{
    int faceCount;
    int vertexCount;
    uint8_t counts[kMaxHullFaces];
    Vector3f vertices[kMaxHullVertices];

    void Clear() { faceCount = 0; vertexCount = 0; }
    int Room() const { return kMaxHullVertices - vertexCount; }
    bool CanAddFace(int vertices) const { return faceCount < kMaxHullFaces && vertices <= Room(); }
};

// Slab clip of p + t * dir for t in [0, 1e30]; writes the exit parameter.
bool ExitParameterInBox(const Vector3f& p, const Vector3f& dir, const MinMaxAABB& box, float& exit)
{
    float tMin = 0.0f;
    float tMax = 1e30f;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(dir[i]) <= 1e-10f)
        {
            // Almost parallel to this pair of sides: the point is either between them for the
            // whole ray or the ray misses.
            if (p[i] < box.m_Min[i] || p[i] > box.m_Max[i])
                return false;
            continue;
        }
        float invDir = 1.0f / dir[i];
        float t1 = (box.m_Min[i] - p[i]) * invDir;
        float t2 = (box.m_Max[i] - p[i]) * invDir;
        // A negative direction component meets the max side first, so the two are swapped to keep
        // t1 as entry and t2 as exit.
        if (t1 > t2)
        {
            float t = t1;
            t1 = t2;
            t2 = t;
        }
        if (t1 > tMin)
            tMin = t1;
        if (t2 < tMax)
            tMax = t2;
        if (tMin > tMax)
            return false;
    }
    exit = tMax;
    return true;
}
}

void ClipHullToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& sceneBox,
                             dynamic_array<Vector3f, alignof(float)>& points)
{
    // Indexes into the ring order: near, far, then the four sides. Each hull edge belongs to two
    // faces, so a cut edge adds its crossing twice.
    static const int kFaceCorners[6][4] = {
        { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 },
    };
    const Vector3f& mn = sceneBox.m_Min;
    const Vector3f& mx = sceneBox.m_Max;
    // Normals point into the box, so the kept side has distance >= 0. With mn.y = -2, a point at y
    // = 1 gets 1 + 2 = 3.
    const Plane planes[6] = {
        Plane(0.0f, 1.0f, 0.0f, -mn.y), Plane(0.0f, -1.0f, 0.0f, mx.y),
        Plane(1.0f, 0.0f, 0.0f, -mn.x), Plane(-1.0f, 0.0f, 0.0f, mx.x),
        Plane(0.0f, 0.0f, 1.0f, -mn.z), Plane(0.0f, 0.0f, -1.0f, mx.z),
    };

    // Each pass reads one buffer and writes the other, then the pointers swap, since a clipped
    // face can have more vertices than its source.
    HullFaces buffers[2];
    HullFaces* current = &buffers[0];
    HullFaces* next = &buffers[1];
    current->Clear();
    for (int f = 0; f < 6; ++f)
    {
        current->counts[f] = 4;
        for (int v = 0; v < 4; ++v)
            current->vertices[f * 4 + v] = corners[kFaceCorners[f][v]];
    }
    current->faceCount = 6;
    current->vertexCount = 24;

    Vector3f crossings[kMaxHullVertices];
    for (int p = 0; p < 6; ++p)
    {
        next->Clear();
        uint8_t crossingCount = 0;
        const Vector3f* face = current->vertices;
        for (int f = 0; f < current->faceCount; ++f)
        {
            uint8_t count = current->counts[f];
            // The clip needs room for its output and the crossings it may add.
            if (next->faceCount < kMaxHullFaces && GetClipPolygonCapacity(count) <= next->Room() &&
                crossingCount + count <= 255)
            {
                uint8_t clippedCount = 0;
                // The output goes straight to the free end of next. The totals move on only if
                // something remains, so the space of a face clipped away is reused.
                if (ClipPolygonByPlane(count, face, planes[p], clippedCount, next->vertices + next->vertexCount,
                                       crossings, crossingCount))
                {
                    next->counts[next->faceCount++] = clippedCount;
                    next->vertexCount += clippedCount;
                }
            }
            face += count;
        }
        // The crossings close the hull where the plane cut it; the last plane's cap is
        // not needed as no pass follows.
        if (crossingCount > 0 && p < 5 && next->CanAddFace(crossingCount))
        {
            // The cap becomes a normal face, so the planes still to come clip it too.
            for (int i = 0; i < crossingCount; ++i)
                next->vertices[next->vertexCount + i] = crossings[i];
            next->counts[next->faceCount++] = crossingCount;
            next->vertexCount += crossingCount;
        }
        HullFaces* t = current;
        current = next;
        next = t;
    }

    // The hull lies wholly outside the box, and points is left unchanged.
    if (current->faceCount == 0)
        return;

    // Upper bound of two points per vertex. A hull wholly inside the box keeps 6 faces of 4
    // vertices, so 24 vertices and up to 48 points, with each corner repeated by the three faces
    // that share it.
    points.reserve(points.size() + 2 * static_cast<size_t>(current->vertexCount));
    Vector3f extrude = -direction;
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f& p = current->vertices[i];
        points.push_back(p);
        float exit;
        // A vertex that rounding leaves just outside the box may have no exit point; the vertex
        // itself is still kept.
        if (ExitParameterInBox(p, extrude, sceneBox, exit) && exit >= 0.0f)
            points.push_back(p + extrude * exit);
    }
}
