/*
 * Turns a field-by-field walk over an object into a flat byte stream. Transfer, inherited from
 * SequentialTransfer, hands each field to its traits, which call back into the basic, array or
 * reference methods here, and these end in the one BlockWriter. BeginWriting must come before the
 * first field and FinishWriting after the last. Since the stream carries no names, reading it back
 * requires the same fields in the same order under matching flags.
 */
#pragma once
#include <cstdint>
#include "Runtime/Serialization/CachedIO/BlockWriter.h"
#include "Runtime/Serialization/Transfer/SequentialTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"

// Writes fields in declaration order through a BlockWriter: no names, no
// types, little-endian; with kSwapEndianess every multi-byte value is
// written byte-reversed (for big-endian data).
class SequentialWriter : public SequentialTransfer<SequentialWriter>
{
public:
    enum { kTargetPlatformNone = -2 };

    explicit SequentialWriter(uint32_t flags, int targetPlatform = kTargetPlatformNone);

    BlockWriter& GetCache() { return m_Cache; }
    void BeginWriting(CacheWriterBase& cacher) { m_Cache.BeginWriting(cacher); }
    // Unlocks the block and fixes the length; true on success.
    [[nodiscard]] bool FinishWriting() { return m_Cache.FinishWriting(); }
    uint32_t GetPosition() const { return m_Cache.GetPosition(); }
    int GetTargetPlatform() const { return m_TargetPlatform; }

    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }

    template<class T>
    void TransferBasicData(T& data)
    {
        // Swaps a copy so the object being saved keeps its value: a uint32_t 1 goes out as
        // 0x01000000 while data still holds 1.
        if (m_Swap && sizeof(T) > 1)
        {
            T copy = data;
            SwapEndianBytes(copy);
            m_Cache.Write(copy);
        }
        else
            m_Cache.Write(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags)
    {
        typedef typename Container::value_type Element;
        // Elements do not inherit the align flag, otherwise padding could follow each one instead
        // of the whole array.
        const uint32_t elementFlags = metaFlags & ~static_cast<uint32_t>(kMetaFlagAlignBytes);
        uint32_t count = static_cast<uint32_t>(data.size());
        TransferBasicData(count);
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            // When memory already matches the stored form, the elements go out in one block: three
            // uint16_t values give a 4-byte count and one 6-byte write. Swapped multi-byte
            // elements fall through to the loop, where TransferBasicData reverses each.
            if (!m_Swap || sizeof(Element) == 1)
            {
                if (count != 0)
                    m_Cache.Write(SerializedContainerData(data), static_cast<uint32_t>(count * sizeof(Element)));
                return;
            }
        }
        for (Element& element : data)
            Transfer(element, "data", elementFlags);
    }

    void TransferPPtr(int32_t& instanceID);

    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t metaFlags = kNoTransferMetaFlags);

    void Write(const void* data, uint32_t size) { m_Cache.Write(data, size); }
    void Align() { m_Cache.Align(); }

private:
    BlockWriter m_Cache;
    int m_TargetPlatform; // kTargetPlatformNone when none
    bool m_Swap;
};
