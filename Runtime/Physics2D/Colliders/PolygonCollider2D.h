#pragma once
#include "Runtime/GfxDevice/Batching/Polygon2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"

class b2PolygonShape;

// Class 60: closed paths (islands and holes, any winding) in collider space,
// tessellated under the odd rule into convex pieces of at most 8 vertices,
// one fixture per valid piece.
class PolygonCollider2D : public Collider2D
{
public:
    explicit PolygonCollider2D(MemLabelIdentifier label);
    ~PolygonCollider2D() override;

    ORVIX_DECLARE_CLASS_ID(PolygonCollider2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Takes the outline of the sprite drawn beside it, else a pentagon round the renderer's bounds.
    void ResetDefaults() override;
    void CreateShapes(const Rigidbody2D* ignore) override;

    Polygon2D& GetPolygon() { return m_Points; }
    const Polygon2D& GetPolygon() const { return m_Points; }
    int GetTotalPointCount() const;

    // One regular polygon, first point straight above the offset, clockwise.
    // No argument checks (the script call checks).
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool rebuild);
    // Path changes that rebuild the shapes.
    void SetPoints(const Vector2f* points, size_t count);
    void SetPathCount(int count);
    void SetPath(int index, const Vector2f* points, size_t count);

    // The path offset and taken through `relative` into `out` (room for every
    // point), dropping points too close to the last written one. 0 when a
    // point is not finite or farther than 1e6 from the body origin.
    static int TransformPath(const Polygon2D::Path& path, const Matrix4x4f& relative, const Vector2f& offset, Vector2f* out);
    // The convex pieces in body space; `shapes` gets one pointer per piece
    // into the returned block (delete[] by the caller). Null when none.
    b2PolygonShape* CreatePolygonShapes(dynamic_array<const b2Shape*>& shapes, const Matrix4x4f& relative);

private:
    Polygon2D m_Points;
};

void RegisterClass_PolygonCollider2D();
void InitializeClass_PolygonCollider2D();
