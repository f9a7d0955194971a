/*
 * Turns a terrain's height field into a static PhysX shape and, in play mode, adds shapes for the
 * primitive colliders on its tree prefabs. Create fetches the field from the terrain manager,
 * makes the shape, then subscribes to heightmap rebuilds; a rebuild calls back into Create, which
 * starts by tearing everything down through Cleanup. Tree shapes live on separate static actors,
 * one per occupied grid cell, and copy their flags, offsets, filtering and userData from the
 * terrain shape, so that shape has to exist first. Position changes move the terrain actor and the
 * tree actors together.
 */
#include "Runtime/Physics3D/HeightFields/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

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

// The context is the collider passed to AddHeightFieldListener. Create removes and re-adds this
// same listener, so the registration changes from inside the callback. An inactive collider
// ignores the rebuild.
void HeightFieldRebuilt(void* context)
{
    TerrainCollider* collider = static_cast<TerrainCollider*>(context);
    if (collider->IsActiveAndEnabled())
        collider->Create(nullptr);
}

// The unchecked cast holds because InitializeClass_TerrainCollider registers this handler under
// the TerrainCollider class ID.
void HandleTerrainChanged(Object* receiver, int, MessageData& data)
{
    // Only the exact flag: the height field goes with the data, so the shape must go first.
    if (data.GetInt() == kTerrainDataWillBeDestroyed)
        static_cast<TerrainCollider*>(receiver)->Cleanup();
}

// A supported collider on a tree prototype's prefab, posed relative to the prefab's root.
struct TreeColliderRecord
{
    PrimitiveCollider* collider;
    Matrix4x4f pose;
    Vector3f scale; // the collider's own world scale
    uint8_t layer;
};

// A zero size gives 1 instead of infinity, so ComputeTextureCoord stays finite on that axis and
// returns the plain offset.
float Reciprocal(float value)
{
    return value != 0.0f ? 1.0f / value : 1.0f;
}
}

// An inverse size of one keeps ComputeTextureCoord defined before the first shape exists.
TerrainCollider::TerrainCollider(MemLabelIdentifier label)
    : Collider(label), m_EnableTreeColliders(true), m_InvTerrainSize(1.0f, 1.0f, 1.0f), m_LinkedDataID(0),
      m_TreeCellGridSize(0)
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
    // Resolved from the instance ID on each call rather than cached, so callers must handle null
    // each time.
    return DereferenceInstanceID(m_TerrainData.GetInstanceID(), kDereferenceMainThread);
}

void TerrainCollider::SetIsTrigger(bool)
{
    WarningStringWithContext("TerrainColliders can no longer act as triggers since Orvix 5.0", GetInstanceID());
    // The argument is ignored: passing true still leaves the flag false.
    m_IsTrigger = false;
}

// Each early return leaves the collider without a shape, listener or trees, because Cleanup has
// already run. That also makes repeated calls harmless: the old listener and actors are gone
// before new ones are made.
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
    // Size is the terrain's whole extent, used for texture coordinates and tree positions; scale
    // feeds the geometry's sample spacing and height below.
    m_InvTerrainSize = Vector3f(Reciprocal(size.x), Reciprocal(size.y), Reciprocal(size.z));
    // Samples are integers, so the height factor maps 32766 to scale.y: with scale.y = 600 a
    // stored 16383 becomes 300. Height-field rows run along x and columns along z, hence the order
    // of the last two arguments.
    const physx::PxHeightFieldGeometry geometry(field, 0, scale.y / kStoredHeightScale, scale.x,
                                                scale.z);
    // A terrain of no height or no extent has no surface to collide with.
    if (!geometry.isValid())
        return;
    CreateWithGeometry(geometry, ignore);
    if (m_Shape == nullptr)
        return;
    terrain.AddHeightFieldListener(data, &HeightFieldRebuilt, this);
    // The ID is kept instead of a pointer, so UnlinkFromHeightmap can tell whether the data still
    // exists, and still finds the old data after m_TerrainData has changed.
    m_LinkedDataID = data->GetInstanceID();
    if (m_EnableTreeColliders && IsPlayModeActive())
        CreateTreeColliders(*data);
}

// The one place the grid's side is chosen. It is the ceiling of
// sqrt(trees / 64), so 64 trees share one cell and 65 need a 2 x 2 grid.
// Rejected: the single-precision form sqrt(trees x 0.015625) + 0.99999994,
// truncated: the sum 1 + 0.99999994 rounds to 2 in floats, giving 64 trees
// a 2 x 2 grid, against the one cell per 64 trees the grid is for.
int TerrainCollider::GetTreeCellGridSizeFor(int treeCount)
{
    return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(treeCount) / 64.0)));
}

