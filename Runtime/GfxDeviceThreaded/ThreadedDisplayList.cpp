/*
 * Keeps a recorded run of device commands and plays it again with fresh patch values. The
 * constructor copies the recorded bytes, the patch points and the client state the recording left
 * behind. Call then takes one of three routes: into an outer recording, onto the worker's stream,
 * or straight through the worker object on this thread. WritePatchValues and ReadPatchValues must
 * agree byte for byte, because nothing in the stream describes the values. Call ends by bringing
 * the client's fog, shader stages and aux value to what the list leaves.
 */
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

namespace
{
// Bytes of one patch value of each kind, in the order plays write them.
const int kPatchOrder[] = {GpuPatchList::kFloats, GpuPatchList::kVectors, GpuPatchList::kMatrices, GpuPatchList::kTextures,
                           GpuPatchList::kBuffers};
uint32_t PatchSize(int kind)
{
    switch (kind)
    {
        case GpuPatchList::kFloats: return 4;
        case GpuPatchList::kVectors: return 16;
        case GpuPatchList::kMatrices: return 64;
        case GpuPatchList::kTextures: return 12;
        default: return 4; // a buffer handle, as parameter blocks hold it
    }
}

// Whether a lookup found the property. Kind 0 (the given sheet) needs a
// sheet: the services without shaders answer 0 for everything.
bool PropertyFound(int kind, const Glintor::PropertySheet* properties)
{
    return kind == 1 || kind == 2 || (kind == 0 && properties != nullptr);
}

// The current value of a patch point: its source when it has one, else the
// property of its name looked up now, else the kind's neutral value (0,
// zeros, the identity, no texture, no buffer).
void CurrentPatchValue(int kind, const GpuPatchEntry& entry, const Glintor::PropertySheet* properties, uint8_t* out)
{
    const uint32_t size = PatchSize(kind);
    // The source is read through its pointer at each play, so it has to stay alive as long as the
    // list can be played. Textures take the lookup below even when a source is set.
    if (entry.value != nullptr && kind != GpuPatchList::kTextures)
    {
        memcpy(out, entry.value, size);
        return;
    }
    ShaderServices& shaders = GetShaderServices();
    switch (kind)
    {
        case GpuPatchList::kFloats:
        {
            float value = 0.0f;
            if (!PropertyFound(shaders.ResolveFloatParam(properties, nullptr, entry.name, value), properties))
                value = 0.0f;
            memcpy(out, &value, 4);
            return;
        }
        case GpuPatchList::kVectors:
        {
            float value[4] = {};
            if (!PropertyFound(shaders.ResolveVectorParam(properties, nullptr, entry.name, value), properties))
                memset(value, 0, sizeof(value));
            memcpy(out, value, 16);
            return;
        }
        case GpuPatchList::kMatrices:
        {
            Matrix4x4f value;
            if (!PropertyFound(shaders.ResolveMatrixParam(properties, nullptr, entry.name, value.GetPtr()), properties))
                value.SetIdentity();
            memcpy(out, &value, 64);
            return;
        }
        case GpuPatchList::kTextures:
        {
            GpuTextureBinding binding;
            memset(&binding, 0, sizeof(binding));
            if (!PropertyFound(shaders.ResolveTextureParam(properties, nullptr, entry.name, binding), properties))
                memset(&binding, 0, sizeof(binding));
            memcpy(out, &binding, 12);
            return;
        }
        default:
        {
            int32_t handle = 0;
            if (!PropertyFound(shaders.ResolveBufferParam(properties, nullptr, entry.name, handle), properties))
                handle = 0;
            memcpy(out, &handle, 4);
            return;
        }
    }
}
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const uint8_t* data, uint32_t size,
                                         const ClientRecordingContext& context)
    : m_Client(client), m_Data(kMemGfxThread), m_FogBlock(kMemGfxThread), m_HeldLists(kMemGfxThread),
      m_ShadersSet(context.shadersSet), m_FogState(context.fogRecord), m_AuxValue(context.auxValue)
{
    m_Data.assign(data, data + size);
    for (int kind = 0; kind < GpuPatchList::kKindCount; ++kind)
        m_Patches.lists[kind] = context.patches.lists[kind];
    memcpy(m_ActiveStages, context.activeStages, sizeof(m_ActiveStages));
    // Copied without AddRef: the reference Call took during the recording passes to this list, and
    // the destructor releases it.
    m_HeldLists = context.heldLists;
    // The whole 32-byte record has to lie inside the data. With 100 bytes of data a record at 68
    // is taken (68 + 32 = 100), while one at 69 ends as -1 below, as if no fog was recorded.
    if (m_FogState >= 0 && static_cast<uint32_t>(m_FogState) + 32 <= size)
    {
        m_FogBlock.assign(data + m_FogState, data + m_FogState + 32);
        // The record's patch points, re-based, keep the client's fog mirror current.
        for (int kind : {GpuPatchList::kFloats, GpuPatchList::kVectors})
            for (size_t i = 0; i < m_Patches.lists[kind].size(); ++i)
            {
                GpuPatchEntry entry = m_Patches.lists[kind][i];
                // Only values wholly inside the record count. With the record at 64, a float at 92
                // ends at 96 and is kept with offset 28; a vector at 84 would end at 100 and is
                // skipped.
                if (entry.offset < m_FogState || entry.offset + static_cast<int32_t>(PatchSize(kind)) > m_FogState + 32)
                    continue;
                entry.offset -= m_FogState;
                m_FogPatches.lists[kind].push_back(entry);
            }
        // From here on the offset is relative to the private block, not to the list's data.
        m_FogState = 0;
    }
    else if (m_FogState >= 0)
        m_FogState = -1;
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (size_t i = 0; i < m_HeldLists.size(); ++i)
        m_HeldLists[i]->Release();
}

