/*
 * Builds a PhysX height field shape from a terrain data object and rebuilds it when that data
 * changes. Create drops the old shape, asks the terrain manager for the height field, makes the
 * shape and then registers HeightFieldRebuilt as a listener, which leads back into Create. The ID
 * of the data it listens to is held apart from the assigned data, so Cleanup can unlink from the
 * right object even after a new one is assigned. The terrain follows its transform's position
 * alone; rotation and scale are left out.
 */
#include "Runtime/Physics3D/TerrainCollider.h"

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/PhysicsConversions.h"
#include "Runtime/Physics3D/Rigidbody.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferFunctions.h"

ORVIX_PPTR_TYPE_STRING(TerrainData)

namespace
{
// Stored height of the terrain's full height.
const float kStoredHeightScale = 32766.0f;
// OnTerrainChanged flag: the terrain data is about to go.
const int kTerrainDataWillBeDestroyed = 256;

Object* TerrainColliderFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TerrainCollider>(label);
}

// The context is the collider given to AddHeightFieldListener, so the link has to be removed
// before the collider goes away.
void HeightFieldRebuilt(void* context)
{
    TerrainCollider* collider = static_cast<TerrainCollider*>(context);
    if (collider->IsActiveAndEnabled())
        collider->Create(nullptr);
}

void HandleTerrainChanged(Object* receiver, int, MessageData& data)
{
    // Only the exact flag: the height field goes with the data, so the shape must go first.
    if (data.GetInt() == kTerrainDataWillBeDestroyed)
        static_cast<TerrainCollider*>(receiver)->Cleanup();
}

// Zero maps to 1 so that a flat or empty terrain does not put an infinity into the texture
// coordinates.
float Reciprocal(float value)
{
    return value != 0.0f ? 1.0f / value : 1.0f;
}
}

TerrainCollider::TerrainCollider(MemLabelIdentifier label)
    : Collider(label), m_EnableTreeColliders(true), m_InvTerrainSize(1.0f, 1.0f, 1.0f), m_LinkedDataID(0)
{
}

TerrainCollider::~TerrainCollider() {}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
INSTANTIATE_OBJECT_TRANSFER(TerrainCollider)

Object* TerrainCollider::GetTerrainData() const
{
    return DereferenceInstanceID(m_TerrainData.GetInstanceID(), kDereferenceMainThread);
}

// The argument is ignored: even a call with false logs the warning, and the flag ends up false.
void TerrainCollider::SetIsTrigger(bool)
{
    WarningStringWithContext("TerrainColliders can no longer act as triggers since Orvix 5.0", GetInstanceID());
    m_IsTrigger = false;
}

void TerrainCollider::Create(const Rigidbody* ignore)
{
    Cleanup();
    Object* data = GetTerrainData();
    if (data == nullptr || !GetTerrainManagerModuleSlot().IsInstalled())
        return;
    ITerrainManager& terrain = GetTerrainManagerModuleSlot().Get();
    Vector3f scale, size;
    physx::PxHeightField* field = static_cast<physx::PxHeightField*>(terrain.GetPhysicsHeightField(data, scale, size));
    if (field == nullptr)
        return;
    // Kept for ComputeTextureCoord; a size of 500 gives 0.002.
    m_InvTerrainSize = Vector3f(Reciprocal(size.x), Reciprocal(size.y), Reciprocal(size.z));
    // Converts stored samples to world height: with scale.y at 600, a sample of 16383 is half of
    // 32766 and lands at 300.
    const physx::PxHeightFieldGeometry geometry(field, 0, scale.y / kStoredHeightScale, scale.x,
                                                scale.z);
    // A terrain of no height or no extent has no surface to collide with.
    if (!geometry.isValid())
        return;
    CreateWithGeometry(geometry, ignore);
    if (m_Shape == nullptr)
        return;
    // Linked only once a shape exists, so the early returns above leave no listener behind.
    terrain.AddHeightFieldListener(data, &HeightFieldRebuilt, this);
    m_LinkedDataID = data->GetInstanceID();
}

// Looks up the data by the linked ID, not m_TerrainData, because SetTerrainData has already
// replaced that by the time Cleanup runs. Data that no longer exists just has its ID cleared.
void TerrainCollider::UnlinkFromHeightmap()
{
    if (m_LinkedDataID == 0)
        return;
    Object* data = DereferenceInstanceID(m_LinkedDataID, kDereferenceMainThread);
    if (data != nullptr && GetTerrainManagerModuleSlot().IsInstalled())
        GetTerrainManagerModuleSlot().Get().RemoveHeightFieldListener(data, &HeightFieldRebuilt, this);
    m_LinkedDataID = 0;
}

void TerrainCollider::Cleanup()
{
    UnlinkFromHeightmap();
    Collider::Cleanup();
}

void TerrainCollider::ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const
{
    out.SetTranslate(transform.GetPosition());
}

void TerrainCollider::SetStaticActorPose()
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // With no body the actor itself is moved, and its rotation is set to identity to match
    // ComputeWorldMatrix.
    m_Shape->getActor()->setGlobalPose(physx::PxTransform(ToPx(transform->GetPosition())), true);
}

void TerrainCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape == nullptr)
        return;
    if (GetRigidbody() != nullptr)
        UpdateShapeOnBody(mask, false);
    else
        SetStaticActorPose();
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    m_TerrainData = data;
    // An inactive collider still drops its shape and listener, as both belong to the previous
    // data.
    if (IsActiveAndEnabled())
        Create(nullptr);
    else
        Cleanup();
}

Vector2f TerrainCollider::ComputeTextureCoord(const Vector3f& point) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    // With the origin at x 100 and a terrain 1000 wide, a point at x 350 gives 0.25. Points
    // outside the terrain fall outside 0 to 1, as nothing is clamped.
    return Vector2f((point.x - origin.x) * m_InvTerrainSize.x, (point.z - origin.z) * m_InvTerrainSize.z);
}

void RegisterClass_TerrainCollider()
{
    // The base class record has to exist before a class that names it as parent is registered.
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(ClassID_TerrainCollider, ClassID_Collider, "TerrainCollider", sizeof(TerrainCollider),
                          &TerrainColliderFactory, false, true);
}

void InitializeClass_TerrainCollider()
{
    RegisterMessageHandler(ClassID_TerrainCollider, kOnTerrainChanged, &HandleTerrainChanged, kMessageParameterInt);
}
