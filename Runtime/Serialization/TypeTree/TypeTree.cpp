/*
 * Keeps a serialized class layout as a flat, depth-first array of nodes whose levels imply the
 * hierarchy, and navigates, loads, saves and compares it. Iterators find children, siblings and
 * parents by scanning neighbouring levels, so node order is part of the data. ReadTypeTree resets
 * the tree, picks the blob or the recursive reader by file format, and passes a successful result
 * through IsTypeTreeWellFormed. Type and name strings are offsets into either the shared common
 * buffer or the tree's own one, so nodes and strings have to travel together.
 */
#include "Runtime/Serialization/TypeTree/TypeTree.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

namespace
{
const char kInvalidHeaderMessage[] = "Fatal error while reading file. Header is invalid!";
// Depths 0 to 49 are read and 50 is refused, which bounds the call stack of ReadNode and keeps
// levels well inside a uint8_t.
const int kMaxRecursiveDepth = 50;
const int kMaxRecursiveChildren = 5000;
}

TypeTreeNode TypeTreeNode::MakeDefault(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

// --- TypeTreeIterator ---------------------------------------------------------

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNode(m_Index);
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    size_t next = m_Index + 1;
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).m_Level == GetNode().m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

// Passes over the deeper levels of this node's subtree. With levels 0,1,2,2,1 the sibling of index
// 1 is index 4, while index 3 has none because the scan meets level 1, which closes its parent.
TypeTreeIterator TypeTreeIterator::Next() const
{
    const int level = GetNode().m_Level;
    const size_t count = m_Tree->GetNodeCount();
    for (size_t i = m_Index + 1; i < count; ++i)
    {
        int other = m_Tree->GetNode(i).m_Level;
        if (other <= level)
            return other == level ? TypeTreeIterator(m_Tree, i) : TypeTreeIterator();
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const int level = GetNode().m_Level;
    if (level == 0)
        return TypeTreeIterator();
    for (size_t i = m_Index; i-- > 0;)
    {
        if (m_Tree->GetNode(i).m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator it = Next(); !it.IsNull(); it = it.Next())
        last = it;
    return last;
}

// Takes one path segment per call: for "a.b" it matches child "a" and recurses with "b". The first
// child with a matching name decides the result; a later sibling of the same name is not tried
// when the rest of the path fails.
TypeTreeIterator TypeTreeIterator::FindByPath(const char* path) const
{
    if (IsNull() || path == nullptr)
        return TypeTreeIterator();
    const char* dot = strchr(path, '.');
    size_t length = dot ? static_cast<size_t>(dot - path) : strlen(path);
    for (TypeTreeIterator child = Children(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        // strncmp alone would accept a prefix: the segment "m_Pos" equals the first five
        // characters of "m_Position", and the terminator test refuses it.
        if (name != nullptr && strncmp(name, path, length) == 0 && name[length] == '\0')
            return dot ? child.FindByPath(dot + 1) : child;
    }
    return TypeTreeIterator();
}

// --- TypeTree -----------------------------------------------------------------

TypeTree::TypeTree(MemLabelIdentifier label)
    : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    Reset();
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Nodes(other.m_Nodes), m_StringBuffer(other.m_StringBuffer), m_ByteOffsets(other.m_ByteOffsets)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        m_Nodes = other.m_Nodes;
        m_StringBuffer = other.m_StringBuffer;
        m_ByteOffsets = other.m_ByteOffsets;
    }
    return *this;
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(TypeTreeNode::MakeDefault(0));
}

void TypeTree::AddString(uint32_t& offsetField, const char* string)
{
    if (string == nullptr)
        string = "";
    const char* common = FindCommonString(string);
    if (common != nullptr)
    {
        offsetField = kCommonStringFlag | static_cast<uint32_t>(common - kCommonStringBuffer);
        return;
    }
    const size_t length = strlen(string);
    const char* buffer = m_StringBuffer.data();
    const size_t size = m_StringBuffer.size();
    size_t position = 0;
    // Steps from string to string. In a buffer holding "ab" and "cd" with their terminators, a
    // search for "cd" compares at 0, advances by 2 + 1 and matches at 3. strnlen stays inside the
    // buffer even if the last string has no terminator.
    while (position < size)
    {
        const char* entry = buffer + position;
        size_t entryLength = strnlen(entry, size - position);
        if (entryLength == length && memcmp(entry, string, length) == 0)
        {
            offsetField = static_cast<uint32_t>(position);
            return;
        }
        position += entryLength + 1;
    }
    // `string` may live in our own buffer only if it was found above, so
    // growing the buffer cannot invalidate it here.
    uint32_t start = static_cast<uint32_t>(size);
    m_StringBuffer.insert(m_StringBuffer.end(), string, string + length + 1);
    offsetField = start;
}

// The link to the parent is just a level and a position, so a node's children must be added before
// its next sibling, or they attach to the wrong node. The push may move the node array, so
// references taken earlier from GetNode must be fetched again.
TypeTreeIterator TypeTree::AddChild(size_t parent)
{
    uint8_t level = static_cast<uint8_t>(m_Nodes[parent].m_Level + 1);
    m_Nodes.push_back(TypeTreeNode::MakeDefault(level));
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringFlag)
    {
        // Bit 31 picks the buffer and the other bits are the position: 0x80000005 is position 5 in
        // the common buffer, 5 is position 5 in the tree's own one.
        uint32_t position = offset & ~static_cast<uint32_t>(kCommonStringFlag);
        return position < kCommonStringBufferSize ? kCommonStringBuffer + position : nullptr;
    }
    if (offset >= m_StringBuffer.size())
        return nullptr;
    // Only well-formed buffers reach here: every string ends before the buffer does.
    return m_StringBuffer.data() + offset;
}

