// The blob's writers, the reference walk and the type tree; the readers are in
// ControllerConstantRead.cpp.
#include "Runtime/Animation/Controllers/ControllerConstantRecords.h"

#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"

using namespace trovel;

// The size is found by cloning the whole blob into a throwaway buffer with the 32-bit layout and
// counting the bytes, so a call costs a full copy. The result is not the size of an in-process
// clone, which CloneControllerConstant reports through its own `size`.
uint32_t GetControllerConstantSize(ControllerConstant* constant)
{
    if (constant == nullptr)
        return 0;
    dynamic_array<uint8_t> buffer(kMemDynamicArray);
    BlobCloner cloner(buffer, kBlobLayout32, false);
    cloner.WriteRoot(constant);
    return static_cast<uint32_t>(buffer.size());
}

uint32_t CompleteControllerConstant(ControllerConstant* constant, memory::ChainedAllocator& allocator)
{
    if (constant == nullptr)
        return 0;
    // A write gives every null link its default record; the bytes are not kept.
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    MemoryCacheWriter cache(scratch);
    SequentialWriter writer(0);
    writer.BeginWriting(cache);
    uint32_t size = 0;
    const char* unused = nullptr;
    // The default records go into the caller's own blob, so `allocator` has to live as long as
    // that blob. This must run before the size is taken, since each added record makes the blob
    // larger.
    TransferControllerConstant(writer, constant, size, allocator, unused);
    // Into memory: finishing only fixes the length and cannot fail.
    (void)writer.FinishWriting();
    return GetControllerConstantSize(constant);
}

ControllerConstant* CloneControllerConstant(ControllerConstant* constant, memory::Allocator& allocator, uint32_t& size)
{
    return static_cast<ControllerConstant*>(CloneBlob(constant, allocator, size, kBlobLayoutHost));
}

// The header only declares the template, so other sources link against these instantiations; a
// further transfer class needs its own line.
template void TransferControllerConstant<SequentialWriter>(SequentialWriter&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferControllerConstant<PPtrRemapTransfer>(PPtrRemapTransfer&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferControllerConstant<TypeTreeGenerator>(TypeTreeGenerator&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);

// Entries are keyed by record type, so the m_ID pair affects StateConstant alone.
void RegisterControllerConstantRenames()
{
    RegisterRenamedField("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterRenamedField("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterRenamedField("StateConstant", "m_ID", "m_PathID");
}
