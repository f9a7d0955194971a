/*
 * Records a layout instead of reading or writing values: as an object's transfer function
 * announces its fields, nested begin and end calls build matching nodes in a TypeTree.
 * BeginTransfer opens a node and makes it active, and the matching EndTransfer folds its size and
 * alignment mark into the parent, so the calls must pair up. GenerateTypeTree drives this from a
 * freshly reset tree, whose existing root becomes the first node opened.
 */
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"

#include "Runtime/Core/Objects/Object.h"

TypeTreeGenerator::TypeTreeGenerator(uint32_t flags, TypeTree& tree, const void* object, size_t objectSize)
    : TransferBase(flags)
    , m_Tree(tree)
    , m_ParentStack(kMemTypeTree)
    , m_HasActiveNode(false)
    , m_ActiveNode(0)
    , m_ObjectAddress(static_cast<const char*>(object))
    , m_ObjectSize(objectSize)
    , m_ManagedAddress(nullptr)
    , m_ManagedSize(0)
    , m_NodeIndexCounter(0)
    , m_RunningByteCount(0)
    , m_TypelessPending(false)
{
}

void TypeTreeGenerator::SetManagedRange(const void* address, size_t size)
{
    m_ManagedAddress = static_cast<const char*>(address);
    m_ManagedSize = size;
}

TypeTreeNode* TypeTreeGenerator::GetActiveNode()
{
    return m_HasActiveNode ? &m_Tree.GetNode(m_ActiveNode) : nullptr;
}

void TypeTreeGenerator::BeginTransfer(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags)
{
    size_t nodeIndex;
    if (m_HasActiveNode)
    {
        uint32_t parentFlags = m_Tree.GetNode(m_ActiveNode).m_MetaFlag;
        nodeIndex = m_Tree.AddChild(m_ActiveNode).GetIndex();
        // Flags given to a parent pass down to its fields. The mark about aligned children is
        // stripped because it travels the other way, set by Align and carried upwards by
        // EndTransfer.
        m_Tree.GetNode(nodeIndex).m_MetaFlag = (metaFlags | parentFlags) & ~static_cast<uint32_t>(kMetaFlagAnyChildUsesAlignBytes);
    }
    else
    {
        nodeIndex = 0;
        m_Tree.GetNode(0).m_MetaFlag = metaFlags;
    }

    m_Tree.AddString(m_Tree.GetNode(nodeIndex).m_TypeStrOffset, typeName);
    m_Tree.AddString(m_Tree.GetNode(nodeIndex).m_NameStrOffset, name);
    TypeTreeNode& node = m_Tree.GetNode(nodeIndex);
    // Starts from 0 rather than the default -1 so that EndTransfer can add up the children.
    node.m_ByteSize = 0;

    if ((node.m_MetaFlag & kMetaFlagNoIndex) && (m_Flags & kOmitIndexForMarkedFields))
        node.m_Index = -1;
    else
        node.m_Index = m_NodeIndexCounter++;

    if (m_ObjectAddress != nullptr && fieldAddress != nullptr)
    {
        // Integer arithmetic: the field may lie outside the object entirely.
        uintptr_t field = reinterpret_cast<uintptr_t>(fieldAddress);
        uintptr_t object = reinterpret_cast<uintptr_t>(m_ObjectAddress);
        uintptr_t managed = reinterpret_cast<uintptr_t>(m_ManagedAddress);
        // Bit 31 tells the two ranges apart. With a 64-byte object at 1000, a field at 1016 gets
        // 16; with a managed range at 2000, a field at 2024 inside it gets 0x80000018. An address
        // in neither leaves the offset at -1.
        if (field >= object && field - object < m_ObjectSize)
            m_Tree.SetByteOffset(nodeIndex, static_cast<int32_t>(field - object));
        else if (m_ManagedAddress != nullptr && field >= managed && field - managed < m_ManagedSize)
            m_Tree.SetByteOffset(nodeIndex, static_cast<int32_t>(static_cast<uint32_t>(field - managed) | 0x80000000u));
    }

    if (m_HasActiveNode)
        m_ParentStack.push_back(m_ActiveNode);
    m_ActiveNode = nodeIndex;
    m_HasActiveNode = true;
}

