#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// CloneBlob: the deep copy of a blob into one contiguous block, walking the
// same field lists as the stored form (BlobRecord<R>::Transfer). Records are
// laid out depth first in field order: a pointee follows the record that
// points to it, an array's whole element run is placed when its link is
// reached and the records its elements point to follow the run, element by
// element; every record starts at the next multiple of its alignment.
//
// Two layouts: the host's (offset pointers of two 8-byte words, as
// trovel::OffsetPtr holds them, so the copy is usable in this process) and
// the 32-bit one of the stored engine format (a 4-byte offset and a 4-byte
// cached address). The cached address is always written as zero.
enum BlobLayout
{
    kBlobLayoutHost = 8, // bytes per offset word
    kBlobLayout32 = 4
};

class BlobCloner
{
public:
    // With `sizing` nothing is written: the walk of one record measures its
    // size and alignment, links and arrays counting only their own fields.
    BlobCloner(dynamic_array<uint8_t>& buffer, BlobLayout layout, bool sizing)
        : m_Buffer(buffer), m_PointerSize(uint32_t(layout)), m_Sizing(sizing), m_SkipNextCount(false)
    {
        m_Frame.start = 0;
        m_Frame.cursor = 0;
        m_Frame.alignment = 1;
    }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsGeneratingTypeTree() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    void* GetUserData() const { return nullptr; }
    void SetUserData(void*) {}
    void SetVersion(int) {}
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align() {}
    // The next array shares the count written before the previous one.
    void SkipNextCount() { m_SkipNextCount = true; }

    template<class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
        if constexpr (std::is_arithmetic<T>::value)
            WriteValue(&data, sizeof(T), sizeof(T));
        else
            data.Transfer(*this);
    }
    void Transfer(trovel::float4& data, const char* = nullptr, uint32_t = 0) { WriteValue(&data, 16, 16); }
    void Transfer(trovel::xform& data, const char* = nullptr, uint32_t = 0) { WriteValue(&data, 48, 16); }

    template<class R>
    void Transfer(blobtransfer::BlobLink<R>& link, const char* = nullptr, uint32_t = 0)
    {
        WriteLink(link.target);
    }

    template<class R>
    void Transfer(blobtransfer::BlobRun<blobtransfer::BlobLink<R> >& run, const char* = nullptr, uint32_t = 0)
    {
        const uint32_t count = uint32_t(run.items.size());
        if (!BeginRun(count, 2 * m_PointerSize, m_PointerSize))
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Frame.cursor = i * 2 * m_PointerSize;
            WriteLink(run.items[i].target);
        }
        EndRun();
    }

    template<class R>
    void Transfer(blobtransfer::BlobRun<blobtransfer::BlobRunRecord<R> >& run, const char* = nullptr, uint32_t = 0)
    {
        uint32_t size = 0, alignment = 1;
        MeasureRecord<blobtransfer::BlobRunRecord<R> >(size, alignment);
        const uint32_t count = uint32_t(run.items.size());
        if (!BeginRun(count, size, alignment))
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Frame.cursor = i * size;
            run.items[i].Transfer(*this);
        }
        EndRun();
    }

    template<class T, size_t A>
    void Transfer(dynamic_array<T, A>& items, const char* = nullptr, uint32_t = 0)
    {
        uint32_t size = 0, alignment = 1;
        if constexpr (std::is_arithmetic<T>::value)
        {
            size = sizeof(T);
            alignment = sizeof(T);
        }
        else
            MeasureRecord<T>(size, alignment);
        const uint32_t count = uint32_t(items.size());
        if (!BeginRun(count, size, alignment))
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Frame.cursor = i * size;
            Transfer(items[i]);
        }
        EndRun();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t flags)
    {
        Transfer(data, name, flags);
    }

    // Size and alignment of a record of type T in this layout (the walk of a default one).
    template<class T>
    void MeasureRecord(uint32_t& size, uint32_t& alignment)
    {
        dynamic_array<uint8_t> none;
        BlobCloner sizer(none, BlobLayout(m_PointerSize), true);
        T scratch = T();
        sizer.Transfer(scratch);
        alignment = sizer.m_Frame.alignment;
        size = RoundUp(sizer.m_Frame.cursor, alignment);
    }

    // Lays `root` out at the buffer's start (the block itself is 16-byte aligned).
    template<class R>
    void WriteRoot(R* root)
    {
        uint32_t size = 0, alignment = 1;
        MeasureRecord<blobtransfer::BlobRunRecord<R> >(size, alignment);
        m_Buffer.resize_initialized(size, 0);
        m_Frame.start = 0;
        m_Frame.cursor = 0;
        m_Frame.alignment = alignment;
        blobtransfer::BlobRunRecord<R> field;
        field.record = root;
        field.Transfer(*this);
    }