int32_t TypeTree::GetByteOffset(size_t node) const
{
    return node < m_ByteOffsets.size() ? m_ByteOffsets[node] : -1;
}

void TypeTree::SetByteOffset(size_t node, int32_t value)
{
    // Nodes skipped while growing are marked -1, the same answer GetByteOffset gives past the end.
    if (node >= m_ByteOffsets.size())
        m_ByteOffsets.resize_initialized(node + 1, -1);
    m_ByteOffsets[node] = value;
}

// --- Structure checks ------------------------------------------------------------

namespace
{
// Stricter than GetString for the tree's own strings: a terminator must follow the offset, since
// users of the string read on to it. An offset into the middle of a string passes and names its
// tail.
bool IsStringOffsetValid(const TypeTree& tree, uint32_t offset)
{
    if (offset & kCommonStringFlag)
        return (offset & ~static_cast<uint32_t>(kCommonStringFlag)) < kCommonStringBufferSize;
    const dynamic_array<char>& buffer = tree.GetStringBuffer();
    if (offset >= buffer.size())
        return false;
    return memchr(buffer.data() + offset, '\0', buffer.size() - offset) != nullptr;
}
}

int CountTypeTreeChildren(TypeTreeIterator it)
{
    int count = 0;
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        ++count;
    return count;
}

uint32_t MinimumStoredSize(TypeTreeIterator node)
{
    const TypeTreeNode& stored = node.GetNode();
    // The element is left out because an array may be empty; just its 4-byte count is certain.
    if (stored.m_IsArray)
        return 4;
    // A fixed size answers for the whole subtree. Variable nodes and nodes with aligned children
    // are summed below: an int followed by a struct holding one array gives 4 + 4 = 8.
    if (stored.m_ByteSize != -1 && !(stored.m_MetaFlag & kMetaFlagAnyChildUsesAlignBytes))
        return stored.m_ByteSize > 0 ? static_cast<uint32_t>(stored.m_ByteSize) : 0;
    uint64_t size = 0;
    // Each step adds at most 0xFFFFFFFF to a smaller value, so the 64-bit sum cannot wrap, and the
    // result saturates at the 32-bit limit.
    for (TypeTreeIterator child = node.Children(); !child.IsNull() && size < 0xFFFFFFFFu; child = child.Next())
        size += MinimumStoredSize(child);
    return size < 0xFFFFFFFFu ? static_cast<uint32_t>(size) : 0xFFFFFFFFu;
}

bool IsTypeTreeWellFormed(const TypeTree& tree)
{
    const size_t count = tree.GetNodeCount();
    if (count == 0 || tree.GetNode(0).m_Level != 0)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        // Levels may drop freely but rise by one at most, and level 0 is reserved for the first
        // node. After levels 0,1 a 2 is accepted and a 3 refused, because it would have no parent
        // at level 2.
        if (i > 0 && (node.m_Level == 0 || node.m_Level > tree.GetNode(i - 1).m_Level + 1))
            return false;
        if (node.m_ByteSize < -1)
            return false;
        if (!IsStringOffsetValid(tree, node.m_TypeStrOffset) || !IsStringOffsetValid(tree, node.m_NameStrOffset))
            return false;
        // The readers walk an array as its "size" child followed by its element.
        if (node.m_IsArray != 0)
        {
            TypeTreeIterator sizeNode = TypeTreeIterator(&tree, i).Children();
            if (sizeNode.IsNull() || sizeNode.Next().IsNull())
                return false;
        }
    }
    return true;
}

