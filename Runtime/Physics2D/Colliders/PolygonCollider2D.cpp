/*
 * Stores a 2D outline as point paths and turns it into Box2D convex polygon fixtures. Edits,
 * defaults and loaded data all end up in m_Points; the editing methods then ask for a rebuild,
 * while defaults and loading change the points alone. A rebuild reaches CreateShapes, which finds
 * the body, has CreatePolygonShapes move each path into body space with TransformPath and
 * tessellate them together, and attaches the resulting pieces as fixtures. The pieces sit in one
 * temporary block that CreateShapes frees after the fixtures are made.
 */
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <cmath>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Tessellator/PolygonTessellator.h"
#include "Runtime/Physics2D/Colliders/PrimitiveColliders2D.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Points closer than this (squared) to the last kept one are dropped.
const float kPolygonPathWeldSquared = 2.5e-5f;
// Squared distance from the body origin beyond which a path is refused.
const float kPolygonPathMaxDistanceSquared = 1e12f;
// Serves both as the piece size asked of the tessellator and as the stride of its element array,
// so the two must stay equal. Box2D polygons hold at most 8 points by default.
const int kPolygonPieceVertices = 8;
// Paths up to this size transform into a stack buffer.
const size_t kStackPathPoints = 64;

Object* PolygonCollider2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PolygonCollider2D>(label);
}

// The stored form of the paths: "m_Points" (Polygon2D) > "m_Paths", a vector
// of vectors of points.
struct PolygonPathsTransfer
{
    Polygon2D* polygon;

    static const char* GetTypeString() { return "Polygon2D"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Paths travel through this temporary copy in both directions. Reading writes straight to
        // the Polygon2D and not through the collider's setters, so loading does not trigger a
        // rebuild per path.
        std::vector<dynamic_array<Vector2f> > paths;
        if (!transfer.IsReading())
        {
            paths.resize(polygon->GetPathCount());
            for (size_t i = 0; i < paths.size(); ++i)
                paths[i] = polygon->GetPath(i);
        }
        transfer.Transfer(paths, "m_Paths");
        if (transfer.IsReading())
        {
            // The count is set first so that every index passed to SetPath below exists.
            polygon->SetPathCount(paths.size());
            for (size_t i = 0; i < paths.size(); ++i)
                polygon->SetPath(static_cast<int>(i), paths[i].data(), paths[i].size());
        }
    }
};
}

PolygonCollider2D::PolygonCollider2D(MemLabelIdentifier label) : Collider2D(label) {}

PolygonCollider2D::~PolygonCollider2D() {}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    // The wrapper holds a pointer to the member, so reading fills m_Points itself.
    PolygonPathsTransfer paths = {&m_Points};
    transfer.Transfer(paths, "m_Points");
}

IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
INSTANTIATE_OBJECT_TRANSFER(PolygonCollider2D)

void PolygonCollider2D::Reset()
{
    Collider2D::Reset();
    CreatePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), false);
}

// Tries three sources in turn: the sprite's outline, the renderer's bounds, then a pentagon of
// radius 1 about the origin. None of them rebuilds the shapes, and without a game object the
// points stay as they are.
void PolygonCollider2D::ResetDefaults()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (Orvix::Component* spriteRenderer = go->QueryComponentExactClassID(ClassID_SpriteRenderer))
    {
        if (Object* sprite = GetRendererServices().GetSpriteRendererSprite(*spriteRenderer))
        {
            m_Points.GenerateFromSprite(*sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true);
            // A sprite that yields no path falls through to the pentagon.
            if (m_Points.GetPathCount() > 0)
                return;
        }
    }
    AABB bounds;
    if (GetRendererBounds(bounds))
    {
        const Vector3f& extent = bounds.GetExtent();
        float radius = extent.x > extent.y ? extent.x : extent.y;
        // The negated test catches NaN as well as zero, so the pentagon has a usable radius.
        // Extents of 2 and 0.5 give radius 2; flat bounds of 0 and 0 give 1.
        if (!(radius > 0.0f))
            radius = 1.0f;
        CreatePrimitive(5, Vector2f(radius, radius), Vector2f(bounds.GetCenter().x, bounds.GetCenter().y), false);
        return;
    }
    CreatePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), false);
}

