#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <new>

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(HLRTManager), alignof(HLRTManager), "HLRTManager (properties)");
    if (memory == nullptr)
        return nullptr;
    return new (memory) HLRTManager(properties);
}

HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties)
    : Enlighten::MultithreadCpuUpdateManager(properties)
{
}

HLRTManager::~HLRTManager() {}

void HLRTManager::Release()
{
    this->~HLRTManager();
    Geo::GeoAlignedFree(this);
}

Enlighten::BaseSystem* HLRTManager::AllocateSystem(const Geo::GeoGuid& id, const Enlighten::RadSystemCore* core)
{
    AtlasedSystem* system = new (std::nothrow) AtlasedSystem(id);
    if (system != nullptr && core != nullptr)
        system->LoadSolver(*core);
    return system;
}

void* AtlasedSystem::operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Geo::GeoAlignedMalloc(size, 16, "AtlasedSystem");
}

void AtlasedSystem::operator delete(void* block) noexcept
{
    Geo::GeoAlignedFree(block);
}

void AtlasedSystem::operator delete(void* block, const std::nothrow_t&) noexcept
{
    Geo::GeoAlignedFree(block);
}
