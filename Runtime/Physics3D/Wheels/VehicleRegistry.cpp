/*
 * Holds the PhysX vehicles in one dense array and steps them together. Registering appends a
 * vehicle and marks its index dirty; unregistering fills the gap with the last one, which changes
 * that vehicle's index and so its tag. UpdateVehicles first rewrites the tags of dirty vehicles,
 * then grows the ray buffers if needed, casts the suspension rays and finally runs the vehicle
 * update that uses their hits. The pre-filter compares tags to let a ray pass through its own car,
 * so shapes and rays of a vehicle have to carry the same one.
 */
#include "Runtime/Physics3D/Wheels/VehicleRegistry.h"

#include <algorithm>
#include <vector>

#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/Physics3D/Colliders/ColliderHandles.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"

namespace
{
const uint32_t kInitialVehicles = 256;
const uint32_t kInitialRaycasts = 128;
// Spare rays added when the batch grows, so that the next few wheels do not force another rebuild:
// a need of 132 allocates 164.
const uint32_t kRaycastHeadroom = 32;
const uint32_t kShapeBatch = 8;

// The state behind the free functions below. vehicles and results are parallel arrays handed to
// PhysX together, so an entry added, moved or removed in one must be treated the same in the
// other.
struct VehicleRegistry
{
    std::vector<physx::PxVehicleNoDrive*> vehicles;
    // Entries point at result arrays made by the caller of RegisterVehicle; the registry does not
    // free them.
    std::vector<physx::PxVehicleWheelQueryResult> results;
    // Indices waiting for a new tag. dirtyBits mirrors the list to keep out duplicates and to
    // cancel an entry without searching for it.
    std::vector<uint32_t> dirty;
    std::vector<bool> dirtyBits;
    // Stays a multiple of 4, with each vehicle taking its wheel count rounded up.
    uint32_t raycastCount = 0;
    std::vector<physx::PxRaycastQueryResult> raycastResults;
    std::vector<physx::PxRaycastHit> raycastTouches;
    // Holds raw pointers into raycastResults and raycastTouches, so resizing either vector means
    // making the batch again.
    physx::PxBatchQuery* batch = nullptr;
};

VehicleRegistry* s_Registry = nullptr;

// Suspension rays skip their own car, triggers, what the layer matrix or an
// ignore pair rules out, and shapes whose collisions are off.
physx::PxQueryHitType::Enum VehicleSuspensionPreFilter(physx::PxFilterData ray, physx::PxFilterData shape, const void*, physx::PxU32,
                                                       physx::PxHitFlags&)
{
    // Tag 0 means no vehicle. Without the first test, a ray with no tag would pass through the
    // untagged shapes of the scene.
    const uint32_t rayTag = ray.word2 >> 16;
    if (rayTag != 0 && rayTag == (shape.word2 >> 16))
        return physx::PxQueryHitType::eNONE;
    const Collider* collider = ColliderFromFilterWord(shape.word1);
    if (collider != nullptr && collider->GetIsTrigger())
        return physx::PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetIgnoreLayerCollision(int(ray.word0 & kFilterLayerMask), int(shape.word0 & kFilterLayerMask)))
        return physx::PxQueryHitType::eNONE;
    if (IsCollisionIgnored(ray, shape))
        return physx::PxQueryHitType::eNONE;
    // The disabled bit is read from the shape's simulation filter data, not from the query data
    // passed in, where the high half of word 2 holds the vehicle tag.
    if (collider != nullptr && collider->GetShape() != nullptr &&
        (collider->GetShape()->getSimulationFilterData().word2 & kFilterCollisionsDisabled))
        return physx::PxQueryHitType::eNONE;
    return physx::PxQueryHitType::eBLOCK;
}

