// Scene queries: rays, capsule casts, overlaps and body sweeps against the
// main scene through one filter, their hits as RaycastHit records.
#include "Runtime/Physics3D/Queries/PhysicsQueries.h"

#include <cmath>

#include "Platform/PhysicsKit/PxExtensions.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Meshes/MeshCollider.h"
#include "Runtime/Physics3D/HeightFields/TerrainCollider.h"
#include "Runtime/Physics3D/Meshes/MeshCooking.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"

namespace
{
// Runs scene queries and turns the kit's hits into engine records. A query builds a CastFilter
// from the layer mask, picks one of the flag sets below and hands both to the kit, which calls
// preFilter and, where the flags ask for it, postFilter on candidate shapes. Single queries read
// the blocking hit; the collecting ones gather touches into a list owned by the manager. That list
// is cleared and refilled by the next query of its kind, so a returned reference is good only
// until then.
const uint32_t kNoFace = 0xFFFFFFFFu;

// Query and hit flags of the operations.
const physx::PxQueryFlags kClosestQuery = physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC |
                                          physx::PxQueryFlag::ePREFILTER | physx::PxQueryFlag::ePOSTFILTER; // 15
// Any hit will do, so the kit may stop at the first one instead of finding the closest.
const physx::PxQueryFlags kAnyHitQuery = kClosestQuery | physx::PxQueryFlag::eANY_HIT;                    // 31
// Used by overlaps, whose hits have no distance for postFilter to read, and by CapsuleCastAll,
// which thereby keeps shapes it touches at the start.
const physx::PxQueryFlags kAllWithoutPostFilter =
    physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePREFILTER;           // 7
// eNO_BLOCK makes the kit treat a blocking answer from the filter as a touch; together with
// eANY_HIT, one touch settles the query.
const physx::PxQueryFlags kCheckQuery = kAllWithoutPostFilter | physx::PxQueryFlag::eANY_HIT | physx::PxQueryFlag::eNO_BLOCK; // 55
const physx::PxHitFlags kHitAll = physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL | physx::PxHitFlag::eDISTANCE |
                                  physx::PxHitFlag::eUV; // 15

// The largest finite float stands for an infinite distance.
float FiniteDistance(float distance)
{
    // Other values, negative infinity included, pass through unchanged.
    return std::isinf(distance) && distance > 0.0f ? physx::PX_MAX_F32 : distance;
}

// Cooking may reorder a mesh's triangles, so the kit's face index is mapped back to the index in
// the source mesh. Shapes other than triangle meshes, and face indices out of range, give kNoFace.
uint32_t SourceTriangle(const physx::PxQueryHit& hit)
{
    if (hit.shape == nullptr || hit.faceIndex == kNoFace || hit.shape->getGeometryType() != physx::PxGeometryType::eTRIANGLEMESH)
        return kNoFace;
    physx::PxTriangleMeshGeometry geometry;
    hit.shape->getTriangleMeshGeometry(geometry);
    if (geometry.triangleMesh == nullptr || hit.faceIndex >= geometry.triangleMesh->getNbTriangles())
        return kNoFace;
    return geometry.triangleMesh->getTrianglesRemap()[hit.faceIndex];
}

// Receives touches 128 at a time and appends them to a record list.
template<class HitType>
class HitsToRecords : public physx::PxHitCallback<HitType>
{
public:
    // The base receives the address of m_Buffer before that member is constructed, which works
    // because it merely stores the pointer.
    explicit HitsToRecords(dynamic_array<RaycastHit>& out) : physx::PxHitCallback<HitType>(m_Buffer, kPhysicsQueryBufferSize), m_Out(out) {}
    bool processTouches(const HitType* hits, physx::PxU32 count) override
    {
        Append(hits, count);
        // True tells the kit to continue with an emptied buffer; false would end the query early.
        return true;
    }
    // Picks up the touches still in the buffer when the query ends; without it a last, partly
    // filled batch could be lost.
    void finalizeQuery() override { Append(this->touches, this->nbTouches); }

private:
    void Append(const HitType* hits, physx::PxU32 count)
    {
        for (physx::PxU32 i = 0; i < count; ++i)
            Convert(hits[i], m_Out.push_back());
    }
    static void Convert(const physx::PxRaycastHit& in, RaycastHit& out) { ConvertRaycastHit(in, out); }
    static void Convert(const physx::PxSweepHit& in, RaycastHit& out) { ConvertSweepHit(in, out); }