// Recursive, so nested lists are covered to the bottom: if this list holds a second and that one a
// third, one call adds a reference to each. A list called twice in the recording is in m_HeldLists
// twice and gets two, one for each time it ends.
void ThreadedDisplayList::TakePlayReferences()
{
    AddRef();
    for (size_t i = 0; i < m_HeldLists.size(); ++i)
        m_HeldLists[i]->TakePlayReferences();
}

// The total before alignment: two floats, a vector and a matrix give 8 + 16 + 64 = 88. m_Patches
// does not change after construction, so both threads compute the same number without sending it.
uint32_t ThreadedDisplayList::PatchBytes() const
{
    uint32_t bytes = 0;
    for (int kind : kPatchOrder)
        bytes += PatchSize(kind) * static_cast<uint32_t>(m_Patches.lists[kind].size());
    return bytes;
}

void ThreadedDisplayList::WritePatchValues(CommandStreamBuffer& stream, const Glintor::PropertySheet* properties)
{
    const uint32_t bytes = PatchBytes();
    // ReadPatchValues makes the same early return, so a list without patch points takes no stream
    // space on either side.
    if (bytes == 0)
        return;
    uint8_t* out = stream.GetWriteDataPointer(GfxCmdCellAlign(bytes));
    for (int kind : kPatchOrder)
        for (size_t i = 0; i < m_Patches.lists[kind].size(); ++i)
        {
            CurrentPatchValue(kind, m_Patches.lists[kind][i], properties, out);
            out += PatchSize(kind);
        }
}

void ThreadedDisplayList::ApplyPatchValues(const Glintor::PropertySheet* properties)
{
    for (int kind : kPatchOrder)
        for (size_t i = 0; i < m_Patches.lists[kind].size(); ++i)
        {
            const GpuPatchEntry& entry = m_Patches.lists[kind][i];
            if (entry.offset >= 0 && static_cast<size_t>(entry.offset) + PatchSize(kind) <= m_Data.size())
                CurrentPatchValue(kind, entry, properties, m_Data.data() + entry.offset);
        }
}

