#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// One field of a serialized layout. This exact layout is also the stored
// (blob) form of a node: 24 bytes.
struct TypeTreeNode
{
    uint16_t m_Version;       // version of the field's type; 1 by default
    uint8_t m_Level;          // depth; the root is 0
    uint8_t m_IsArray;        // 1 for an array node
    uint32_t m_TypeStrOffset; // bit 31: position in the common buffer, else in the tree's own strings
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;       // -1 when variable
    int32_t m_Index;          // running number of the node for its class; -1 for none
    uint32_t m_MetaFlag;      // TransferMetaFlags

    static TypeTreeNode MakeDefault(uint8_t level);
};
static_assert(sizeof(TypeTreeNode) == 24, "stored node layout");
static_assert(offsetof(TypeTreeNode, m_Level) == 2 && offsetof(TypeTreeNode, m_TypeStrOffset) == 4 &&
              offsetof(TypeTreeNode, m_NameStrOffset) == 8 && offsetof(TypeTreeNode, m_ByteSize) == 12 &&
              offsetof(TypeTreeNode, m_Index) == 16 && offsetof(TypeTreeNode, m_MetaFlag) == 20,
              "stored node layout");

enum { kCommonStringFlag = 0x80000000u };

class TypeTree;

// A position in a tree: (tree, node index). A null iterator has no tree.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const;

    const char* Name() const;
    const char* Type() const;

    // The next node when it is one level deeper, else null.
    TypeTreeIterator Children() const;
    // The following sibling, else null.
    TypeTreeIterator Next() const;
    // The nearest preceding node one level up; null for the root.
    TypeTreeIterator Parent() const;
    // The last sibling (this node when it has none after it).
    TypeTreeIterator Last() const;
    // Dot-separated names, each matched exactly among the children.
    TypeTreeIterator FindByPath(const char* path) const;

    bool operator==(const TypeTreeIterator& o) const { return m_Tree == o.m_Tree && m_Index == o.m_Index; }
    bool operator!=(const TypeTreeIterator& o) const { return !(*this == o); }

private:
    const TypeTree* m_Tree;
    size_t m_Index;
};

// The serialized layout of one class: nodes depth-first in visiting order, a
// buffer of NUL-terminated strings, and (not stored) each node's byte offset
// inside the object it was generated from. All three under one label.
class TypeTree
{
public:
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to a single default root with empty strings and offsets.
    void Reset();

    size_t GetNodeCount() const { return m_Nodes.size(); }
    TypeTreeNode& GetNode(size_t index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(size_t index) const { return m_Nodes[index]; }
    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }

    // Stores the string's offset in `offsetField`: the common entry when the
    // string is common, else an equal string already in the buffer, else a
    // newly appended one. `offsetField` may live inside this tree's nodes.
    void AddString(uint32_t& offsetField, const char* string);
    // Appends a default child of `parent` at the end of the nodes.
    TypeTreeIterator AddChild(size_t parent);

    // The string an offset designates; null when the offset is out of range.
    const char* GetString(uint32_t offset) const;

    int32_t GetByteOffset(size_t node) const;
    void SetByteOffset(size_t node, int32_t value);

    dynamic_array<TypeTreeNode>& GetNodes() { return m_Nodes; }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    dynamic_array<char>& GetStringBuffer() { return m_StringBuffer; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Nodes.label(); }

private:
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets; // -1 for none
};

// Reads a stored tree: the blob form for file formats 10 and 12 on, the
// recursive form otherwise; `swap` for big-endian data. The cursor advances
// past what was read. A malformed tree (sizes beyond the data, bad levels or
// string offsets, depth 50 or more, child counts outside 0..5000, negative
// byte sizes other than -1) logs "Fatal error while reading file. Header is
// invalid!" and answers false; the tree is then partly filled.
[[nodiscard]] bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileFormat, bool swap);

// Appends the blob form of a tree (node count, string size, nodes, strings).
void WriteTypeTreeBlob(const TypeTree& tree, dynamic_array<uint8_t>& out, bool swap);

// Structure checks shared by both readers; true when the tree is sound.
bool IsTypeTreeWellFormed(const TypeTree& tree);

// Layout equality: byte size, version, type and name, align flag (0x4000) and
// children, recursively. isArray, index and other meta flags are ignored.
bool CompareTypeTrees(TypeTreeIterator a, TypeTreeIterator b);
bool TypeTreesEqual(const TypeTree& a, const TypeTree& b);

// Number of direct children of a node.
int CountTypeTreeChildren(TypeTreeIterator it);

// The fewest bytes a value of the node's layout takes when stored: its
// fixed-size fields and the count of each array (an empty array); padding is
// not counted. A stored count of such values needs that many bytes each.
uint32_t MinimumStoredSize(TypeTreeIterator node);
