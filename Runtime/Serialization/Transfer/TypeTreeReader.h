#pragma once
#include <climits>
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/CachedIO/BlockReader.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"

class TypeTreeReader;
class RenamedFieldTable;
struct Vector2f;

// Reads the stored value at the reader's current field (its stored type's
// width, reversed under kSwapEndianess), converts it and stores it with the
// expected type's width. Always answers true.
typedef bool ConversionFunction(void* data, TypeTreeReader& reader);

// Reads an object whose stored layout (a type tree from the file) differs
// from the running class's: each field the class asks for is looked up by
// name (or a former name) among the stored nodes, its position computed from
// the stored sizes, and read directly, converted, or left at its default.
class TypeTreeReader : public TransferBase
{
public:
    enum BeginResult
    {
        kFieldAbsent = 0,
        kFieldFound = 1,
        kFieldFoundFixedSize = 2, // fixed size, nothing aligns below it
        kFieldTypeDiffers = -1
    };

    TypeTreeReader(TypeTreeIterator storedRoot, uint32_t position, uint32_t size, uint32_t flags, MemLabelIdentifier label);
    ~TypeTreeReader();

    BlockReader& GetCache() { return m_Cache; }
    // The cursor covers the object's bytes [position, position + size).
    void BeginReading(CacheReaderBase& cacher) { m_Cache.BeginReading(cacher, m_ObjectStart, m_ObjectSize); }
    uint32_t End() { return m_Cache.End(); }

    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool ignoreTypeName);
    bool EndTransfer();
    // `size` holds the caller's count and receives the stored one.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsVersion(int version) const;
    bool IsOldVersion(int version) const { return IsVersion(version); }
    bool IsVersionSmallerOrEqual(int version) const;
    // Keys the former-name lookups of the current field's children.
    void SetTypeName(const char* typeName);
    // Former names consulted before the process-wide registry (not owned).
    void SetRenamedFieldTable(const RenamedFieldTable* table) { m_RenamedFields = table; }

    // The current field: its stored node and the absolute position of its data.
    TypeTreeIterator GetCurrentStoredNode() const;
    uint32_t GetCurrentDataPosition() const;
    // Reads `size` (1, 2, 4 or 8) bytes at an absolute position, unswapped.
    void ReadBytesAt(void* out, uint32_t size, uint32_t position);
    // The current field's stored value, reversed under kSwapEndianess.
    template<class T>
    void ReadStoredValue(T& out)
    {
        ReadBytesAt(&out, sizeof(T), GetCurrentDataPosition());
        if (m_Swap)
            SwapEndianBytes(out);
    }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t = kNoTransferMetaFlags)
    {
        ConversionFunction* converter = nullptr;
        int result = BeginTransfer(name, typeName, &converter, false);
        if (result == kFieldAbsent)
            return;
        if (result == kFieldTypeDiffers)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else
            SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T& data) { ReadStoredValue(data); }
    void TransferBasicData(bool& data)
    {
        uint8_t byte = 0;
        ReadBytesAt(&byte, 1, GetCurrentDataPosition());
        data = byte != 0;
    }

    // False when the stored field has no "Array" node: nothing was read.
    // Without `compareElementType` the elements are matched by name alone
    // (references stored with their own class in the type name).
    template<class Container>
    bool TransferSTLStyleArray(Container& data, uint32_t metaFlags, bool compareElementType = true)
    {
        typedef typename Container::value_type Element;
        const uint32_t elementFlags = metaFlags & ~static_cast<uint32_t>(kMetaFlagAlignBytes);
        int32_t size = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer(CommonString(Array), CommonString(Array), size))
            return false;
        uint32_t count = ValidateStoredArrayCount(static_cast<uint32_t>(size));
        ResizeSerializedContainer(data, count);
        if (count != 0)
        {
            Element* elements = SerializedContainerData(data);
            ConversionFunction* converter = nullptr;
            int result = BeginTransfer(CommonString(data), SerializeTraits<Element>::GetTypeString(), &converter, !compareElementType);
            m_Arrays.back().elementIndex = 0;
            if (result == kFieldFoundFixedSize)
            {
                const size_t record = m_Positions.size() - 1;
                const uint32_t first = m_Positions[record].dataPosition;
                const int32_t elementSize = m_Positions[record].node.GetNode().m_ByteSize;
                bool done = false;
                if constexpr (SerializeTraits<Element>::kIsBasicType && !std::is_same<Element, bool>::value)
                {
                    if (elementSize == static_cast<int32_t>(sizeof(Element)))
                    {
                        m_Cache.SetAbsolutePosition(first);
                        m_Cache.ReadDirect(elements, static_cast<uint32_t>(count * sizeof(Element)));
                        if (m_Swap && sizeof(Element) > 1)
                        {
                            for (uint32_t i = 0; i < count; ++i)
                                SwapEndianBytes(elements[i]);
                        }
                        done = true;
                    }
                }
                for (uint32_t k = 0; !done && k < count; ++k)
                {
                    SetFixedElementPosition(record, first, elementSize, k);
                    SerializeTraits<Element>::Transfer(elements[k], *this);
                }
                EndTransfer();
            }
            else
            {
                if (result != kFieldAbsent)
                    EndTransfer();
                for (uint32_t k = 0; k < count; ++k)
                {
                    if (compareElementType)
                        Transfer(elements[k], CommonString(data), elementFlags);
                    else if (BeginTransfer(CommonString(data), SerializeTraits<Element>::GetTypeString(), nullptr, true) != kFieldAbsent)
                    {
                        SerializeTraits<Element>::Transfer(elements[k], *this);
                        EndTransfer();
                    }
                }
            }
        }
        EndArrayTransfer();
        return true;
    }

    // m_FileID ("int") and m_PathID ("SInt64") by name, then resolved like a
    // sequential read. Neither found: the reference keeps its value.
    void TransferPPtr(int32_t& instanceID);
    // Opens the block's "TypelessData" array for its count (0 when absent).
    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // Reads the bytes at the cursor, which stands behind the count.
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t metaFlags = kNoTransferMetaFlags);
    // A named Vector2f whose stored type name is not compared.
    void TransferVector2f(Vector2f& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);

    void Align() {} // positions come from the stored layout

    // Right after BeginArrayTransfer: a stored count that needs more bytes
    // than the object has left is reported and reads as 0.
    uint32_t ValidateStoredArrayCount(uint32_t count);

