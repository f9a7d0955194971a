#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"

class Object;

// Records each transferred field as a node of a TypeTree: name, type, byte
// size, version and meta flags, and (when the field lies inside the object or
// the managed range) its byte offset.
class TypeTreeGenerator : public TransferBase
{
public:
    TypeTreeGenerator(uint32_t flags, TypeTree& tree, const void* object, size_t objectSize);

    // The data of a behaviour's managed instance: offsets inside it are stored with bit 31 set.
    void SetManagedRange(const void* address, size_t size);

    bool IsGeneratingTypeTree() const { return true; }

    void BeginTransfer(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags);
    void EndTransfer();
    void SetVersion(int version);
    // Opens an array node with its "size" child; the caller transfers one element as "data".
    void BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags);
    void EndArrayTransfer();
    void Align();
    // Sets the byte size of the current node (basic values and fixed blocks).
    void SetCurrentByteSize(int32_t size);
    // ORs meta flags into the current node (set after BeginTransfer by some classes).
    void AddMetaFlag(uint32_t metaFlags);

    // The node currently open; null before the first field and after the root closed.
    TypeTreeNode* GetActiveNode();
    TypeTree& GetTree() { return m_Tree; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags)
    {
        // Alignment is recorded on the closed node (Align), never inherited by its children.
        BeginTransfer(name, typeName, &data, metaFlags & ~static_cast<uint32_t>(kMetaFlagAlignBytes));
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
        if (metaFlags & kMetaFlagAlignBytes)
            Align();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        SetCurrentByteSize(static_cast<int32_t>(sizeof(T)));
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags)
    {
        typedef typename Container::value_type Element;
        (void)data;
        Element element = Element();
        BeginArrayTransfer(CommonString(Array), CommonString(Array), nullptr, metaFlags);
        Transfer(element, CommonString(data), metaFlags);
        EndArrayTransfer();
    }

    // A reference: m_FileID "int" (4 bytes) and m_PathID "SInt64" (8 bytes), meta flag 0x1 each.
    void TransferPPtr(int32_t& instanceID);

    // An untyped byte block: a "TypelessData" array of UInt8 followed by alignment.
    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t metaFlags = kNoTransferMetaFlags);

private:
    void CloseCurrentNode();

    TypeTree& m_Tree;
    dynamic_array<size_t> m_ParentStack; // open ancestors of the active node
    bool m_HasActiveNode;       // false before the first field and after the root closed
    size_t m_ActiveNode;        // index in m_Tree
    const char* m_ObjectAddress; // null when unknown
    size_t m_ObjectSize;
    const char* m_ManagedAddress;
    size_t m_ManagedSize;
    int32_t m_NodeIndexCounter;
    uint32_t m_RunningByteCount;
    bool m_TypelessPending;
};

// Builds `tree` for the object: a root "Base" of the class's name from the
// object's type-tree transfer entry, with byte offsets over the class's
// registered instance size.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);
