#pragma once
#include "Runtime/Physics2D/Colliders/Collider2D.h"

// Class 61: a box of m_Size (before the transform's scale) around m_Offset.
class BoxCollider2D : public Collider2D
{
public:
    explicit BoxCollider2D(MemLabelIdentifier label);
    ~BoxCollider2D() override;

    ORVIX_DECLARE_CLASS_ID(BoxCollider2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Fits the box to the renderer's bounds; the shapes are not built yet.
    void ResetDefaults() override;
    void CheckConsistency() override;
    void CreateShapes(const Rigidbody2D* ignore) override;

    // Components not above 1e-4 become 1e-4; changes under 1e-5 are ignored.
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }

private:
    Vector2f m_Size;
};

// Class 58: a circle of m_Radius around m_Offset, scaled by the larger
// axis of the transform's world scale (never an ellipse).
class CircleCollider2D : public Collider2D
{
public:
    explicit CircleCollider2D(MemLabelIdentifier label);
    ~CircleCollider2D() override;

    ORVIX_DECLARE_CLASS_ID(CircleCollider2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Fits the circle round the renderer's bounds; the shapes are not built yet.
    void ResetDefaults() override;
    void CheckConsistency() override;
    void CreateShapes(const Rigidbody2D* ignore) override;

    // Kept in [1e-4, 1e6]; changes up to 1e-6 are ignored.
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }

private:
    float m_Radius;
};

// Whether Box2D accepts the points as a polygon: 3 to 8 points that stay
// apart after welding, a closed convex hull, edges and area above epsilon.
bool IsValidPolygonShape(const Vector2f* points, int count);

void RegisterClass_BoxCollider2D();
void RegisterClass_CircleCollider2D();
