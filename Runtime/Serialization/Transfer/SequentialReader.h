#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include "Runtime/Serialization/CachedIO/BlockReader.h"
#include "Runtime/Serialization/Transfer/SequentialTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"

struct StoredReferenceScope;

// Reports the cursor's data as corrupted (the corrupted-file message of the
// cursor, once) when a stored count claims more bytes than its range holds:
// nothing is allocated for it and every later read yields zeros.
void ReportStoredCountExceedsData(BlockReader& cache);
// Bytes left between the cursor and the end of its range.
uint32_t GetRemainingRangeBytes(const BlockReader& cache);
// A stored count of elements of at least elementSize bytes each, or 0 after
// reporting when they cannot fit in what is left of the range.
uint32_t BoundStoredCount(BlockReader& cache, uint32_t count, uint32_t elementSize);
// Reads byteSize raw bytes into data, or skips them when data is null.
void ReadOrSkipBytes(BlockReader& cache, void* data, uint32_t byteSize);

// The fewest bytes one stored Element takes under the transfer flags (at
// least 1): its layout's fixed fields, 4 for each array's count, alignment
// counted as none. The layout is the one its type tree describes, so it is
// worked out once per flags and kept.
template<class Element>
uint32_t MinimumStoredElementSize(uint32_t flags)
{
    // The flags in the high word, the size (never 0) in the low one; 0 until known.
    static std::atomic<uint64_t> s_Known{0};
    const uint64_t known = s_Known.load(std::memory_order_relaxed);
    if (known != 0 && static_cast<uint32_t>(known >> 32) == flags)
        return static_cast<uint32_t>(known);
    Element element = Element();
    TypeTree tree;
    TypeTreeGenerator generator(flags, tree, &element, sizeof(element));
    generator.Transfer(element, "data");
    const uint32_t size = tree.GetNodeCount() == 0 ? 1 : std::max<uint32_t>(1, MinimumStoredSize(tree.Root()));
    s_Known.store(static_cast<uint64_t>(flags) << 32 | size, std::memory_order_relaxed);
    return size;
}

// Reads fields back in declaration order through a BlockReader. With
// kSwapEndianess every multi-byte value is byte-reversed (a big-endian file);
// the same object serves both read entry points of Object.
class SequentialReader : public SequentialTransfer<SequentialReader>
{
public:
    SequentialReader(uint32_t flags, MemLabelIdentifier label);

    BlockReader& GetCache() { return m_Cache; }
    // The cursor covers [position, position + size) of the source.
    void BeginReading(CacheReaderBase& cacher, uint32_t position, uint32_t size) { m_Cache.BeginReading(cacher, position, size); }
    uint32_t End() { return m_Cache.End(); }

    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Cache.Read(data);
        if (m_Swap)
            SwapEndianBytes(data);
    }
    // A stored bool byte other than 0 or 1 still makes a valid bool.
    void TransferBasicData(bool& data)
    {
        uint8_t byte;
        m_Cache.Read(byte);
        data = byte != 0;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags)
    {
        typedef typename Container::value_type Element;
        const uint32_t elementFlags = metaFlags & ~static_cast<uint32_t>(kMetaFlagAlignBytes);
        uint32_t count = 0;
        TransferBasicData(count);
        if constexpr (SerializeTraits<Element>::kIsBasicType && !std::is_same<Element, bool>::value)
        {
            if (m_Cache.resourceImage != nullptr)
            {
                ReadArrayFromResourceImage<Element>(data, count);
                return;
            }
            count = BoundStoredCount(m_Cache, count, sizeof(Element));
            // ReadDirect writes every byte (zeros for what the file cannot supply).
            ResizeSerializedContainerForOverwrite(data, count);
            if (count == 0)
                return;
            Element* elements = SerializedContainerData(data);
            m_Cache.ReadDirect(elements, static_cast<uint32_t>(count * sizeof(Element)));
            if (m_Swap && sizeof(Element) > 1)
            {
                for (uint32_t i = 0; i < count; ++i)
                    SwapEndianBytes(elements[i]);
            }
        }
        else
        {
            // Checked before the elements are made: a count of structured
            // elements claims at least their stored layout's bytes each.
            count = count == 0 ? 0 : BoundStoredCount(m_Cache, count, MinimumStoredElementSize<Element>(m_Flags));
            ResizeSerializedContainer(data, count);
            for (Element& element : data)
                Transfer(element, "data", elementFlags);
        }
    }

    // Resource-image mode: whether an image is armed for the next array.
    bool IsReadingFromResourceImage() const { return m_Cache.resourceImage != nullptr; }
    // Reads an array stored in the armed image (a count, then its byte offset
    // there) whose elements are plain runs of Component values, then disarms.
    // A range outside the image is refused with a message and reads empty.
    template<class Component, class Container>
    void TransferArrayFromResourceImage(Container& data)
    {
        uint32_t count = 0;
        TransferBasicData(count);
        ReadArrayFromResourceImage<Component>(data, count);
    }

    void TransferPPtr(int32_t& instanceID);
    // References of data kept from a file's read and read later resolve in
    // that scope (not owned; null, the default, resolves in the file being read).
    void ResolveReferencesIn(const StoredReferenceScope* scope) { m_ReferenceScope = scope; }

    // The byte count of an untyped block; a count beyond the range reads as 0.
    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // Reads (or with null data skips) the bytes, then aligns; nothing for size 0.
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t metaFlags = kNoTransferMetaFlags);

    void ReadDirect(void* data, uint32_t size) { m_Cache.ReadDirect(data, size); }
    void Align() { m_Cache.Align(); }

private:
    template<class Component, class Container>
    void ReadArrayFromResourceImage(Container& data, uint32_t count)
    {
        typedef typename Container::value_type Element;
        static_assert(sizeof(Element) % sizeof(Component) == 0, "elements are runs of components");
        uint32_t offset = 0;
        TransferBasicData(offset);
        uint64_t bytes = static_cast<uint64_t>(count) * sizeof(Element);
        const void* source = m_Cache.FetchResourceImageData(offset, bytes);
        m_Cache.SetResourceImage(nullptr); // armed for one array only
        if (source == nullptr)
            count = 0;
        ResizeSerializedContainerForOverwrite(data, count);
        if (count == 0)
            return;
        Element* elements = SerializedContainerData(data);
        memcpy(elements, source, static_cast<size_t>(bytes));
        if (m_Swap && sizeof(Component) > 1)
        {
            Component* components = reinterpret_cast<Component*>(elements);
            for (size_t i = 0; i < bytes / sizeof(Component); ++i)
                SwapEndianBytes(components[i]);
        }
    }

    BlockReader m_Cache;
    bool m_Swap; // kSwapEndianess
    const StoredReferenceScope* m_ReferenceScope;
};