void ThreadedDisplayList::ReadPatchValues(CommandStreamBuffer& stream)
{
    const uint32_t bytes = PatchBytes();
    if (bytes == 0)
        return;
    const uint8_t* in = stream.GetReadDataPointer(GfxCmdCellAlign(bytes));
    for (int kind : kPatchOrder)
        for (size_t i = 0; i < m_Patches.lists[kind].size(); ++i)
        {
            const GpuPatchEntry& entry = m_Patches.lists[kind][i];
            // Texture patches carry the binding's first nine bytes.
            const uint32_t used = kind == GpuPatchList::kTextures ? 9 : PatchSize(kind);
            // A value that does not fit is dropped, but the read pointer still moves past it, or
            // the values after it would be taken from the wrong place.
            if (entry.offset >= 0 && static_cast<size_t>(entry.offset) + used <= m_Data.size())
                memcpy(m_Data.data() + entry.offset, in, used);
            in += PatchSize(kind);
        }
}

void ThreadedDisplayList::Call(const Glintor::PropertySheet* properties)
{
    GfxDeviceClient& client = m_Client;
    if (client.IsRecording() && client.GetCurrentStream().GetMode() == CommandStreamBuffer::kModeGrowable)
    {
        // Called inside another recording: the outer list holds this one.
        AddRef();
        client.GetCurrentContext().heldLists.push_back(this);
        client.Send<kGfxCmd_CallDisplayList>(GfxCmdRef{this});
        WritePatchValues(client.GetCurrentStream(), properties);
    }
    else if (client.IsSerializing())
    {
        // Taken before the command is sent, since the worker drops these references when it
        // reaches the end of each list.
        TakePlayReferences();
        client.Send<kGfxCmd_CallDisplayList>(GfxCmdRef{this});
        WritePatchValues(client.GetCurrentStream(), properties);
        // Publishing waits until the patch values that belong to the command are written too.
        client.Publish();
    }
    else if (client.GetWorker() != nullptr)
    {
        // No stream on this route: the values go into the data in place. The held lists get their
        // play references, this list itself gets none.
        ApplyPatchValues(properties);
        for (size_t i = 0; i < m_HeldLists.size(); ++i)
            m_HeldLists[i]->TakePlayReferences();
        client.GetWorker()->CallDisplayListImmediate(this);
    }
    ApplyFogBlock(properties);
    if (m_ShadersSet)
        memcpy(client.GetCurrentContext().activeStages, m_ActiveStages, sizeof(m_ActiveStages));
    client.SetAuxStateValue(m_AuxValue);
}

// Works on the list's private copy of the record, not on m_Data, which the worker rewrites in
// ReadPatchValues when it gets to a queued play.
void ThreadedDisplayList::ApplyFogBlock(const Glintor::PropertySheet* properties)
{
    if (m_FogBlock.size() >= 32)
        for (int kind : {GpuPatchList::kFloats, GpuPatchList::kVectors})
            for (size_t i = 0; i < m_FogPatches.lists[kind].size(); ++i)
            {
                const GpuPatchEntry& entry = m_FogPatches.lists[kind][i];
                CurrentPatchValue(kind, entry, properties, m_FogBlock.data() + entry.offset);
            }
    if (m_FogState == -2)
    {
        // Only the mode changes; the other fog parameters keep the client's current values.
        GfxFogParams fog = m_Client.GetFogParams();
        fog.mode = 0;
        m_Client.SetFogMirror(fog);
    }
    else if (m_FogState >= 0 && m_FogBlock.size() >= 32)
    {
        GfxCmdFog record;
        memcpy(&record, m_FogBlock.data() + m_FogState, sizeof(record));
        m_Client.SetFogMirror(FogParamsFrom(record));
    }
}