// Works in two passes. The first gathers usable colliders once per prototype; the second walks the
// trees and stamps each prototype's records into the actor of the tree's cell. Called from Create
// once m_Shape is set, which the second pass relies on without testing it.
void TerrainCollider::CreateTreeColliders(Object& data)
{
    ITerrainManager& terrain = GetTerrainManagerModuleSlot().Get();
    Vector3f scale, size;
    // Queried again for the terrain size, which turns normalized tree positions into distances;
    // scale is not used here.
    if (terrain.GetPhysicsHeightField(&data, scale, size) == nullptr)
        return;
    const int prototypeCount = terrain.GetTreePrototypeCount(&data);
    // One list per prototype, indexed by prototype number. A prototype with no prefab or no usable
    // collider keeps an empty list, so its trees add no shapes and the indices still match.
    std::vector<std::vector<TreeColliderRecord>> records(static_cast<size_t>(prototypeCount));
    bool anyRecord = false;
    for (int i = 0; i < prototypeCount; ++i)
    {
        Orvix::GameObject* prefab = ObjectCast<Orvix::GameObject>(terrain.GetTreePrototypePrefab(&data, i));
        const Transform* root = prefab != nullptr ? prefab->GetTransformComponent() : nullptr;
        if (root == nullptr)
            continue;
        dynamic_array<Orvix::Component*> colliders(kMemTempAlloc);
        GetComponentsInChildrenDerived(*prefab, ClassID_Collider, colliders);
        for (Orvix::Component* component : colliders)
        {
            Collider* collider = static_cast<Collider*>(component);
            const Orvix::GameObject* owner = collider->GetGameObjectPtr();
            if (!collider->GetEnabled() || owner == nullptr || !owner->IsActive())
                continue;
            const int classID = collider->GetClassID();
            // Exact class IDs are compared, and the cast to PrimitiveCollider below depends on
            // this test. Another collider type is reported and skipped while the rest of the
            // prefab is still used.
            if (classID != ClassID_SphereCollider && classID != ClassID_CapsuleCollider && classID != ClassID_BoxCollider)
            {
                WarningStringWithContext(Format("TerrainCollider: %s is not supported on terrain at the moment.", collider->GetClassName()).c_str(),
                                         prefab->GetInstanceID());
                continue;
            }
            TreeColliderRecord record;
            record.collider = static_cast<PrimitiveCollider*>(collider);
            if (!collider->ComputeShapeLocalMatrix(*root, record.pose))
                continue;
            record.scale = collider->GetTransformPtr()->GetWorldScaleLossy();
            record.layer = static_cast<uint8_t>(owner->GetLayer());
            records[static_cast<size_t>(i)].push_back(record);
            anyRecord = true;
        }
    }
    // Leaving here keeps the grid side at 0 and allocates no cells.
    if (!anyRecord)
        return;

    physx::PxPhysics* sdk = GetPhysicsSDK();
    physx::PxScene* scene = GetPhysicsScene();
    const Transform* transform = GetTransformPtr();
    physx::PxMaterial* material = nullptr;
    // Tree shapes all use the terrain shape's first material; without one there is nothing to
    // create them with.
    if (sdk == nullptr || scene == nullptr || transform == nullptr || m_Shape->getMaterials(&material, 1) == 0)
        return;
    const int treeCount = terrain.GetTreeCount(&data);
    const int n = GetTreeCellGridSizeFor(treeCount);
    m_TreeCellGridSize = n;
    // With no trees n is 0, the vector stays empty and the loop below does not run.
    m_TreeCells.assign(static_cast<size_t>(n) * n, nullptr);
    // Cell actors sit at the terrain's position, unrotated, not at the centre of their cell. Tree
    // offsets can therefore be used directly as local poses, and SetStaticActorPose can give every
    // actor the same pose.
    const physx::PxTransform cellPose(ToPx(transform->GetPosition()));
    for (int t = 0; t < treeCount; ++t)
    {
        TerrainTreePlacement tree;
        if (!terrain.GetTree(&data, t, tree) || tree.prototype < 0 || tree.prototype >= prototypeCount)
            continue;
        // Trees on or past the far edges go to a border cell.
        const int cell = std::min(std::max(static_cast<int>(tree.position.z * n) * n + static_cast<int>(tree.position.x * n), 0), n * n - 1);
        // A reference into the grid, so the actor created below is stored in its cell and reused
        // by later trees there.
        physx::PxRigidStatic*& actor = m_TreeCells[static_cast<size_t>(cell)];
        if (actor == nullptr)
        {
            actor = sdk->createRigidStatic(cellPose);
            if (actor == nullptr)
            {
                ErrorStringWithContext("Could not create tree colliders. Maybe there are more trees than PhysX can handle?", GetInstanceID());
                // A failure drops the whole grid, including trees already placed, rather than
                // leaving part of the forest solid. The terrain shape itself stays.
                ReleaseTreeColliders();
                return;
            }
            scene->addActor(*actor);
        }
        // Trees have one width for both horizontal axes, so x and z scale alike.
        const Vector3f treeScale(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const TreeColliderRecord& r : records[static_cast<size_t>(tree.prototype)])
        {
            physx::PxGeometryHolder geometry;
            // The two scales multiply per axis: a collider of world scale 2 on a tree of width
            // scale 1.5 is built at 3.
            r.collider->BuildGeometry(Scale(r.scale, treeScale), geometry);
            physx::PxShape* shape = actor->createShape(geometry.any(), *material);
            if (shape == nullptr)
            {
                ErrorString("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?");
                ReleaseTreeColliders();
                return;
            }
            const Vector3f offset = r.pose.GetPosition();
            // The collider's offset grows with the tree, while the normalized tree position grows
            // with the terrain. With offset 2, width scale 1.5, tree x 0.25 and terrain width
            // 1000, the local x is 3 + 250 = 253.
            const Vector3f position(offset.x * tree.widthScale + tree.position.x * size.x,
                                    offset.y * tree.heightScale + tree.position.y * size.y,
                                    offset.z * tree.widthScale + tree.position.z * size.z);
            Quaternionf rotation;
            // Rotation comes from the collider's pose within the prefab alone; nothing in the
            // tree's placement turns the shape.
            MatrixToQuaternion(Matrix3x3f(r.pose), rotation);
            shape->setLocalPose(ToPxTransform(position, rotation));
            shape->setFlags(m_Shape->getFlags());
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->setRestOffset(m_Shape->getRestOffset());
            // Sharing userData means a hit on a tree leads back to the same object as a hit on the
            // ground.
            shape->userData = m_Shape->userData;
            physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
            // Only the layer bits are replaced, so a tree collides by its prefab collider's layer
            // while the terrain's other filter bits carry over. The query data below gets the same
            // change, to keep scene queries and simulation in agreement.
            simulation.word0 = (simulation.word0 & ~static_cast<uint32_t>(kFilterLayerMask)) | r.layer;
            shape->setSimulationFilterData(simulation);
            physx::PxFilterData query = m_Shape->getQueryFilterData();
            query.word0 = (query.word0 & ~static_cast<uint32_t>(kFilterLayerMask)) | r.layer;
            shape->setQueryFilterData(query);
        }
    }
}