private:
    struct PositionRecord
    {
        TypeTreeIterator node;        // the stored node
        const char* expectedType;     // the caller's type name
        uint32_t dataPosition;        // absolute
        int32_t version;              // expected by the class; 1 until SetVersion
        uint32_t childPosition;       // where the search for the next child starts
        TypeTreeIterator childIterator;
    };
    struct ArrayRecord
    {
        int32_t elementIndex;
        uint32_t cachedPosition; // 0xFFFFFFFF for none
        int32_t cachedIndex;     // INT_MAX for none
    };

    // The position after a stored field that starts at `position`.
    uint64_t SkipStoredField(TypeTreeIterator node, uint64_t position);
    bool IsVariableSize(const TypeTreeNode& node) const;
    uint32_t ReadStoredCount(uint64_t position);
    uint32_t ClampPosition(uint64_t position) const;
    uint64_t ObjectEnd() const { return static_cast<uint64_t>(m_ObjectStart) + m_ObjectSize; }
    bool NameMatches(const char* storedName, const char* name, const char* parentType, bool includeFormerNames) const;
    void SetFixedElementPosition(size_t record, uint32_t first, int32_t elementSize, uint32_t index);

    BlockReader m_Cache;
    uint32_t m_ObjectStart;
    uint32_t m_ObjectSize;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<PositionRecord> m_Positions; // top: the current field
    dynamic_array<ArrayRecord> m_Arrays;       // top: the current array
    bool m_DidReadLastProperty;
    bool m_Swap;
    const RenamedFieldTable* m_RenamedFields; // per-reader former names; null unless installed
};