void TypeTreeGenerator::EndTransfer()
{
    if (!m_HasActiveNode)
        return;
    if (m_ParentStack.empty())
    {
        m_HasActiveNode = false; // the root closed
        return;
    }
    const TypeTreeNode closing = m_Tree.GetNode(m_ActiveNode);
    m_ActiveNode = m_ParentStack.back();
    m_ParentStack.pop_back();
    TypeTreeNode& parent = m_Tree.GetNode(m_ActiveNode);
    // One variable child makes the parent variable for good: sizes 4 and 8 give 12, but a
    // following -1 turns that into -1 and later sizes no longer count.
    if (parent.m_ByteSize == -1 || closing.m_ByteSize == -1)
        parent.m_ByteSize = -1;
    else
        parent.m_ByteSize += closing.m_ByteSize;
    if (closing.m_MetaFlag & kMetaFlagAnyChildUsesAlignBytes)
        parent.m_MetaFlag |= kMetaFlagAnyChildUsesAlignBytes;
}

void TypeTreeGenerator::SetVersion(int version)
{
    if (m_HasActiveNode)
        m_Tree.GetNode(m_ActiveNode).m_Version = static_cast<uint16_t>(version);
}

void TypeTreeGenerator::SetCurrentByteSize(int32_t size)
{
    if (!m_HasActiveNode)
        return;
    m_Tree.GetNode(m_ActiveNode).m_ByteSize = size;
    if (size > 0)
        m_RunningByteCount += static_cast<uint32_t>(size);
}

void TypeTreeGenerator::AddMetaFlag(uint32_t metaFlags)
{
    if (m_HasActiveNode)
        m_Tree.GetNode(m_ActiveNode).m_MetaFlag |= metaFlags;
}

// Leaves the array node active with its count already added; the caller adds the element layout
// next and then calls EndArrayTransfer.
void TypeTreeGenerator::BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(m_ActiveNode).m_IsArray = 1;
    BeginTransfer(CommonString(size), CommonString(int), sizeAddress, kNoTransferMetaFlags);
    SetCurrentByteSize(4);
    EndTransfer();
}

void TypeTreeGenerator::EndArrayTransfer()
{
    if (!m_HasActiveNode)
        return;
    // Replaces the sum of count and element, which says nothing about the stored length;
    // EndTransfer then carries the -1 upwards.
    m_Tree.GetNode(m_ActiveNode).m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeGenerator::Align()
{
    m_RunningByteCount = AlignPosition4(m_RunningByteCount);
    if (!m_HasActiveNode)
        return;
    // The alignment mark goes on the last direct child of the active node, so a call before the
    // first child changes no node.
    TypeTreeIterator child = TypeTreeIterator(&m_Tree, m_ActiveNode).Children();
    if (child.IsNull())
        return;
    size_t last = child.Last().GetIndex();
    m_Tree.GetNode(last).m_MetaFlag |= kMetaFlagAlignBytes;
    m_Tree.GetNode(m_ActiveNode).m_MetaFlag |= kMetaFlagAnyChildUsesAlignBytes;
}

void TypeTreeGenerator::TransferPPtr(int32_t&)
{
    BeginTransfer("m_FileID", CommonString(int), nullptr, kMetaFlagHideInEditor);
    SetCurrentByteSize(4);
    EndTransfer();
    BeginTransfer("m_PathID", CommonString(SInt64), nullptr, kMetaFlagHideInEditor);
    SetCurrentByteSize(8);
    EndTransfer();
}

void TypeTreeGenerator::TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, CommonString(TypelessData), byteSize, metaFlags);
    BeginTransfer(CommonString(data), CommonString(UInt8), nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndTransfer();
    EndArrayTransfer();
    m_TypelessPending = true;
    // Runs after the array is closed, so the mark lands on the array node as its parent's last
    // child, not on its data.
    Align();
}

void TypeTreeGenerator::TransferTypelessData(uint32_t, void*, uint32_t)
{
    m_TypelessPending = false;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const ClassRecord* record = Object::GetClassRecord(object.GetClassID());
    size_t size = record != nullptr && record->size > 0 ? static_cast<size_t>(record->size) : 0;
    TypeTreeGenerator generator(flags, tree, &object, size);
    object.TransferTypeTree(generator);
    // A class without transfer functions of its own (a stand-in for a class
    // not built yet) stores no fields: its tree is the bare root, which
    // matches the nothing its stream writes.
    if (TypeTreeIterator(&tree, 0).Type() == nullptr)
    {
        // An untouched root has string offset 0 in an empty buffer, which GetString answers with
        // null. Opening and closing it here gives it a name, a type and size 0.
        generator.BeginTransfer(CommonString(Base), object.GetClassName(), &object, 0);
        generator.EndTransfer();
    }
}
