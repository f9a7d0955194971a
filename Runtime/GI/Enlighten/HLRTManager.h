#pragma once
#include <mutex>
#include <new>
#include <vector>
#include "Platform/GIKit/UpdateManager.h"

// The engine's GI update manager: the kit's multithreaded one, with the
// engine's system class. Made through the kit allocator; Release destroys
// and frees it.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Null when the allocation fails.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    void Release() override;
    Enlighten::BaseSystem* AllocateSystem(const Geo::GeoGuid& id, const Enlighten::RadSystemCore* core = nullptr,
                                          const Enlighten::VisibilityData* visibility = nullptr) override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties);
    ~HLRTManager() override;
};

// A system of the engine: one system of a lightmap atlas.
// Lives in kit memory; the worker's delete (through the virtual
// destructor) returns it there.
//
// The kit writes its outputs into buffers of this object on its own
// thread; EndUpdate publishes them to a second buffer under a lock, from
// which the main thread takes them into the textures. So an upload never
// reads texels the kit is writing.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
    ~AtlasedSystem() override;

    void* GetOutputAddress(int slot) override;
    int GetOutputPitch(int slot) const override;
    void SetOutputUpdated(int slot) override;
    void EndUpdate() override;

    // Main thread: the output published since the last call (rows of
    // GetOutputWidth() texels of 4 bytes); false when there is none.
    bool TakeOutput(int slot, std::vector<uint8_t>& texels);

    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

private:
    struct Output
    {
        std::vector<uint8_t> back;      // the kit's
        std::vector<uint8_t> published; // under m_Mutex
        bool updated = false;           // kit thread
        bool fresh = false;             // under m_Mutex
    };
    Output m_Outputs[Enlighten::kOutputSlotCount];
    std::mutex m_Mutex;
};
