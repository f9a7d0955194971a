#pragma once
#include <cstdint>

#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"

class CommandStreamBuffer;
class GfxDeviceClient;
struct ClientRecordingContext;
namespace Glintor { class PropertySheet; }

// A recorded run of device commands, played again without the main-thread
// work that produced it. Values that may change between plays are patch
// points, written anew at every play.
//
// Lists called while another is recorded are held by the outer list for its
// whole life, and every play of the outer takes one reference on each for the
// worker, which drops it when that inner list ends: a list recorded into
// another is never played after it was freed.
class ThreadedDisplayList : public ThreadSharedObject
{
public:
    ThreadedDisplayList(GfxDeviceClient& client, const uint8_t* data, uint32_t size, const ClientRecordingContext& context);

    // Plays the list (on the worker when the client serializes, else here).
    void Call(const Glintor::PropertySheet* properties);

    // Every patch point's current value, in stream order.
    void WritePatchValues(CommandStreamBuffer& stream, const Glintor::PropertySheet* properties);
    void ApplyPatchValues(const Glintor::PropertySheet* properties);
    // Worker side: the values written by WritePatchValues, into the data.
    void ReadPatchValues(CommandStreamBuffer& stream);

    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    int GetFogState() const { return m_FogState; }
    int GetHeldListCount() const { return static_cast<int>(m_HeldLists.size()); }

protected:
    ~ThreadedDisplayList() override;

private:
    // One reference for the worker on this list and on every list it holds.
    void TakePlayReferences();
    void ApplyFogBlock(const Glintor::PropertySheet* properties);
    uint32_t PatchBytes() const;

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Data;   // ends with the end-of-list command
    GpuPatchList m_Patches;
    dynamic_array<uint8_t> m_FogBlock; // 32-byte fog record, when one was recorded
    GpuPatchList m_FogPatches;         // its patch points, offsets within the block
    dynamic_array<ThreadedDisplayList*> m_HeldLists; // one reference each
    bool m_ShadersSet;
    uint8_t m_ActiveStages[kShaderTypeCount];
    int m_FogState;  // -1 no fog recorded, -2 disabled, else offset in the fog block
    int m_AuxValue;
};