// Replaces the batch and both buffers. The old batch is released first because the assigns may
// move the memory it points to. With no scene the batch stays null, and UpdateVehicles then
// returns before casting.
void AllocateVehicleRaycastBatch(VehicleRegistry& registry, uint32_t capacity)
{
    if (registry.batch != nullptr)
        registry.batch->release();
    registry.batch = nullptr;
    registry.raycastResults.assign(capacity, physx::PxRaycastQueryResult());
    registry.raycastTouches.assign(capacity, physx::PxRaycastHit());
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    physx::PxBatchQueryDesc desc;
    desc.preFilterShader = &VehicleSuspensionPreFilter;
    desc.raycastResultBuffer = registry.raycastResults.data();
    desc.raycastTouchBuffer = registry.raycastTouches.data();
    desc.maxRaycastResults = capacity;
    desc.maxRaycastTouches = capacity;
    registry.batch = physx::PxBatchQuery::create(*scene, desc);
}

void MarkDirty(VehicleRegistry& registry, uint32_t index)
{
    // Grows to at least double: index 256 with 256 bits present makes room for 512.
    if (registry.dirtyBits.size() <= index)
        registry.dirtyBits.resize(std::max<size_t>(index + 1, registry.dirtyBits.size() * 2), false);
    if (registry.dirtyBits[index])
        return;
    registry.dirtyBits[index] = true;
    registry.dirty.push_back(index);
}

// Puts index + 1 in the high half and keeps the low 16 bits: index 4 turns 0x00070003 into
// 0x00050003. The added 1 keeps index 0 apart from the untagged value.
physx::PxFilterData Tagged(physx::PxFilterData data, uint32_t index)
{
    data.word2 = (data.word2 & 0xFFFFu) | ((index + 1) << 16);
    return data;
}

void RetagVehicle(physx::PxVehicleNoDrive& vehicle, uint32_t index)
{
    if (physx::PxRigidDynamic* actor = vehicle.getRigidDynamicActor())
    {
        physx::PxShape* shapes[kShapeBatch];
        const physx::PxU32 count = actor->getNbShapes();
        // Reads the shapes in blocks through a fixed stack array: 19 shapes come as 8, 8 and 3.
        for (physx::PxU32 start = 0; start < count; start += kShapeBatch)
        {
            const physx::PxU32 got = actor->getShapes(shapes, kShapeBatch, start);
            for (physx::PxU32 i = 0; i < got; ++i)
                shapes[i]->setQueryFilterData(Tagged(shapes[i]->getQueryFilterData(), index));
        }
    }
    physx::PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    for (physx::PxU32 w = 0; w < sim.getNbWheels(); ++w)
        sim.setSceneQueryFilterData(w, Tagged(sim.getSceneQueryFilterData(w), index));
}
}

void CreateVehicleRegistry()
{
    ReleaseVehicleRegistry();
    s_Registry = new VehicleRegistry();
    s_Registry->vehicles.reserve(kInitialVehicles);
    s_Registry->results.reserve(kInitialVehicles);
    s_Registry->dirty.reserve(kInitialVehicles);
    s_Registry->dirtyBits.assign(kInitialVehicles, false);
    AllocateVehicleRaycastBatch(*s_Registry, kInitialRaycasts);
}

void ReleaseVehicleRegistry()
{
    if (s_Registry == nullptr)
        return;
    // The batch goes before the registry is deleted, since it points into the registry's buffers.
    if (s_Registry->batch != nullptr)
        s_Registry->batch->release();
    // The bodies still point at their vehicles: they forget them, and their wheels detach.
    for (physx::PxVehicleNoDrive* vehicle : s_Registry->vehicles)
    {
        physx::PxRigidDynamic* actor = vehicle->getRigidDynamicActor();
        if (Rigidbody* body = actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr)
            body->ForgetVehicle();
        vehicle->free();
    }
    delete s_Registry;
    s_Registry = nullptr;
}

// Makes the registry on first use. The results array must stay alive until the vehicle is
// unregistered, because UpdateVehicles writes through the stored pointer.
uint32_t RegisterVehicle(physx::PxVehicleNoDrive& vehicle, physx::PxWheelQueryResult* results, uint32_t wheelCount)
{
    if (s_Registry == nullptr)
        CreateVehicleRegistry();
    VehicleRegistry& registry = *s_Registry;
    // Rounds up to a multiple of 4: from 4 rays, a vehicle with 5 wheels gives (5 + 4 + 3) & ~3 =
    // 12.
    registry.raycastCount = (wheelCount + registry.raycastCount + 3) & ~3u;
    const uint32_t index = uint32_t(registry.vehicles.size());
    registry.vehicles.push_back(&vehicle);
    physx::PxVehicleWheelQueryResult entry;
    entry.wheelQueryResults = results;
    entry.nbWheelQueryResults = wheelCount;
    registry.results.push_back(entry);
    MarkDirty(registry, index);
    return index;
}

