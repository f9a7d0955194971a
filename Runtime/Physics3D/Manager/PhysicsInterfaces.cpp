/*
 * Carries out the 3D physics services that the rest of the engine reaches through two interfaces.
 * The body, collider and cloth calls of PhysicsModule cast the object they get and do nothing, or
 * give a default value, when it is of another class. Its mesh and height field calls hand kit
 * objects out as untyped pointers, which the release calls take back. PhysXRaycast sends single
 * raycasts to the physics manager but runs segment batches itself: one overlap query gathers the
 * candidate shapes, then each segment is tested against them.
 */
#include "Runtime/Physics3D/Manager/PhysicsInterfaces.h"

#include "Platform/PhysicsKit/PxExtensions.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/BatchedRaycastBounds.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Meshes/MemoryStream.h"
#include "Runtime/Physics3D/Meshes/MeshCollider.h"
#include "Runtime/Physics3D/Meshes/MeshCooking.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Queries/PhysicsQueries.h"

namespace
{
const int kBatchCandidateBuffer = 256;
// Segments no longer than this are skipped, because their direction would come from dividing by a
// length close to zero.
const float kMinimumSegmentLength = 0.000001f;

// The kit mesh made from cooked bytes.
void* CreateKitMesh(bool convex, MemoryStream& stream)
{
    physx::PxPhysics* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    return convex ? static_cast<void*>(sdk->createConvexMesh(stream)) : static_cast<void*>(sdk->createTriangleMesh(stream));
}

// One candidate of a segment batch: its shape, world pose and box.
struct SegmentCandidate
{
    // Not owned; it is used only within the batch call that gathered it.
    physx::PxShape* shape;
    physx::PxTransform pose;
    AABB bounds;
};

// Turns overlap hits into two parallel arrays: the candidates with pose and box, and the boxes
// alone, packed as IntersectsAnyAABB reads them. Take serves both the blocks handed over while the
// query runs and whatever the kit leaves in touches at the end.
class CandidateGather : public physx::PxOverlapCallback
{
public:
    CandidateGather() : physx::PxOverlapCallback(m_Buffer, kBatchCandidateBuffer), m_Candidates(kMemTempAlloc), m_Boxes(kMemTempAlloc) {}
    bool processTouches(const physx::PxOverlapHit* hits, physx::PxU32 count) override
    {
        Take(hits, count);
        // True lets the query go on to the next block; false would end it and lose the remaining
        // shapes.
        return true;
    }
    void finalizeQuery() override { Take(touches, nbTouches); }

    dynamic_array<SegmentCandidate> m_Candidates;
    dynamic_array<AABB> m_Boxes;

private:
    void Take(const physx::PxOverlapHit* hits, physx::PxU32 count)
    {
        for (physx::PxU32 i = 0; i < count; ++i)
        {
            SegmentCandidate c;
            c.shape = hits[i].shape;
            // A shape's local pose is relative to its actor, so the actor's pose has to be the
            // left factor.
            c.pose = hits[i].actor->getGlobalPose() * c.shape->getLocalPose();
            // The last argument scales the box, and 1.0 leaves it at its own size. The kit's
            // centre and half extents then go straight into the engine's AABB.
            const physx::PxBounds3 b = physx::PxGeometryQuery::getWorldBounds(c.shape->getGeometry().any(), c.pose, 1.0f);
            c.bounds = AABB(FromPx(b.getCenter()), FromPx(b.getExtents()));
            m_Candidates.push_back(c);
            m_Boxes.push_back(c.bounds);
        }
    }

    physx::PxOverlapHit m_Buffer[kBatchCandidateBuffer];
};
}

void ReleaseCookedMesh(void* mesh, bool convex)
{
    if (mesh == nullptr)
        return;
    // Nothing in the pointer tells its kind, so the flag must be the one the mesh was created
    // with; the other value would cast to the wrong class.
    if (convex)
        static_cast<physx::PxConvexMesh*>(mesh)->release();
    else
        static_cast<physx::PxTriangleMesh*>(mesh)->release();
}

// --- PhysicsModule -------------------------------------------------------------------------------------

void PhysicsModule::SetRigidbodyState(Object& rigidbody, const RigidbodyState& state)
{
    Rigidbody* body = ObjectCast<Rigidbody>(&rigidbody);
    if (body == nullptr)
        return;
    body->SetPosition(state.position);
    body->SetRotation(state.rotation);
    body->SetVelocity(state.velocity);
    body->SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Object& rigidbody, RigidbodyState& out)
{
    // Cleared first, so an object that is not a rigidbody yields a default state instead of the
    // caller's old values.
    out = RigidbodyState();
    const Rigidbody* body = ObjectCast<Rigidbody>(&rigidbody);
    if (body == nullptr)
        return;
    out.position = body->GetPosition();
    out.rotation = body->GetRotation();
    out.velocity = body->GetVelocity();
    out.angularVelocity = body->GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Object& rigidbody)
{
    const Rigidbody* body = ObjectCast<Rigidbody>(&rigidbody);
    return body != nullptr ? body->GetVelocity() : Vector3f::zero;
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f::zero;
}

