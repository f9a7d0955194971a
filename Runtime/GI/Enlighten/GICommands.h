#pragma once
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

// How the runtime hands changes to the kit's update manager once it owns the
// objects: commands run on its update thread, or at once while that thread
// is not running.

inline Geo::GeoGuid ToGeoGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    guid.A = hash.hashData.u64[0];
    guid.B = hash.hashData.u64[1];
    return guid;
}

inline Hash128 ToHash128(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    hash.hashData.u64[0] = guid.A;
    hash.hashData.u64[1] = guid.B;
    return hash;
}

// Queued (copied into the ring, then the wake event set to 1) when the
// worker's update thread runs; executed on the calling thread otherwise.
void PostCommand(Enlighten::IUpdateManager& manager, const Enlighten::Command& command);

// A command for a GUID the worker does not know does nothing.
template<class Target, class Parameter>
void PostSetParameterCommand(Enlighten::IUpdateManager& manager, const Geo::GeoGuid& target,
                             void (Target::*operation)(const Parameter&), const Parameter& parameter)
{
    PostCommand(manager, Enlighten::SetParameterCommand<Target, Parameter>(target, operation, parameter));
}

// The copy lands in *info.output once the command ran (flush before reading).
void PostCopyInputLighting(Enlighten::IUpdateManager& manager, const Enlighten::CopyInputLightingBufferInfo& info);
