/*
 * Supplies the update manager and the system class that the kit works with, and hands finished
 * lighting output from the kit's thread to the main thread. For each output slot the kit asks for
 * an address and pitch, writes its texels, marks the slot updated and ends the update, which
 * publishes a copy under a lock. TakeOutput then collects the newest copy.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <memory>
#include <new>

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(HLRTManager), alignof(HLRTManager), "HLRTManager (properties)");
    if (memory == nullptr)
        return nullptr;
    // Built in place in kit memory, so it must end through Release and not through a plain delete.
    return new (memory) HLRTManager(properties);
}

HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties)
    : Enlighten::MultithreadCpuUpdateManager(properties)
{
}

HLRTManager::~HLRTManager() {}

void HLRTManager::Release()
{
    // The destructor is called by hand because the memory came from the kit allocator; no member
    // may be used after this.
    this->~HLRTManager();
    Geo::GeoAlignedFree(this);
}

Enlighten::BaseSystem* HLRTManager::AllocateSystem(const Geo::GeoGuid& id, const Enlighten::RadSystemCore* core,
                                                   const Enlighten::VisibilityData* visibility)
{
    std::unique_ptr<AtlasedSystem> system(new (std::nothrow) AtlasedSystem(id));
    // The caller owns the system once it is released here. If loading fails, the unique_ptr
    // destroys it and the class's own operator delete returns the memory.
    return system != nullptr && system->LoadPrecomputed(core, visibility) ? system.release() : nullptr;
}

AtlasedSystem::~AtlasedSystem() {}

void* AtlasedSystem::GetOutputAddress(int slot)
{
    if (slot < 0 || slot >= Enlighten::kOutputSlotCount)
        return nullptr;
    std::vector<uint8_t>& back = m_Outputs[slot].back;
    // Four bytes per texel. The size is checked on each request, and memory is only reallocated
    // when the output has grown.
    back.resize(static_cast<size_t>(GetOutputWidth()) * GetOutputHeight() * 4);
    return back.empty() ? nullptr : back.data();
}

int AtlasedSystem::GetOutputPitch(int slot) const
{
    // The pitch is in bytes: a width of 128 gives 512. A slot out of range gives 0.
    return slot >= 0 && slot < Enlighten::kOutputSlotCount ? GetOutputWidth() * 4 : 0;
}

void AtlasedSystem::SetOutputUpdated(int slot)
{
    if (slot >= 0 && slot < Enlighten::kOutputSlotCount)
        m_Outputs[slot].updated = true;
}

void AtlasedSystem::EndUpdate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Output& output : m_Outputs)
    {
        if (!output.updated)
            continue;
        output.updated = false;
        // A copy, so back keeps its texels for the kit. If two updates end before a take, the
        // later one replaces the earlier.
        output.published = output.back;
        output.fresh = true;
    }
}

bool AtlasedSystem::TakeOutput(int slot, std::vector<uint8_t>& texels)
{
    if (slot < 0 || slot >= Enlighten::kOutputSlotCount)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Output& output = m_Outputs[slot];
    if (!output.fresh)
        return false;
    output.fresh = false;
    // Swapping keeps the lock short. The caller's old texels land in published, where the next
    // EndUpdate overwrites them.
    texels.swap(output.published);
    return true;
}

void* AtlasedSystem::operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Geo::GeoAlignedMalloc(size, 16, "AtlasedSystem");
}

void AtlasedSystem::operator delete(void* block) noexcept
{
    Geo::GeoAlignedFree(block);
}

// The language calls this form when a constructor throws during a nothrow new.
void AtlasedSystem::operator delete(void* block, const std::nothrow_t&) noexcept
{
    Geo::GeoAlignedFree(block);
}