void PhysicsModule::SetCapsuleColliderHeight(Object& capsuleCollider, float height)
{
    if (CapsuleCollider* capsule = ObjectCast<CapsuleCollider>(&capsuleCollider))
        capsule->SetHeight(height);
}

int PhysicsModule::GetColliderMaterial(Object& collider)
{
    const Collider* c = ObjectCast<Collider>(&collider);
    // Zero stands for an object that is not a collider. Otherwise the reference's own ID is passed
    // on.
    return c != nullptr ? c->GetMaterialPPtr().GetInstanceID() : 0;
}

int PhysicsModule::GetMeshColliderMesh(Object& meshCollider)
{
    const MeshCollider* c = ObjectCast<MeshCollider>(&meshCollider);
    return c != nullptr ? c->GetSharedMesh().GetInstanceID() : 0;
}

void* PhysicsModule::CreateMeshFromMesh(Object& mesh, bool convex, const Matrix4x4f& transform, int transformFlags)
{
    // The stream starts empty, CookMesh fills it and the kit reads the mesh from it. The cooked
    // bytes are gone once this call returns.
    MemoryStream stream(nullptr, 0);
    if (!CookMesh(mesh, convex, transform, transformFlags, stream))
        return nullptr;
    return CreateKitMesh(convex, stream);
}

bool PhysicsModule::CookMeshForPlatform(Object& mesh, bool convex, int targetPlatform, dynamic_array<uint8_t>& out)
{
    // Emptied before the first early return, so a false result comes with an empty buffer.
    out.clear();
    physx::PxCooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return false;
    physx::PxCookingParams params = cooking->getParams();
    // The cooking object is shared, so a changed target platform would carry over into later
    // cooks. The old settings are put back right after cooking, before the result is looked at,
    // which covers a failed cook too.
    const physx::PxCookingParams saved = params;
    params.targetPlatform = static_cast<physx::PxPlatform::Enum>(targetPlatform);
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0);
    const bool cooked = CookMesh(mesh, convex, Matrix4x4f(), 0, stream);
    cooking->setParams(saved);
    if (cooked)
        out.assign(stream.GetData(), stream.GetData() + stream.GetWritePosition());
    return cooked;
}

void* PhysicsModule::CreateMeshFromCookedData(bool convex, const void* data, size_t size)
{
    // The stream takes a 32-bit size. Without the upper check the cast would cut a larger one:
    // 0x100000010 bytes would turn into 16.
    if (data == nullptr || size == 0 || size > 0xFFFFFFFFu)
        return nullptr;
    MemoryStream stream(data, static_cast<uint32_t>(size));
    return CreateKitMesh(convex, stream);
}

void PhysicsModule::ReleaseConvexMesh(void* mesh)
{
    ReleaseCookedMesh(mesh, true);
}

void PhysicsModule::ReleaseTriangleMesh(void* mesh)
{
    ReleaseCookedMesh(mesh, false);
}

void* PhysicsModule::CreateHeightField(const HeightFieldSamples& samples)
{
    physx::PxPhysics* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // Two rows and two columns are the least that form one cell. The lower bounds are tested
    // before the casts, so a negative size never becomes a huge unsigned one, and the product is
    // taken in 64 bits because 65536 times 65536 would wrap to 0 in 32.
    const bool sized = samples.rows >= 2 && samples.columns >= 2 &&
                       static_cast<uint64_t>(samples.rows) * static_cast<uint64_t>(samples.columns) == samples.count;
    if (!sized || samples.heights == nullptr)
    {
        ErrorString("Height field samples do not match its size.");
        return nullptr;
    }
    // Wraps each height in the kit's sample struct with both material indices 0. The array only
    // has to last until createHeightField returns, as the kit copies the samples.
    dynamic_array<physx::PxHeightFieldSample> converted(kMemTempAlloc);
    converted.resize_uninitialized(samples.count);
    for (size_t i = 0; i < samples.count; ++i)
        converted[i] = physx::PxHeightFieldSample{samples.heights[i], 0, 0};
    physx::PxHeightFieldDesc desc;
    desc.nbRows = static_cast<physx::PxU32>(samples.rows);
    desc.nbColumns = static_cast<physx::PxU32>(samples.columns);
    desc.samples.data = converted.data();
    desc.samples.stride = sizeof(physx::PxHeightFieldSample);
    return sdk->createHeightField(desc);
}

void PhysicsModule::ReleaseHeightField(void* heightField)
{
    if (heightField != nullptr)
        static_cast<physx::PxHeightField*>(heightField)->release();
}

void PhysicsModule::SetClothSkinnedData(Object& cloth, Vector3f* positions, Vector3f* normals, void*, int stride, bool writeBack)
{
    Cloth* target = ObjectCast<Cloth>(&cloth);
    if (target == nullptr)
        return;
    target->FeedSkinnedVertices(positions, normals, stride);
    if (writeBack)
        target->WriteBackVertices();
}

