/*
 * Builds the collision shape of a mesh: finds or cooks a kit mesh, wraps it with a scale as
 * geometry and hands that to the base collider. Create rebuilds the whole shape, while
 * ScaleChanged swaps the geometry of the existing one. Both go through GetMeshAndScale, which
 * picks either a mesh shared between colliders or one baked for this collider, and leaves the
 * choice in m_SharedMesh. That flag then decides whether this collider has to release the mesh.
 * Setters on an inactive collider only store their value.
 */
#include "Runtime/Physics3D/Meshes/MeshCollider.h"

#include <cmath>

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsInterfaces.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Physics3D/Meshes/MeshCooking.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

ORVIX_PPTR_TYPE_STRING(Mesh)

namespace
{
const char* const kConcaveTriggerMessage = "Triggers on concave MeshColliders are not supported";
// A skew above this in the world scale cannot be a mesh scale.
const float kMeshScaleSkewTolerance = 0.01f;

Object* MeshColliderFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MeshCollider>(label);
}

// Drops the shape and the mesh registration but keeps m_Mesh.
void HandleMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

// A mesh scale here is just three non-negative factors. Factors (2, 1, 3) can be used as they are,
// while (-1, 1, 1) or an off-diagonal 0.02 needs the matrix baked into the vertices. An
// off-diagonal 0.005 is ignored.
bool ScaleNeedsBaking(const Matrix4x4f& scale, int transformType)
{
    if (!(transformType & kNonUniformScaleTransform))
        return false;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const float value = scale.Get(row, column);
            if (row == column ? value < 0.0f : std::fabs(value) > kMeshScaleSkewTolerance)
                return true;
        }
    }
    return false;
}

// The geometry of a cooked mesh at a scale.
physx::PxGeometryHolder MeshGeometry(void* mesh, bool convex, const Vector3f& scale)
{
    const physx::PxMeshScale meshScale(ToPx(scale), physx::PxQuat());
    // The mesh comes untyped, so convex must be the flag it was cooked with; otherwise the cast
    // names the wrong type.
    if (convex)
        return physx::PxGeometryHolder(physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(mesh), meshScale));
    return physx::PxGeometryHolder(physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(mesh), meshScale));
}
}

MeshCollider::MeshCollider(MemLabelIdentifier label)
    : Collider(label), m_Convex(false), m_SharedMesh(false), m_FlippedTriangles(false), m_MeshUserNode(this),
      m_Warning("Non-convex MeshColliders with non-kinematic Rigidbodies are no longer supported in Orvix 5.0.")
{
}

MeshCollider::~MeshCollider() {}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
INSTANTIATE_OBJECT_TRANSFER(MeshCollider)

Object* MeshCollider::GetSharedMeshObject() const
{
    return DereferenceInstanceID(m_Mesh.GetInstanceID(), kDereferenceMainThread);
}

void MeshCollider::Reset()
{
    Collider::Reset();
    Orvix::GameObject* go = GetGameObjectPtr();
    Orvix::Component* filter = go != nullptr ? go->QueryComponentByType(ClassID_MeshFilter) : nullptr;
    // A mesh that is already set is kept; only an empty collider takes over the one from the mesh
    // filter beside it.
    if (filter != nullptr && m_Mesh.IsNull())
    {
        Object* mesh = GetRendererServices().GetMeshFilterMesh(*filter);
        m_Mesh.SetInstanceID(mesh != nullptr ? mesh->GetInstanceID() : 0);
        if (!m_Mesh.IsNull() && go->IsActiveInHierarchy())
            Create(nullptr);
    }
    m_Convex = false;
}

