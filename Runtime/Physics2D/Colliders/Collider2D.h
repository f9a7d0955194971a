#pragma once
#include <cstdint>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class PhysicsMaterial2D;
class Rigidbody2D;

// What went wrong at the last build of a collider's shapes.
enum Collider2DErrorState
{
    kCollider2DNoError = 0,
    kCollider2DNoShapes = 1,      // no shape could be built from the settings
    kCollider2DRemovedShapes = 2  // some pieces of the outline were dropped
};

// The density of every collider's fixtures.
const float kCollider2DDensity = 1.0f;

// Box2D works a dynamic body's mass out itself whenever a fixture comes or goes
// or the body's type or rotation lock changes, and asserts when a small shape far
// from the body origin has its inertia rounded away. The engine's mass rule
// (Rigidbody2D::ApplyMassRule) replaces that result anyway, so while a shield
// lives the body's fixtures have no density and Box2D leaves them out; at its end
// every fixture of the body has kCollider2DDensity again.
class Box2DMassResetShield2D
{
public:
    explicit Box2DMassResetShield2D(b2Body& body);
    ~Box2DMassResetShield2D();
    Box2DMassResetShield2D(const Box2DMassResetShield2D&) = delete;
    Box2DMassResetShield2D& operator=(const Box2DMassResetShield2D&) = delete;

private:
    b2Body* m_Body; // null for a static body, whose mass Box2D never works out
};

// Class 53 (abstract): a 2D collision shape. While enabled and active it
// owns Box2D fixtures (their user data is the collider), all on one body;
// the shapes are given in that body's space. Subclasses build the shapes.
// Main thread.
class Collider2D : public Behaviour
{
public:
    explicit Collider2D(MemLabelIdentifier label);
    ~Collider2D() override;

    ORVIX_DECLARE_CLASS_ID(Collider2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // Builds the shapes and hands them to CreateFixtures; never on `ignore`'s body.
    virtual void CreateShapes(const Rigidbody2D* ignore) = 0;

    // Destroys the fixtures, then rebuilds them when enabled and active.
    void RecreateCollider(bool reportExits, const Rigidbody2D* ignore);
    void DestroyFixtures(bool reportExits);
    // The body the shapes go on and the matrix from collider space into its space.
    struct BodyFrame
    {
        b2Body* body = nullptr;
        Matrix4x4f matrix;
    };
    BodyFrame GetBodyFrame(const Rigidbody2D* ignore) const;
    // The rigidbody of the fixtures' body, or null (no fixtures, or the static ground body).
    Rigidbody2D* GetAttachedRigidbody() const;
    b2Body* GetFixtureBody() const;
    // Box2D asks the pair filter again for every fixture.
    void RefilterFixtures();
    AABB GetBounds() const;
    bool OverlapPoint(const Vector2f& point) const;
    // Whether the contact listener holds an enabled contact with `other` (or with a layer in the mask).
    bool IsTouching(const Collider2D* other) const;
    bool IsTouchingLayers(int layerMask) const;
    // The transform-change filter: rebuilds only when the placement on the body changed.
    void TransformChanged(int mask);

    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetUsedByEffector(bool used);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetOffset(const Vector2f& offset);
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }

    int GetShapeCount() const { return static_cast<int>(m_Fixtures.size()); }
    b2Fixture* GetFixture(int index) const { return m_Fixtures[index]; }
    int GetErrorState() const { return m_ErrorState; }
    const Matrix4x4f& GetRelativeMatrix() const { return m_RelativeMatrix; }
    Object* GetEffector() const { return m_Effector; }
    void SetEffector(Object* effector) { m_Effector = effector; }
    bool IsGameObjectActive() const;

    // The collider a fixture belongs to (its user data), or null.
    static Collider2D* FromFixture(b2Fixture* fixture);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // Friction, restitution, density, sensor flag and user data onto `def`,
    // then one fixture per shape (or one from `def` itself when none are given).
    void CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& def, b2Body& body, const b2Shape* const* shapes, int shapeCount);
    void SetErrorState(int state) { m_ErrorState = state; }
    // The bounds of the game object's renderer in the game object's space; false without a
    // renderer or with empty bounds. New colliders fit themselves to them.
    bool GetRendererBounds(AABB& bounds) const;

    PPtr<PhysicsMaterial2D> m_Material;
    Vector2f m_Offset;
    bool m_IsTrigger;
    bool m_UsedByEffector;

private:
    int m_ErrorState;
    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_RelativeMatrix;
    Vector3f m_BodyOwnerScale;
    Object* m_Effector; // the game object's Effector2D, or null
};

// Point p of collider space through `matrix`, z dropped.
Vector2f TransformPoint2D(const Matrix4x4f& matrix, const Vector2f& p);

void RegisterClass_Collider2D();
void InitializeClass_Collider2D();
