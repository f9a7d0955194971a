#pragma once
#include <cstdint>

namespace physx
{
class PxVehicleNoDrive;
struct PxWheelQueryResult;
}

// Every live vehicle of the main scene with its wheels' results array. A
// vehicle's position here is its index (kept in its body); its shapes and
// suspension rays carry index + 1 in the high 16 bits of query word 2, so a
// wheel's ray passes through its own car. Made and released with the scene.
void CreateVehicleRegistry();
void ReleaseVehicleRegistry();

// Appends the vehicle; returns its index.
uint32_t RegisterVehicle(physx::PxVehicleNoDrive& vehicle, physx::PxWheelQueryResult* results, uint32_t wheelCount);
// Removes it; the last vehicle moves into the gap and its body learns its new index.
void UnregisterVehicle(physx::PxVehicleNoDrive& vehicle, uint32_t index);

// Once per fixed step before the scene steps: re-tags moved vehicles, casts
// the suspension rays and advances every vehicle.
void UpdateVehicles(float timestep);

uint32_t GetVehicleCount();
physx::PxVehicleNoDrive* GetRegisteredVehicle(uint32_t index);
// Rays the batch must hold (a multiple of 4) and the batch's capacity.
uint32_t GetVehicleRaycastCount();
uint32_t GetVehicleRaycastCapacity();