// On null, which covers a missing mesh and one without vertices or primitives, scale is not
// written, so callers must test the result first. Otherwise m_SharedMesh and m_FlippedTriangles
// are updated for the mesh returned.
void* MeshCollider::GetMeshAndScale(Vector3f& scale)
{
    Object* mesh = GetSharedMeshObject();
    MeshCollisionView view = {};
    if (mesh == nullptr || !GetRendererServices().GetMeshCollisionView(*mesh, view) || view.vertexCount == 0 ||
        CountMeshPrimitives(view) == 0)
        return nullptr;
    Matrix4x4f scaleMatrix;
    const Transform* transform = GetTransformPtr();
    const int type = transform != nullptr ? transform->GetWorldScaleMatrix(scaleMatrix) : kNoScaleTransform;
    if (!ScaleNeedsBaking(scaleMatrix, type) && !view.cookPerCollider)
    {
        // The shared mesh is cooked without this collider's scale, so the geometry carries it.
        scale = Vector3f(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
        m_SharedMesh = true;
        m_FlippedTriangles = false;
        return GetRendererServices().GetSharedPhysicsMesh(*mesh, m_Convex);
    }
    m_SharedMesh = false;
    // An odd number of negative axes mirrors the mesh and reverses its triangle winding: (-1, 1,
    // 1) does, (-1, -1, 1) does not.
    m_FlippedTriangles = !m_Convex && (type & kOddNegativeScaleTransform) != 0;
    // The cooking call already receives the matrix; returning the scale as well would apply it
    // twice, turning 2 into 4.
    scale = Vector3f::one;
    return GetPhysicsModuleSlot().Get().CreateMeshFromMesh(*mesh, m_Convex, scaleMatrix, type);
}

void MeshCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    // Set before the lookup, so it names the mesh last tried even when no shape comes of it.
    m_BuiltMesh = m_Mesh;
    Vector3f scale;
    void* mesh = GetMeshAndScale(scale);
    if (mesh == nullptr)
        return;
    GetRendererServices().AddMeshUser(*GetSharedMeshObject(), m_MeshUserNode);
    // The warning is a single member node, so an earlier entry is taken off the queue before it
    // may be added again. This also drops a warning that no longer applies, as when the collider
    // has become convex.
    m_Warning.node.Unlink();
    if (!m_Convex)
    {
        const Rigidbody* body = FindNewAttachedRigidbody(ignore);
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (body != nullptr && !body->GetIsKinematic() && manager != nullptr)
        {
            m_Warning.contextInstanceID = GetInstanceID();
            manager->AddDeferredError(m_Warning);
        }
    }
    CreateWithGeometry(MeshGeometry(mesh, m_Convex, scale).any(), ignore);
    // A baked mesh lives as long as its shape: the shape holds the only reference left.
    if (!m_SharedMesh)
        ReleaseCookedMesh(mesh, m_Convex);
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.Clear();
    // Unlinking keeps the manager's queue from reporting a warning for a shape that is gone.
    m_Warning.node.Unlink();
    Collider::Cleanup();
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    Vector3f scale;
    void* mesh = GetMeshAndScale(scale);
    if (mesh == nullptr)
        return;
    // The kit only accepts geometry of the type the shape already has, so a change of m_Convex
    // goes through Create instead.
    m_Shape->setGeometry(MeshGeometry(mesh, m_Convex, scale).any());
    // As in Create, the shape now holds its own reference to a baked mesh.
    if (!m_SharedMesh)
        ReleaseCookedMesh(mesh, m_Convex);
}

void MeshCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    // Without a shape there is nothing to move, but a collider whose earlier build failed gets
    // another try.
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    if (mask & kScaleChanged)
        ScaleChanged();
    if (GetRigidbody() != nullptr)
        UpdateShapeOnBody(mask, false);
    else
        SetStaticActorPose();
}

// Together with SetConvex this keeps a concave collider from becoming a trigger. To get a convex
// trigger, set convex first; to go back, clear the trigger first.
void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringWithContext(kConcaveTriggerMessage, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    if (!convex && m_IsTrigger)
    {
        ErrorStringWithContext(kConcaveTriggerMessage, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Compared with the mesh last built, not with m_Mesh, so OnCreatedOrLoaded can pass m_Mesh
    // itself after loading has overwritten it and still get a rebuild.
    if (mesh == m_BuiltMesh)
        return;
    m_Mesh = mesh;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // Loading can change m_Convex under a live shape, so the shape's own type tells what was
    // built. Passing the flag its current value is what triggers the rebuild.
    if (m_Shape != nullptr && m_Convex != (m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH))
        SetConvex(m_Convex);
    // Tested again because the rebuild above may have left no shape. If it succeeded, m_BuiltMesh
    // already equals m_Mesh and this call returns at once.
    if (m_Shape != nullptr)
        SetSharedMesh(m_Mesh);
    Collider::OnCreatedOrLoaded(mode);
}

void RegisterClass_MeshCollider()
{
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(ClassID_MeshCollider, ClassID_Collider, "MeshCollider", sizeof(MeshCollider), &MeshColliderFactory, false, true);
}

void InitializeClass_MeshCollider()
{
    // Create's AddMeshUser call links the collider to its mesh, and this handler answers the
    // mesh's delete message.
    RegisterMessageHandler(ClassID_MeshCollider, kOnDidModifyMeshDelete, &HandleMeshDeleted, ClassID_Mesh);
}