int PolygonCollider2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (size_t i = 0; i < m_Points.GetPathCount(); ++i)
        total += m_Points.GetPath(i).size();
    return static_cast<int>(total);
}

void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool rebuild)
{
    dynamic_array<Vector2f> points(kMemTempAlloc);
    const float step = 6.2831855f / static_cast<float>(sides);
    float angle = 0.0f;
    for (int k = 0; k < sides; ++k)
    {
        // Sine on x and cosine on y start the walk at the top and turn it clockwise: 4 sides with
        // scale 1 and no offset give about (0,1), (1,0), (0,-1), (-1,0).
        points.push_back(Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle)));
        angle += step;
    }
    m_Points.SetOnePath(points.data(), points.size());
    if (rebuild)
        RecreateCollider(true, nullptr);
}

void PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    m_Points.SetOnePath(points, count);
    RecreateCollider(true, nullptr);
}

void PolygonCollider2D::SetPathCount(int count)
{
    // A negative count becomes 0 here, since a plain cast to size_t would turn it into a huge one.
    m_Points.SetPathCount(count > 0 ? static_cast<size_t>(count) : 0);
    RecreateCollider(true, nullptr);
}

void PolygonCollider2D::SetPath(int index, const Vector2f* points, size_t count)
{
    m_Points.SetPath(index, points, count);
    RecreateCollider(true, nullptr);
}

int PolygonCollider2D::TransformPath(const Polygon2D::Path& path, const Matrix4x4f& relative, const Vector2f& offset, Vector2f* out)
{
    int written = 0;
    for (const Vector2f& p : path)
    {
        const Vector3f q = relative.MultiplyPoint3(Vector3f(p.x + offset.x, p.y + offset.y, 0.0f));
        // One bad point refuses the whole path. The finite tests are needed because a NaN would
        // pass the distance comparison; z counts towards the distance though it is dropped
        // afterwards.
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
            q.x * q.x + q.y * q.y + q.z * q.z > kPolygonPathMaxDistanceSquared)
            return 0;
        const Vector2f flat(q.x, q.y);
        if (written == 0 || SqrMagnitude(flat - out[written - 1]) > kPolygonPathWeldSquared)
            out[written++] = flat;
    }
    return written;
}