    HitType m_Buffer[kPhysicsQueryBufferSize];
    dynamic_array<RaycastHit>& m_Out;
};

// The overlap counterpart of HitsToRecords: it adds one collider per touched shape, with no
// position or distance.
class OverlapToColliders : public physx::PxOverlapCallback
{
public:
    explicit OverlapToColliders(dynamic_array<Collider*>& out) : physx::PxOverlapCallback(m_Buffer, kPhysicsQueryBufferSize), m_Out(out) {}
    bool processTouches(const physx::PxOverlapHit* hits, physx::PxU32 count) override
    {
        Append(hits, count);
        return true;
    }
    void finalizeQuery() override { Append(touches, nbTouches); }

private:
    void Append(const physx::PxOverlapHit* hits, physx::PxU32 count)
    {
        for (physx::PxU32 i = 0; i < count; ++i)
            m_Out.push_back(ColliderOfShape(hits[i].shape));
    }

    physx::PxOverlapHit m_Buffer[kPhysicsQueryBufferSize];
    dynamic_array<Collider*>& m_Out;
};

// A capsule between two points: centre, half height, and the X axis turned onto the segment.
physx::PxTransform CapsulePose(const Vector3f& point1, const Vector3f& point2, float radius, physx::PxCapsuleGeometry& geometry)
{
    // The kit's capsule lies along its local X axis. Points (0, 0, 0) and (0, 2, 0) give half
    // height 1, centre (0, 1, 0) and a quarter turn from X to Y. The half height leaves out the
    // round caps.
    const Vector3f axis = point2 - point1;
    const float length = Magnitude(axis);
    geometry = physx::PxCapsuleGeometry(radius, length * 0.5f);
    // Coinciding points have no axis, so the identity rotation is used and the division by zero
    // avoided.
    const Quaternionf rotation = length > 0.0f ? FromToQuaternion(Vector3f::xAxis, axis / length) : Quaternionf::identity();
    return ToPxTransform((point1 + point2) * 0.5f, rotation);
}

// A layer outside the valid range, such as -1, means no layer restriction: the full mask is used.
uint32_t BodySweepMask(const PhysicsManager& manager, int layer)
{
    return layer >= 0 && layer < kPhysicsLayerCount ? manager.GetLayerCollisionMask(layer) : 0xFFFFFFFFu;
}
}

// Decides per shape before the exact test. The ignored actor goes first, then triggers if the
// manager excludes them, then the layer mask and the ignore rules. What passes becomes a block,
// which yields the closest hit, or a touch, which lets the query go on and collect more.
physx::PxQueryHitType::Enum CastFilter::preFilter(const physx::PxFilterData& queryData, const physx::PxShape* shape,
                                                  const physx::PxRigidActor* actor, physx::PxHitFlags&)
{
    if (actor == m_Ignore && m_Ignore != nullptr)
        return physx::PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager, triggers are hit.
    const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    if (!hitTriggers && (shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE))
        return physx::PxQueryHitType::eNONE;
    const physx::PxFilterData shapeData = shape->getQueryFilterData();
    const uint32_t layer = shapeData.word0 & kFilterLayerMask;
    // The range test comes first because shifting by 32 or more would be undefined.
    if (layer < kPhysicsLayerCount && (m_LayerMask & (1u << layer)) != 0 && !IsCollisionIgnored(queryData, shapeData))
        return m_PreFilterBlocks ? physx::PxQueryHitType::eBLOCK : physx::PxQueryHitType::eTOUCH;
    return physx::PxQueryHitType::eNONE;
}

// Drops hits at distance zero, which the kit reports when a ray or sweep starts inside a shape.
// The cast is valid only for location hits, so overlap queries must leave ePOSTFILTER out of their
// flags.
physx::PxQueryHitType::Enum CastFilter::postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit)
{
    // Only rays and sweeps post-filter: their hits carry a distance.
    return static_cast<const physx::PxLocationHit&>(hit).distance > 0.0f ? m_PostFilterResult : physx::PxQueryHitType::eNONE;
}

namespace
{
void ConvertLocationHit(const physx::PxLocationHit& in, RaycastHit& out)
{
    out.point = FromPx(in.position);
    out.normal = FromPx(in.normal);
    out.faceID = SourceTriangle(in);
    out.distance = in.distance;
    // Sweeps have no barycentrics and keep this zero; ConvertRaycastHit overwrites it.
    out.uv = Vector2f(0.0f, 0.0f);
    out.collider = ColliderOfShape(in.shape);
}
}

void ConvertRaycastHit(const physx::PxRaycastHit& in, RaycastHit& out)
{
    // Must come first: it fills out.collider, which the mesh lookup reads, and resets the uv set
    // at the end.
    ConvertLocationHit(in, out);
    // Barycentrics always name the source triangle's corners, also on a mirrored copy.
    const MeshCollider* mesh = ObjectCast<MeshCollider>(out.collider);
    // Flipping a triangle swaps its second and third corners, so u and v trade places: (0.2, 0.5)
    // is stored as (0.5, 0.2).
    const bool flipped = mesh != nullptr && mesh->HasFlippedTriangles();
    out.uv = flipped ? Vector2f(in.v, in.u) : Vector2f(in.u, in.v);
}