void UnregisterVehicle(physx::PxVehicleNoDrive& vehicle, uint32_t index)
{
    // A stale index or a vehicle that does not sit at that index is ignored, so a second call
    // cannot remove a different car.
    if (s_Registry == nullptr || index >= s_Registry->vehicles.size() || s_Registry->vehicles[index] != &vehicle)
        return;
    VehicleRegistry& registry = *s_Registry;
    const uint32_t wheels = vehicle.mWheelsSimData.getNbWheels();
    // Undoes the rounding of RegisterVehicle: 12 rays less 5 wheels is 7, which rounds down to 4.
    // The wheel count is read from the vehicle, so it must not be freed before this call.
    registry.raycastCount = registry.raycastCount > wheels ? (registry.raycastCount - wheels) & ~3u : 0;
    const uint32_t last = uint32_t(registry.vehicles.size() - 1);
    if (index != last)
    {
        registry.vehicles[index] = registry.vehicles[last];
        registry.results[index] = registry.results[last];
        // The moved vehicle still carries the tag of its old position and has to be tagged again
        // before the next rays are cast.
        MarkDirty(registry, index);
        physx::PxRigidDynamic* actor = registry.vehicles[index]->getRigidDynamicActor();
        if (Rigidbody* body = actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr)
            body->SetVehicleIndex(int(index));
    }
    registry.vehicles.pop_back();
    registry.results.pop_back();
    // Cancels a pending entry for the position that no longer exists. If a new vehicle takes it
    // before the next update, MarkDirty can set the bit again.
    if (last < registry.dirtyBits.size())
        registry.dirtyBits[last] = false;
}

void UpdateVehicles(float timestep)
{
    if (s_Registry == nullptr)
        return;
    VehicleRegistry& registry = *s_Registry;
    for (uint32_t index : registry.dirty)
    {
        if (index >= registry.dirtyBits.size() || !registry.dirtyBits[index])
            continue;
        registry.dirtyBits[index] = false;
        if (index < registry.vehicles.size())
            RetagVehicle(*registry.vehicles[index], index);
    }
    registry.dirty.clear();
    std::fill(registry.dirtyBits.begin(), registry.dirtyBits.end(), false);

    // The buffers grow but do not shrink here, so the capacity may stay above the count after
    // vehicles leave.
    if (registry.raycastResults.size() < registry.raycastCount)
        AllocateVehicleRaycastBatch(registry, registry.raycastCount + kRaycastHeadroom);
    physx::PxScene* scene = GetPhysicsScene();
    if (registry.vehicles.empty() || registry.batch == nullptr || scene == nullptr)
        return;
    const physx::PxU32 count = physx::PxU32(registry.vehicles.size());
    physx::PxVehicleSuspensionRaycasts(registry.batch, count, registry.vehicles.data(), physx::PxU32(registry.raycastResults.size()),
                                       registry.raycastResults.data());
    // Runs after the raycasts because the suspension works from their hits. No surface friction
    // table is passed; the wheels bring their own tire force function and curves.
    physx::PxVehicleUpdates(timestep, scene->getGravity(), nullptr, count, registry.vehicles.data(), registry.results.data());
}

uint32_t GetVehicleCount() { return s_Registry != nullptr ? uint32_t(s_Registry->vehicles.size()) : 0; }

physx::PxVehicleNoDrive* GetRegisteredVehicle(uint32_t index)
{
    return s_Registry != nullptr && index < s_Registry->vehicles.size() ? s_Registry->vehicles[index] : nullptr;
}

uint32_t GetVehicleRaycastCount() { return s_Registry != nullptr ? s_Registry->raycastCount : 0; }

uint32_t GetVehicleRaycastCapacity() { return s_Registry != nullptr ? uint32_t(s_Registry->raycastResults.size()) : 0; }