void PhysicsModule::FreeMemory(void* block)
{
    // The block must have been allocated under kMemPhysics, since it is freed under that label.
    if (block != nullptr)
        FreeWithLabel(block, kMemPhysics);
}

// --- PhysXRaycast -----------------------------------------------------------------------------------------

int PhysXRaycast::BatchSegmentCast(const RaycastSegment* segments, int count, BatchedRaycastResult* hits, uint32_t layerMask,
                                   bool staticOnly)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr || segments == nullptr || hits == nullptr || count <= 0)
        return 0;
    // One box around all segments means a single scene query for the whole batch; after that the
    // segments are tested against the gathered shapes alone.
    MinMaxAABB box;
    ComputeSegmentsBounds(box, segments, static_cast<size_t>(count));
    // Every candidate, however many: the buffer is refilled as often as needed.
    CandidateGather candidates;
    CastFilter filter(layerMask, false);
    // ePREFILTER makes the kit call the filter passed below. Without that flag the layer mask
    // would have no effect.
    const physx::PxQueryFlags flags = physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::ePREFILTER |
                                      (staticOnly ? 0 : physx::PxQueryFlag::eDYNAMIC);
    // Segments in one plane make a flat box; the kit's boxes need some thickness.
    const Vector3f extent = Max(box.GetExtent(), Vector3f(kMinimumBoxHalfExtent, kMinimumBoxHalfExtent, kMinimumBoxHalfExtent));
    scene->overlap(physx::PxBoxGeometry(ToPx(extent)), physx::PxTransform(ToPx(box.GetCenter())), candidates,
                   physx::PxQueryFilterData(physx::PxFilterData(), flags), &filter);

    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const RaycastSegment& segment = segments[i];
        // The segment's box needs its ends sorted per axis: from (1, 5, 0) to (4, 2, 0) it spans
        // (1, 2, 0) to (4, 5, 0). A segment that meets no candidate box is dropped before any
        // exact cast.
        RaycastBoundsQuery query = {segment.header, Min(segment.start, segment.end), Max(segment.start, segment.end)};
        if (!IntersectsAnyAABB(query, candidates.m_Boxes.data(), candidates.m_Boxes.size()))
            continue;
        const Vector3f d = segment.end - segment.start;
        const float length = Magnitude(d);
        // Written as a negated comparison so that a NaN length is skipped as well.
        if (!(length > kMinimumSegmentLength))
            continue;
        const physx::PxVec3 origin = ToPx(segment.start);
        // The kit expects a unit direction. The length goes in as the maximum distance, so shapes
        // behind the segment's end do not count.
        const physx::PxVec3 direction = ToPx(d / length);
        physx::PxRaycastHit best;
        const SegmentCandidate* bestCandidate = nullptr;
        for (const SegmentCandidate& c : candidates.m_Candidates)
        {
            // Triggers are dropped here, as are shapes without a collider, so neither can hide a
            // solid hit behind them.
            const Collider* collider = ColliderOfShape(c.shape);
            if (collider == nullptr || collider->GetIsTrigger())
                continue;
            physx::PxRaycastHit hit;
            // Keeps the nearest hit: distances 4.0, 2.5 and 3.0 leave 2.5. The strict comparison
            // keeps the earlier candidate on a tie.
            if (physx::PxGeometryQuery::raycast(origin, direction, c.shape->getGeometry().any(), c.pose, length,
                                                physx::PxHitFlag::eDEFAULT, 1, &hit) != 0 &&
                (bestCandidate == nullptr || hit.distance < best.distance))
            {
                best = hit;
                // The pointer stays valid because the candidate array no longer grows once the
                // overlap query is over.
                bestCandidate = &c;
            }
        }
        if (bestCandidate == nullptr)
            continue;
        const Collider* collider = ColliderOfShape(bestCandidate->shape);
        const Rigidbody* body = collider->GetRigidbody();
        // Results are packed, and segmentIndex leads back to the input. If only segments 1 and 3
        // of four hit something, hits[0] and hits[1] carry 1 and 3, and 2 is returned.
        BatchedRaycastResult& result = hits[written++];
        result.segmentIndex = i;
        result.point = FromPx(best.position);
        result.normal = FromPx(best.normal);
        result.colliderInstanceID = collider->GetInstanceID();
        result.bodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
    }
    return written;
}

bool PhysXRaycast::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // The cast to int keeps the bits, so a mask with its top bit set travels as a negative number.
    return manager != nullptr && manager->Raycast(ray, maxDistance, hit, static_cast<int>(layerMask));
}

void PhysXRaycast::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, dynamic_array<RaycastHit>& hits)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // The hits found are added behind whatever the caller's array already holds; it is not
    // cleared.
    const dynamic_array<RaycastHit>& found = manager->RaycastAll(ray, maxDistance, static_cast<int>(layerMask));
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

Orvix::GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    const Rigidbody* body = hit.collider->GetRigidbody();
    // The body's object comes first, so all colliders attached to one body report the same game
    // object.
    return body != nullptr ? body->GetGameObjectPtr() : hit.collider->GetGameObjectPtr();
}