void ConvertSweepHit(const physx::PxSweepHit& in, RaycastHit& out)
{
    ConvertLocationHit(in, out);
}

// Finds the closest hit: the filter answers with blocks, and the kit keeps the nearest. On a miss,
// hit is left as the caller passed it.
bool PhysicsManager::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(static_cast<uint32_t>(layerMask), true);
    physx::PxRaycastBuffer buffer;
    scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(maxDistance), buffer, kHitAll,
                   physx::PxQueryFilterData(physx::PxFilterData(), kClosestQuery), &filter);
    if (!buffer.hasBlock)
        return false;
    ConvertRaycastHit(buffer.block, hit);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float maxDistance, int layerMask)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(static_cast<uint32_t>(layerMask), true);
    physx::PxRaycastBuffer buffer;
    // No hit details are requested, since just the yes or no is used.
    return scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(maxDistance), buffer, 0,
                          physx::PxQueryFilterData(physx::PxFilterData(), kAnyHitQuery), &filter);
}

const dynamic_array<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    m_RaycastHits.clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return m_RaycastHits;
    // With false the filter reports touches, so a shape does not hide those behind it. The records
    // stay in the order the kit delivers them; nothing here sorts by distance.
    CastFilter filter(static_cast<uint32_t>(layerMask), false);
    HitsToRecords<physx::PxRaycastHit> callback(m_RaycastHits);
    scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(maxDistance), callback, kHitAll,
                   physx::PxQueryFilterData(physx::PxFilterData(), kClosestQuery), &filter);
    return m_RaycastHits;
}

// Sweeps the capsule and keeps the nearest block. A shape the capsule already overlaps at the
// start has distance zero and is filtered out, unlike in CapsuleCastAll.
bool PhysicsManager::CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                                 float maxDistance, RaycastHit& hit, int layerMask)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    physx::PxCapsuleGeometry geometry;
    const physx::PxTransform pose = CapsulePose(point1, point2, radius, geometry);
    CastFilter filter(static_cast<uint32_t>(layerMask), true);
    physx::PxSweepBuffer buffer;
    scene->sweep(geometry, pose, ToPx(direction), maxDistance, buffer, kHitAll,
                 physx::PxQueryFilterData(physx::PxFilterData(), kClosestQuery), &filter);
    if (!buffer.hasBlock)
        return false;
    ConvertSweepHit(buffer.block, hit);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                                const Vector3f& direction, float maxDistance, int layerMask)
{
    m_RaycastHits.clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return m_RaycastHits;
    physx::PxCapsuleGeometry geometry;
    const physx::PxTransform pose = CapsulePose(point1, point2, radius, geometry);
    CastFilter filter(static_cast<uint32_t>(layerMask), false);
    HitsToRecords<physx::PxSweepHit> callback(m_RaycastHits);
    // eMESH_BOTH_SIDES lets the sweep also hit mesh triangles from behind.
    scene->sweep(geometry, pose, ToPx(direction), maxDistance, callback, kHitAll | physx::PxHitFlag::eMESH_BOTH_SIDES,
                 physx::PxQueryFilterData(physx::PxFilterData(), kAllWithoutPostFilter), &filter);
    return m_RaycastHits;
}

// Answers whether a shape overlaps the sphere, without saying which. The position needs no
// rotation beside it, as a sphere looks the same from every side.
bool PhysicsManager::CheckSphere(const Vector3f& position, float radius, int layerMask)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(static_cast<uint32_t>(layerMask), true);
    physx::PxOverlapBuffer buffer;
    return scene->overlap(physx::PxSphereGeometry(radius), physx::PxTransform(ToPx(position)), buffer,
                          physx::PxQueryFilterData(physx::PxFilterData(), kCheckQuery), &filter);
}

bool PhysicsManager::CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    physx::PxCapsuleGeometry geometry;
    const physx::PxTransform pose = CapsulePose(start, end, radius, geometry);
    CastFilter filter(static_cast<uint32_t>(layerMask), true);
    physx::PxOverlapBuffer buffer;
    return scene->overlap(geometry, pose, buffer, physx::PxQueryFilterData(physx::PxFilterData(), kCheckQuery), &filter);
}