void TerrainCollider::ReleaseTreeColliders()
{
    for (physx::PxRigidStatic* actor : m_TreeCells)
    {
        if (actor != nullptr)
            actor->release();
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do. A second
    // call finds nothing to release.
    std::vector<physx::PxRigidStatic*>().swap(m_TreeCells);
    m_TreeCellGridSize = 0;
}

void TerrainCollider::UnlinkFromHeightmap()
{
    if (m_LinkedDataID == 0)
        return;
    // If the data has already gone there is nothing to unsubscribe from, and the link is just
    // forgotten. The callback and context must be the pair given to AddHeightFieldListener.
    Object* data = DereferenceInstanceID(m_LinkedDataID, kDereferenceMainThread);
    if (data != nullptr && GetTerrainManagerModuleSlot().IsInstalled())
        GetTerrainManagerModuleSlot().Get().RemoveHeightFieldListener(data, &HeightFieldRebuilt, this);
    m_LinkedDataID = 0;
}

// Unlinking comes first, so no rebuild can call back into a half-released collider.
void TerrainCollider::Cleanup()
{
    UnlinkFromHeightmap();
    ReleaseTreeColliders();
    Collider::Cleanup();
}

// Rotation and scale are left out on purpose of keeping the matrix in step with the axis-aligned
// poses set elsewhere.
void TerrainCollider::ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const
{
    out.SetTranslate(transform.GetPosition());
}

// The terrain actor and each existing tree cell get the same pose; moving one without the other
// would shift the trees off their ground.
void TerrainCollider::SetStaticActorPose()
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    const physx::PxTransform pose(ToPx(transform->GetPosition()));
    m_Shape->getActor()->setGlobalPose(pose, true);
    for (physx::PxRigidStatic* actor : m_TreeCells)
    {
        if (actor != nullptr)
            actor->setGlobalPose(pose, true);
    }
}

// The shape is tested after the base class has run. Under a Rigidbody the pose belongs to the
// body's actor, so the update goes through UpdateShapeOnBody instead of moving an actor here.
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
    // Stored before Create, which reads the new reference. When inactive, Cleanup still has to
    // run, or the old data would keep this collider as a listener.
    m_TerrainData = data;
    if (IsActiveAndEnabled())
        Create(nullptr);
    else
        Cleanup();
}

// Only x and z matter. With the origin at x = 100 and a width of 1000, a point at x = 350 gives
// 0.25. Points beyond the terrain fall outside 0..1, as nothing is clamped.
Vector2f TerrainCollider::ComputeTextureCoord(const Vector3f& point) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    return Vector2f((point.x - origin.x) * m_InvTerrainSize.x, (point.z - origin.z) * m_InvTerrainSize.z);
}

void RegisterClass_TerrainCollider()
{
    // The base class record has to exist before a class can be registered under it.
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(ClassID_TerrainCollider, ClassID_Collider, "TerrainCollider", sizeof(TerrainCollider),
                          &TerrainColliderFactory, false, true);
}

void InitializeClass_TerrainCollider()
{
    RegisterMessageHandler(ClassID_TerrainCollider, kOnTerrainChanged, &HandleTerrainChanged, kMessageParameterInt);
}