private:
    struct Frame
    {
        uint32_t start;     // of the record or run in the buffer
        uint32_t cursor;    // write position inside it
        uint32_t alignment; // largest field alignment seen
    };

    static uint32_t RoundUp(uint32_t value, uint32_t alignment)
    {
        return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
    }

    void Advance(uint32_t size, uint32_t alignment)
    {
        m_Frame.cursor = RoundUp(m_Frame.cursor, alignment) + size;
        if (alignment > m_Frame.alignment)
            m_Frame.alignment = alignment;
    }

    void WriteValue(const void* bytes, uint32_t size, uint32_t alignment)
    {
        const uint32_t at = RoundUp(m_Frame.cursor, alignment);
        if (!m_Sizing)
            std::memcpy(m_Buffer.data() + m_Frame.start + at, bytes, size);
        Advance(size, alignment);
    }

    // Zeroed space for a record at the buffer's end, aligned; its position.
    uint32_t Reserve(uint32_t size, uint32_t alignment)
    {
        const uint32_t position = RoundUp(uint32_t(m_Buffer.size()), alignment < 1 ? 1 : alignment);
        m_Buffer.resize_initialized(position + size, 0);
        return position;
    }

    // An offset pointer at the cursor designating `target` (0 for none).
    void WriteOffset(uint32_t target)
    {
        const uint32_t at = RoundUp(m_Frame.cursor, m_PointerSize);
        if (!m_Sizing && target != 0)
        {
            const int64_t offset = int64_t(target) - int64_t(m_Frame.start + at);
            if (m_PointerSize == 8)
                std::memcpy(m_Buffer.data() + m_Frame.start + at, &offset, 8);
            else
            {
                const int32_t narrow = int32_t(offset);
                std::memcpy(m_Buffer.data() + m_Frame.start + at, &narrow, 4);
            }
        }
        Advance(2 * m_PointerSize, m_PointerSize);
    }

    template<class R>
    void WriteLink(R* target)
    {
        if (m_Sizing || target == nullptr)
        {
            WriteOffset(0);
            return;
        }
        uint32_t size = 0, alignment = 1;
        MeasureRecord<blobtransfer::BlobRunRecord<R> >(size, alignment);
        const uint32_t position = Reserve(size, alignment);
        WriteOffset(position);
        const Frame saved = m_Frame;
        m_Frame = Frame{position, 0, alignment};
        blobtransfer::BlobRunRecord<R> field;
        field.record = target;
        field.Transfer(*this);
        m_Frame = saved;
    }

    // The count (unless shared) and the link to a run of `count` elements;
    // false when there is no run to walk. The run becomes the current frame.
    bool BeginRun(uint32_t count, uint32_t elementSize, uint32_t elementAlignment)
    {
        if (!m_SkipNextCount)
        {
            uint32_t stored = count;
            WriteValue(&stored, 4, 4);
        }
        m_SkipNextCount = false;
        if (m_Sizing || count == 0)
        {
            WriteOffset(0);
            return false;
        }
        const uint32_t position = Reserve(count * elementSize, elementAlignment);
        WriteOffset(position);
        m_RunStack.push_back(m_Frame);
        m_Frame = Frame{position, 0, elementAlignment};
        return true;
    }

    void EndRun()
    {
        m_Frame = m_RunStack.back();
        m_RunStack.pop_back();
    }

    dynamic_array<uint8_t>& m_Buffer;
    uint32_t m_PointerSize;
    bool m_Sizing;
    bool m_SkipNextCount;
    Frame m_Frame;
    dynamic_array<Frame> m_RunStack;
};

namespace blobtransfer
{
inline void NoteSharedCount(BlobCloner& cloner) { cloner.SkipNextCount(); }
}

// A static array lies in its record.
template<class T>
void TransferBlobStaticArray(BlobCloner& cloner, T* elements, uint32_t capacity, const char*)
{
    for (uint32_t i = 0; i < capacity; ++i)
        cloner.Transfer(elements[i]);
}

// Deep-copies the blob under `root` into one block of `allocator` (16-byte
// aligned) laid out as `layout` says. `size` receives the blob's size in
// every case, so that a caller whose allocator refused can retry with a
// large enough one; the result is null then.
template<class R>
void* CloneBlob(R* root, trovel::memory::Allocator& allocator, uint32_t& size, BlobLayout layout = kBlobLayoutHost)
{
    dynamic_array<uint8_t> buffer(kMemDynamicArray);
    BlobCloner cloner(buffer, layout, false);
    cloner.WriteRoot(root);
    size = uint32_t(buffer.size());
    void* block = allocator.Allocate(buffer.size(), 16);
    if (block != nullptr)
        std::memcpy(block, buffer.data(), buffer.size());
    return block;
}