// Feeds every usable path to one tessellation, so that paths can cut holes in each other, then
// copies each valid piece into the returned block. On a null return `shapes` is empty and nothing
// is left to free.
b2PolygonShape* PolygonCollider2D::CreatePolygonShapes(dynamic_array<const b2Shape*>& shapes, const Matrix4x4f& relative)
{
    shapes.clear();
    if (m_Points.GetPathCount() == 0)
        return nullptr;
    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    if (tess == nullptr)
        return nullptr;
    // The tessellator keeps pointers to the contours until it runs.
    std::vector<dynamic_array<Vector2f> > buffers;
    // Reserving for every path keeps push_back from reallocating while the tessellator holds
    // pointers into earlier buffers.
    buffers.reserve(m_Points.GetPathCount());
    Vector2f stackBuffer[kStackPathPoints];
    bool stackUsed = false;
    int contours = 0;
    for (size_t i = 0; i < m_Points.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = m_Points.GetPath(i);
        if (path.size() < 3)
            continue;
        Vector2f* buffer = nullptr;
        // The stack buffer serves one path at most, because its points must survive until
        // Tessellate runs. Two paths of 10 points use the stack for the first and the heap for the
        // second.
        if (!stackUsed && path.size() <= kStackPathPoints)
        {
            buffer = stackBuffer;
            stackUsed = true;
        }
        else
        {
            buffers.push_back(dynamic_array<Vector2f>(kMemTempAlloc));
            buffers.back().resize_uninitialized(path.size());
            buffer = buffers.back().data();
        }
        const int n = TransformPath(path, relative, m_Offset, buffer);
        tess->AddContour(2, buffer, sizeof(Vector2f), n);
        ++contours;
    }
    // Under the odd rule a path inside another is a hole, and a third inside that hole is solid
    // again, whatever their winding.
    const int ok = contours != 0 ? tess->Tessellate(kTessWindingOdd, kTessPolygons, kPolygonPieceVertices, 2, nullptr) : 0;
    const int elementCount = ok != 0 ? tess->GetElementCount() : 0;
    if (elementCount == 0)
    {
        DestroyPolygonTessellator(tess);
        return nullptr;
    }
    // Sized for every piece at once, so the pointers put into `shapes` stay valid. Refused pieces
    // do not advance `made`, which leaves unused entries at the end.
    b2PolygonShape* block = new b2PolygonShape[elementCount];
    const float* vertices = tess->GetVertices();
    const int* elements = tess->GetElements();
    const float skin = GetPhysics2DSolverTuning().polygonRadius;
    int made = 0;
    for (int e = 0; e < elementCount; ++e)
    {
        Vector2f kept[kPolygonPieceVertices];
        int count = 0;
        for (int k = 0; k < kPolygonPieceVertices; ++k)
        {
            const int index = elements[e * kPolygonPieceVertices + k];
            // A piece with fewer than 8 corners is padded with -1: a triangle has three indices,
            // then five of -1.
            if (index == -1)
                break;
            const Vector2f v(vertices[index * 2], vertices[index * 2 + 1]);
            if (count == 0 || SqrMagnitude(v - kept[count - 1]) > kPolygonPathWeldSquared)
                kept[count++] = v;
        }
        // Box2D's Set asserts on degenerate points, so a bad piece is turned away before it gets
        // there. The error state records the loss, and the other pieces are still built.
        if (count < 3 || !IsValidPolygonShape(kept, count))
        {
            SetErrorState(kCollider2DRemovedShapes);
            continue;
        }
        b2Vec2 points[kPolygonPieceVertices];
        for (int k = 0; k < count; ++k)
            points[k].Set(kept[k].x, kept[k].y);
        b2PolygonShape& shape = block[made++];
        shape.m_radius = skin;
        shape.Set(points, count);
        shapes.push_back(&shape);
    }
    // The vertex and element arrays are read from the tessellator up to this point, so it cannot
    // be destroyed sooner.
    DestroyPolygonTessellator(tess);
    if (made == 0)
    {
        delete[] block;
        return nullptr;
    }
    return block;
}

void PolygonCollider2D::CreateShapes(const Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    // Checked before the body is looked up. An inactive object leaves without an error state, but
    // an outline that cannot form a shape records one.
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
    {
        SetErrorState(kCollider2DNoShapes);
        return;
    }
    const BodyFrame frame = GetBodyFrame(ignore);
    if (frame.body == nullptr)
        return;
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    b2PolygonShape* block = CreatePolygonShapes(shapes, frame.matrix);
    if (block == nullptr)
    {
        SetErrorState(kCollider2DNoShapes);
        return;
    }
    b2FixtureDef def;
    CreateFixtures(frame.matrix, def, *frame.body, shapes.data(), static_cast<int>(shapes.size()));
    // Box2D clones a shape when it creates a fixture, so the block is no longer needed.
    delete[] block;
}

void RegisterClass_PolygonCollider2D()
{
    // The base class must have its record before a derived one names it as parent; registering it
    // on demand makes the call order of these functions unimportant.
    if (Object::GetClassRecord(ClassID_Collider2D) == nullptr)
        RegisterClassByID(ClassID_Collider2D);
    Object::RegisterClass(ClassID_PolygonCollider2D, ClassID_Collider2D, "PolygonCollider2D", sizeof(PolygonCollider2D),
                          &PolygonCollider2DFactory, false, true);
}

void InitializeClass_PolygonCollider2D()
{
    // Maps the stored name m_Poly to m_Points, the name Transfer asks for.
    RegisterRenamedField("PolygonCollider2D", "m_Poly", "m_Points");
}