// Fills m_OverlapColliders, not the hit list, so it leaves earlier ray or sweep results intact.
const dynamic_array<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
    m_OverlapColliders.clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return m_OverlapColliders;
    CastFilter filter(static_cast<uint32_t>(layerMask), false);
    OverlapToColliders callback(m_OverlapColliders);
    scene->overlap(physx::PxSphereGeometry(radius), physx::PxTransform(ToPx(position)), callback,
                   physx::PxQueryFilterData(physx::PxFilterData(), kAllWithoutPostFilter), &filter);
    return m_OverlapColliders;
}

bool PhysicsManager::SweepBody(Rigidbody& body, const Vector3f& direction, float maxDistance, RaycastHit& hit, int layer)
{
    physx::PxScene* scene = GetPhysicsScene();
    physx::PxRigidDynamic* actor = body.GetActor();
    if (scene == nullptr || actor == nullptr)
        return false;
    // The body's own actor is passed as the one to ignore; otherwise the sweep would find the
    // body's own shapes.
    CastFilter filter(BodySweepMask(*this, layer), true, actor);
    physx::PxSweepHit closest;
    physx::PxU32 shapeIndex = 0;
    // The kit sweeps the actor's shapes one after another and returns the closest hit among them.
    // shapeIndex tells which shape it was and is needed only for the call.
    if (!physx::PxRigidBodyExt::linearSweepSingle(*actor, *scene, ToPx(direction), FiniteDistance(maxDistance), kHitAll, closest,
                                                   shapeIndex, physx::PxQueryFilterData(physx::PxFilterData(), kClosestQuery), &filter))
        return false;
    ConvertSweepHit(closest, hit);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsManager::SweepBodyAll(Rigidbody& body, const Vector3f& direction, float maxDistance, int layer)
{
    m_RaycastHits.clear();
    physx::PxScene* scene = GetPhysicsScene();
    physx::PxRigidDynamic* actor = body.GetActor();
    if (scene == nullptr || actor == nullptr)
        return m_RaycastHits;
    CastFilter filter(BodySweepMask(*this, layer), false, actor);
    // Touches land in a fixed array on the stack, so one call returns at most
    // kPhysicsQueryBufferSize records.
    physx::PxSweepHit touches[kPhysicsQueryBufferSize];
    physx::PxSweepHit block;
    physx::PxI32 blockIndex = -1;
    bool overflow = false;
    const physx::PxU32 count = physx::PxRigidBodyExt::linearSweepMultiple(
        *actor, *scene, ToPx(direction), FiniteDistance(maxDistance), kHitAll, touches, nullptr, kPhysicsQueryBufferSize, block,
        blockIndex, overflow, physx::PxQueryFilterData(physx::PxFilterData(), kClosestQuery), &filter);
    for (physx::PxU32 i = 0; i < count; ++i)
        ConvertSweepHit(touches[i], m_RaycastHits.push_back());
    return m_RaycastHits;
}

// Turns a hit into a texture coordinate. Terrain derives it from the hit point alone; a mesh
// blends the coordinates of the triangle's corners. Without a readable mesh, a valid triangle or
// coordinates, the result is (0, 0).
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& uv, const Vector3f& point, int triangleIndex, int channel)
{
    if (const TerrainCollider* terrain = ObjectCast<TerrainCollider>(collider))
        return terrain->ComputeTextureCoord(point);
    const MeshCollider* meshCollider = ObjectCast<MeshCollider>(collider);
    Object* mesh = meshCollider != nullptr ? meshCollider->GetSharedMeshObject() : nullptr;
    MeshCollisionView view = {};
    if (mesh == nullptr || triangleIndex < 0 || !GetRendererServices().GetMeshCollisionView(*mesh, view))
        return Vector2f(0.0f, 0.0f);
    // Channel 1 falls back to the first set when the mesh has no second one; other channel values
    // use the first set as well.
    const Vector2f* coords = channel == 1 && view.uv1 != nullptr ? view.uv1 : view.uv0;
    uint32_t corners[3];
    if (coords == nullptr || !GetMeshTriangle(view, static_cast<uint32_t>(triangleIndex), corners))
        return Vector2f(0.0f, 0.0f);
    // The three weights sum to 1: uv (0.2, 0.5) leaves 0.3 for the first corner, with 0.2 on the
    // second and 0.5 on the third. This relies on the corner order that ConvertRaycastHit restores
    // for flipped meshes.
    const float w = 1.0f - uv.x - uv.y;
    const Vector2f& t0 = coords[corners[0]];
    const Vector2f& t1 = coords[corners[1]];
    const Vector2f& t2 = coords[corners[2]];
    return Vector2f(t0.x * w + t1.x * uv.x + t2.x * uv.y, t0.y * w + t1.y * uv.x + t2.y * uv.y);
}
