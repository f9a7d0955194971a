#pragma once
#include <new>
#include "Platform/Enlighten/UpdateManager.h"

// The engine's GI update manager: the kit's multithreaded one, with the
// engine's system class. Made through the kit allocator; Release destroys
// and frees it.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Null when the allocation fails.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    void Release() override;
    Enlighten::BaseSystem* AllocateSystem(const Geo::GeoGuid& id, const Enlighten::RadSystemCore* core = nullptr) override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties);
    ~HLRTManager() override;
};

// A system of the engine: one system of a lightmap atlas.
// Lives in kit memory; the worker's delete (through the virtual
// destructor) returns it there.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;

    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;
};
