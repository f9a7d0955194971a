#pragma once
#include "Runtime/Physics2D/Colliders/Collider2D.h"

// Class 68: an open polyline of m_Points (collider space) as one Box2D
// chain without ghost vertices.
class EdgeCollider2D : public Collider2D
{
public:
    explicit EdgeCollider2D(MemLabelIdentifier label);
    ~EdgeCollider2D() override;

    ORVIX_DECLARE_CLASS_ID(EdgeCollider2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // A horizontal segment across the renderer's bounds.
    void ResetDefaults() override;
    void CreateShapes(const Rigidbody2D* ignore) override;

    // False (nothing changed) for fewer than two points; otherwise copies them and rebuilds.
    bool SetPoints(const Vector2f* points, int count);
    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    int GetEdgeCount() const { return static_cast<int>(m_Points.size()) - 1; }
    // The offset points through `relative`, dropping each that lies too close
    // to the last one written; returns how many were written to `out`.
    int TransformPoints(const Matrix4x4f& relative, Vector2f* out) const;

private:
    // The unit segment along x, without a rebuild.
    void SetDefaultPoints();

    dynamic_array<Vector2f> m_Points;
};

void RegisterClass_EdgeCollider2D();