// --- Reading --------------------------------------------------------------------

namespace
{
template<class T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& out)
{
    // Needs cursor <= end, because a negative difference would become a huge size_t. The copy goes
    // through memcpy since the stored value may be unaligned.
    if (static_cast<size_t>(end - cursor) < sizeof(T))
        return false;
    memcpy(&out, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        SwapEndianBytes(out);
    return true;
}

// Every field of a node the blob form stores, turned over in place.
void SwapNodeEndianness(TypeTreeNode& node)
{
    // m_Level and m_IsArray are single bytes, so they have no byte order to turn.
    SwapEndianBytes(node.m_Version);
    SwapEndianBytes(node.m_TypeStrOffset);
    SwapEndianBytes(node.m_NameStrOffset);
    SwapEndianBytes(node.m_ByteSize);
    SwapEndianBytes(node.m_Index);
    SwapEndianBytes(node.m_MetaFlag);
}

// A NUL-terminated string that must end before `end`.
bool ReadCString(const uint8_t*& cursor, const uint8_t* end, const char*& out)
{
    const void* terminator = memchr(cursor, '\0', static_cast<size_t>(end - cursor));
    if (terminator == nullptr)
        return false;
    out = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(terminator) + 1;
    return true;
}

// Two nodes with 10 string bytes need 2 * 24 + 10 = 58 bytes after the 8-byte header of counts.
// Parsing runs on a local pointer, and the caller's cursor moves only once everything has been
// copied.
bool ReadBlobTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    uint32_t nodeCount = 0, stringSize = 0;
    const uint8_t* p = cursor;
    if (!ReadValue(p, end, swap, nodeCount) || !ReadValue(p, end, swap, stringSize))
        return false;
    // Everything must fit in what remains: 64-bit arithmetic cannot overflow here.
    uint64_t needed = static_cast<uint64_t>(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (nodeCount == 0 || needed > static_cast<uint64_t>(end - p))
        return false;

    dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    nodes.resize_uninitialized(nodeCount);
    memcpy(static_cast<void*>(nodes.data()), p, nodeCount * sizeof(TypeTreeNode));
    p += nodeCount * sizeof(TypeTreeNode);
    dynamic_array<char>& strings = tree.GetStringBuffer();
    strings.resize_uninitialized(stringSize);
    if (stringSize != 0)
        memcpy(strings.data(), p, stringSize);
    p += stringSize;

    if (swap)
    {
        for (TypeTreeNode& node : nodes)
        {
            SwapNodeEndianness(node);
        }
    }
    cursor = p;
    return true;
}

// Rebuilds the tree from the recursive form, where a node's record is followed at once by those of
// its children. It holds the caller's cursor by reference, so a failed read leaves that cursor
// where it stopped.
class RecursiveTypeTreeReader
{
public:
    RecursiveTypeTreeReader(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int format, bool swap)
        : m_Tree(tree), m_Cursor(cursor), m_End(end), m_Format(format), m_Swap(swap) {}

    bool ReadNode(size_t nodeIndex, int depth)
    {
        if (depth >= kMaxRecursiveDepth)
            return false;
        const char* type;
        const char* name;
        if (!ReadCString(m_Cursor, m_End, type) || !ReadCString(m_Cursor, m_End, name))
            return false;
        m_Tree.AddString(m_Tree.GetNode(nodeIndex).m_TypeStrOffset, type);
        m_Tree.AddString(m_Tree.GetNode(nodeIndex).m_NameStrOffset, name);
        TypeTreeNode& node = m_Tree.GetNode(nodeIndex);
        // Folds two spellings of the same integer types into one. Comparing offsets is enough
        // because AddString gives a common string its common offset.
        if (node.m_TypeStrOffset == (kCommonStringFlag | CommonStringOffset(kCommonStringIndex_SInt32)))
            node.m_TypeStrOffset = kCommonStringFlag | CommonStringOffset(kCommonStringIndex_int);
        else if (node.m_TypeStrOffset == (kCommonStringFlag | CommonStringOffset(kCommonStringIndex_UInt32)))
            node.m_TypeStrOffset = kCommonStringFlag | CommonStringOffset(kCommonStringIndex_unsigned_int);

        // Fields are 32-bit words. Format 3 stores no index or meta flags, which stay at -1 and 0;
        // the other formats do, and format 2 has one more word before the index that is read and
        // dropped.
        int32_t byteSize, isArray, version, index = -1, skipped;
        uint32_t metaFlags = 0;
        if (!Read(byteSize))
            return false;
        if (m_Format == 3)
        {
            if (!Read(isArray) || !Read(version))
                return false;
        }
        else
        {
            if (m_Format == 2 && !Read(skipped))
                return false;
            if (!Read(index) || !Read(isArray) || !Read(version) || !Read(metaFlags))
                return false;
        }
        TypeTreeNode& filled = m_Tree.GetNode(nodeIndex);
        filled.m_ByteSize = byteSize;
        filled.m_IsArray = static_cast<uint8_t>(isArray);
        filled.m_Version = static_cast<uint16_t>(version);
        filled.m_Index = index;
        filled.m_MetaFlag = metaFlags;

        int32_t childCount;
        if (!Read(childCount))
            return false;
        if (childCount < 0 || childCount > kMaxRecursiveChildren)
            return false;
        for (int32_t i = 0; i < childCount; ++i)
        {
            // Each child takes at least two terminators and five words: stop
            // long before a count that the remaining bytes cannot hold.
            if (m_Cursor >= m_End)
                return false;
            // AddChild may move the node array, so `node` and `filled` must not be used from here
            // on and the recursion gets an index. Reading a child's whole subtree before adding
            // the next child keeps the depth-first order.
            size_t child = m_Tree.AddChild(nodeIndex).GetIndex();
            if (!ReadNode(child, depth + 1))
                return false;
        }
        return true;
    }

private:
    template<class T>
    bool Read(T& out) { return ReadValue(m_Cursor, m_End, m_Swap, out); }

    TypeTree& m_Tree;
    const uint8_t*& m_Cursor;
    const uint8_t* m_End;
    int m_Format;
    bool m_Swap;
};
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileFormat, bool swap)
{
    tree.Reset();
    bool ok;
    if (cursor == nullptr || end == nullptr || cursor > end)
        ok = false;
    else if (fileFormat == 10 || fileFormat >= 12)
        ok = ReadBlobTypeTree(tree, cursor, end, swap);
    else
        ok = RecursiveTypeTreeReader(tree, cursor, end, fileFormat, swap).ReadNode(0, 0);
    // The readers check sizes and counts; levels, string offsets and array children are checked
    // here for both forms, after the cursor has advanced.
    if (ok)
        ok = IsTypeTreeWellFormed(tree);
    if (!ok)
        ErrorString(kInvalidHeaderMessage);
    return ok;
}

void WriteTypeTreeBlob(const TypeTree& tree, dynamic_array<uint8_t>& out, bool swap)
{
    uint32_t header[2] = {static_cast<uint32_t>(tree.GetNodeCount()), static_cast<uint32_t>(tree.GetStringBuffer().size())};
    const size_t start = out.size();
    const size_t nodeBytes = tree.GetNodeCount() * sizeof(TypeTreeNode);
    // header[1] serves as a size here, so the swap has to wait until after the resize. The write
    // pointer is also taken afterwards, as growing `out` may move its data.
    out.resize_uninitialized(start + sizeof(header) + nodeBytes + header[1]);
    uint8_t* p = out.data() + start;
    if (swap)
    {
        header[0] = SwapEndian32(header[0]);
        header[1] = SwapEndian32(header[1]);
    }
    memcpy(p, header, sizeof(header));
    p += sizeof(header);
    for (const TypeTreeNode& source : tree.GetNodes())
    {
        TypeTreeNode node = source;
        if (swap)
        {
            SwapNodeEndianness(node);
        }
        memcpy(p, &node, sizeof(node));
        p += sizeof(node);
    }
    if (!tree.GetStringBuffer().empty())
        memcpy(p, tree.GetStringBuffer().data(), tree.GetStringBuffer().size());
}

// --- Comparison ----------------------------------------------------------------

bool CompareTypeTrees(TypeTreeIterator a, TypeTreeIterator b)
{
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version)
        return false;
    if (!TypeNamesEqual(a.Type(), b.Type()) || !TypeNamesEqual(a.Name(), b.Name()))
        return false;
    if ((na.m_MetaFlag & 0x4000u) != (nb.m_MetaFlag & 0x4000u))
        return false;
    TypeTreeIterator ca = a.Children();
    TypeTreeIterator cb = b.Children();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!CompareTypeTrees(ca, cb))
            return false;
        ca = ca.Next();
        cb = cb.Next();
    }
    // Two children against three leave `cb` non-null after two equal pairs, so a tree that merely
    // begins like the other is not equal.
    return ca.IsNull() && cb.IsNull();
}

bool TypeTreesEqual(const TypeTree& a, const TypeTree& b)
{
    return CompareTypeTrees(a.Root(), b.Root());
}
