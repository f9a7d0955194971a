/*
 * Tests type trees from the shared string table up to both stored layouts. Small structs with a
 * Transfer template are walked by TypeTreeGenerator, and the resulting nodes are checked directly,
 * through iterators, or after a trip through bytes. Those bytes come from Blob, from
 * RecursiveWriter, which composes the older nested layout, or are filled in by hand. Read takes
 * them back, and its format number must match the layout: blobs here use 12, 14 and 15, nested
 * trees 2, 3, 5, 9 and 11. Rejection tests also look for the logged message through
 * CapturedMessages.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace type_tree_tests
{
namespace
{
// Both stored layouts report rejection with this same text, so the tests can tell that input was
// refused but not which check refused it.
const char kInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

// Five bytes of stored data, followed by an alignment request. The in-memory size is larger
// because of padding, so stored sizes and sizeof(IntBool) must not be mixed up.
struct IntBool
{
    int32_t a = 0;
    bool b = false;
    static const char* GetTypeString() { return "IntBool"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        // Has to follow b: the alignment is recorded on the field transferred last, and its parent
        // is marked as containing one.
        transfer.Align();
    }
};

// Pairs a fixed-size field with a variable-size one, so that the effect of the string on its
// ancestors can be seen.
struct WithString
{
    int32_t before = 0;
    EngineString text;
    static const char* GetTypeString() { return "WithString"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(text, "text");
    }
};

// Only the first field carries kMetaFlagNoIndex; the second shows whether a skipped field still
// uses up a number.
struct Marked
{
    int32_t a = 0, b = 0;
    static const char* GetTypeString() { return "Marked"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a", kMetaFlagNoIndex);
        transfer.Transfer(b, "b");
    }
};

// The address and size of the value give the generator the range from which it derives byte
// offsets. Resetting first lets a used tree be passed in again.
template<class T>
void Generate(T& value, TypeTree& tree, uint32_t flags = 0)
{
    tree.Reset();
    TypeTreeGenerator generator(flags, tree, &value, sizeof(T));
    generator.Transfer(value, "Base");
}

// Builds the recursive (pre-blob) stored form.
class RecursiveWriter
{
public:
    // The format picks the field list that Node writes, and swap reverses each integer. Both must
    // be given again to Read, because the bytes themselves do not record them.
    RecursiveWriter(int format, bool swap) : m_Format(format), m_Swap(swap) {}

    // Appends one node without checking childCount against what follows. Children must be written
    // straight after their parent, depth first; tests of malformed input break that on purpose.
    void Node(const char* type, const char* name, int32_t byteSize, int32_t childCount,
              int32_t isArray = 0, int32_t version = 1, uint32_t meta = 0, int32_t index = 0)
    {
        // The terminator is written too, since the layout has no length field for strings. Text
        // bytes are the same in both byte orders and bypass Int.
        Bytes(type, strlen(type) + 1);
        Bytes(name, strlen(name) + 1);
        Int(byteSize);
        if (m_Format == 3)
        {
            Int(isArray);
            Int(version);
        }
        else
        {
            // Format 2 has one extra integer between the byte size and the index. The tests never
            // compare its value, but without it every later field would be read four bytes early.
            if (m_Format == 2)
                Int(12345);
            Int(index);
            Int(isArray);
            Int(version);
            Int(static_cast<int32_t>(meta));
        }
        // The child count comes last in every format, directly before the first child's type
        // string.
        Int(childCount);
    }
    void Int(int32_t v)
    {
        // v is a by-value copy, so swapping it in place leaves the caller's number alone.
        if (m_Swap)
            SwapEndianBytes(v);
        Bytes(&v, 4);
    }
    void Bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
    }
    std::vector<uint8_t> data;

private:
    int m_Format;
    bool m_Swap;
};

// The reader advances cursor, and its distance from the start becomes the consumed count. That
// count is filled in on failure as well, which lets tests check how far a rejected read got.
bool Read(TypeTree& tree, const std::vector<uint8_t>& bytes, int format, bool swap, size_t* consumed = nullptr)
{
    const uint8_t* cursor = bytes.data();
    bool ok = ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), format, swap);
    if (consumed)
        *consumed = static_cast<size_t>(cursor - bytes.data());
    return ok;
}

std::vector<uint8_t> Blob(const TypeTree& tree, bool swap)
{
    dynamic_array<uint8_t> out;
    WriteTypeTreeBlob(tree, out, swap);
    return std::vector<uint8_t>(out.begin(), out.end());
}
}

// Stored trees refer to common strings by position, so an entry that moved would change the
// meaning of existing data. Positions include terminators: "Array" at 49 takes six bytes, which
// puts "Base" at 55.
TEST(CommonStrings, BufferHoldsTheTableAtItsFormatPositions)
{
    EXPECT_EQ(1043u, kCommonStringBufferSize);
    struct { const char* text; uint32_t position; } cases[] = {
        {"AABB", 0}, {"Array", 49}, {"Base", 55}, {"data", 106}, {"float", 161}, {"int", 222},
        {"size", 795}, {"string", 840}, {"TypelessData", 894}, {"vector", 981},
        {"m_ScriptingClassIdentifier", 1015}, {"", 1042}};
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.text, kCommonStringBuffer + c.position) << c.position;
        // A terminator just before the position proves that the entry is a whole string and not
        // the tail of a longer one. Position 0 has no byte before it.
        if (c.position > 0)
        {
            EXPECT_EQ('\0', kCommonStringBuffer[c.position - 1]) << c.text << " starts a string";
        }
        // Compares addresses, not text: the lookup must return the table's own pointer, which
        // other code can then compare directly.
        EXPECT_EQ(kCommonStringBuffer + c.position, FindCommonString(c.text)) << c.text;
    }
}

TEST(CommonStrings, IndexFindsEveryEntryAndNothingElse)
{
    for (int i = 0; i < kCommonStringCount; ++i)
    {
        std::string copy = kCommonStringBuffer + CommonStringOffset(i); // not the buffer's address
        EXPECT_EQ(kCommonStringBuffer + CommonStringOffset(i), FindCommonString(copy.c_str())) << copy;
    }
    // One name is absent altogether, the other is a prefix of "Array"; a lookup that stopped
    // comparing at the end of the input would accept the second.
    EXPECT_EQ(nullptr, FindCommonString("Keyframe"));
    EXPECT_EQ(nullptr, FindCommonString("Arra"));
    // A pointer into the buffer is its own answer.
    EXPECT_EQ(CommonString(int), FindCommonString(CommonString(int)));
}

TEST(CommonStrings, ElfHashFoldsTheTopNibble)
{
    EXPECT_EQ(0u, CommonStringHash(""));
    EXPECT_EQ(0x61u, CommonStringHash("a"));
    // Eight characters push bits into the top nibble, which is folded into bits 4-7.
    uint32_t h = 0;
    for (const char* p = "abcdefghij"; *p; ++p)
    {
        // The first fold happens at 'g': h becomes 0x6789ABC7, g is 0x60000000, the xor with 0x60
        // gives 0x6789ABA7, and the mask leaves 0x0789ABA7.
        h = (h << 4) + static_cast<unsigned char>(*p);
        uint32_t g = h & 0xF0000000u;
        if (g)
            h ^= g >> 24;
        // The next shift by four would push this nibble out anyway, so clearing it matters for the
        // value left after the last character.
        h &= ~g;
    }
    EXPECT_EQ(h, CommonStringHash("abcdefghij"));
    EXPECT_EQ(0u, CommonStringHash("abcdefghij") & 0xF0000000u);
}

TEST(CommonStrings, TypeNameEquality)
{
    // A copy at another address forces a comparison by text. When both pointers lie in the common
    // table the text is not consulted, so the "int" at the end of "unsigned int", nine characters
    // in, does not equal the entry "int".
    std::string intCopy = "int";
    EXPECT_TRUE(TypeNamesEqual(nullptr, nullptr));
    EXPECT_FALSE(TypeNamesEqual(nullptr, "int"));
    EXPECT_TRUE(TypeNamesEqual(CommonString(int), CommonString(int)));
    EXPECT_TRUE(TypeNamesEqual(CommonString(int), intCopy.c_str()));
    EXPECT_FALSE(TypeNamesEqual(CommonString(int), CommonString(float)));
    // Two common pointers compare by address: a suffix inside the table is another name.
    EXPECT_FALSE(TypeNamesEqual(CommonString(int), CommonString(unsigned_int) + 9));
}

TEST(TypeTree, NewTreeHoldsOneDefaultRoot)
{
    TypeTree tree;
    ASSERT_EQ(1u, tree.GetNodeCount());
    const TypeTreeNode& root = tree.GetNode(0);
    EXPECT_EQ(1, root.m_Version);
    EXPECT_EQ(0, root.m_Level);
    EXPECT_EQ(0, root.m_IsArray);
    // Offset 0 without bit 31 points into the tree's own string buffer, which is still empty here,
    // so the default root has no usable type or name yet.
    EXPECT_EQ(0u, root.m_TypeStrOffset);
    EXPECT_EQ(0u, root.m_NameStrOffset);
    EXPECT_EQ(-1, root.m_ByteSize);
    EXPECT_EQ(-1, root.m_Index);
    EXPECT_EQ(0u, root.m_MetaFlag);
    EXPECT_TRUE(tree.GetStringBuffer().empty());
    // -1 stands for "no known offset inside an object".
    EXPECT_EQ(-1, tree.GetByteOffset(0));
}

TEST(TypeTree, AddStringUsesTheCommonTableOrSharesItsOwnCopy)
{
    TypeTree tree;
    uint32_t offset = 0;
    tree.AddString(offset, "int");
    // Bit 31 marks an offset into the common table; the rest is the position, and 0xDE is 222,
    // where "int" starts. Nothing is added to the tree's own buffer.
    EXPECT_EQ(0x800000DEu, offset);

    // The starting values differ from the expected results, so a call that left its output
    // untouched would fail the checks.
    uint32_t first = 1, second = 2, other = 3;
    tree.AddString(first, "m_Speed");
    tree.AddString(other, "m_Other");
    tree.AddString(second, "m_Speed");
    // The first own string lands at 0 and takes eight bytes with its terminator, so the next
    // starts at 8. Adding "m_Speed" again finds the existing copy instead of growing the buffer.
    EXPECT_EQ(0u, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(8u, other);
    EXPECT_EQ(16u, tree.GetStringBuffer().size()); // "m_Speed\0m_Other\0"
    EXPECT_STREQ("m_Speed", tree.GetString(first));
    EXPECT_STREQ("int", tree.GetString(0x800000DEu));
    // Both offsets equal the size of their buffer, the first value out of range, and give null
    // rather than a pointer past the end.
    EXPECT_EQ(nullptr, tree.GetString(0x80000000u | 1043u));
    EXPECT_EQ(nullptr, tree.GetString(16u));
}

TEST(TypeTreeGeneration, IntBoolAlignMarksTheLastChildAndTheParent)
{
    IntBool value;
    TypeTree tree;
    Generate(value, tree);
    ASSERT_EQ(3u, tree.GetNodeCount());
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("IntBool", root.Type());
    // Four bytes for the int plus one for the bool. Alignment padding is not counted in the size;
    // it is expressed by the flags alone.
    EXPECT_EQ(5, root.GetNode().m_ByteSize);
    EXPECT_EQ(0x8000u, root.GetNode().m_MetaFlag);

    TypeTreeIterator a = root.Children();
    TypeTreeIterator b = a.Next();
    // A pointer comparison: generated type names must be the common table's own entries, not equal
    // text elsewhere.
    EXPECT_EQ(CommonString(int), a.Type());
    EXPECT_EQ(4, a.GetNode().m_ByteSize);
    EXPECT_EQ(0u, a.GetNode().m_MetaFlag);
    EXPECT_EQ(CommonString(bool), b.Type());
    EXPECT_EQ(1, b.GetNode().m_ByteSize);
    EXPECT_EQ(0x4000u, b.GetNode().m_MetaFlag);
    EXPECT_TRUE(b.Next().IsNull());
    EXPECT_EQ(root, b.Parent());

    // Indices run in visiting order; byte offsets are taken inside the object.
    EXPECT_EQ(0, root.GetNode().m_Index);
    EXPECT_EQ(1, a.GetNode().m_Index);
    EXPECT_EQ(2, b.GetNode().m_Index);
    EXPECT_EQ(0, tree.GetByteOffset(0));
    EXPECT_EQ(static_cast<int32_t>(offsetof(IntBool, a)), tree.GetByteOffset(1));
    EXPECT_EQ(static_cast<int32_t>(offsetof(IntBool, b)), tree.GetByteOffset(2));
}

TEST(TypeTreeGeneration, StringIsAnAlignedArrayOfCharsAndMakesAncestorsVariable)
{
    WithString value;
    TypeTree tree;
    Generate(value, tree);
    TypeTreeIterator text = tree.Root().FindByPath("text");
    ASSERT_FALSE(text.IsNull());
    EXPECT_EQ(CommonString(string), text.Type());
    // The string node is not aligned itself. It carries 0x8000 because the array below it has
    // 0x4000.
    EXPECT_EQ(0x8000u, text.GetNode().m_MetaFlag);
    TypeTreeIterator array = text.Children();
    EXPECT_EQ(CommonString(Array), array.Type());
    EXPECT_EQ(1, array.GetNode().m_IsArray);
    EXPECT_EQ(0x4001u, array.GetNode().m_MetaFlag);
    TypeTreeIterator size = array.Children();
    TypeTreeIterator data = size.Next();
    EXPECT_EQ(CommonString(size), size.Name());
    EXPECT_EQ(4, size.GetNode().m_ByteSize);
    EXPECT_EQ(CommonString(char), data.Type());
    EXPECT_EQ(1, data.GetNode().m_ByteSize);
    EXPECT_EQ(1u, data.GetNode().m_MetaFlag); // inherited from the array

    // A variable-size field makes every ancestor variable; the flag 0x8000 climbs too.
    EXPECT_EQ(-1, array.GetNode().m_ByteSize);
    EXPECT_EQ(-1, text.GetNode().m_ByteSize);
    EXPECT_EQ(-1, tree.Root().GetNode().m_ByteSize);
    EXPECT_EQ(0x8000u, tree.Root().GetNode().m_MetaFlag);
}

TEST(TypeTreeGeneration, MarkedFieldsTakeNoIndexOnlyUnderTheFlag)
{
    Marked value;
    TypeTree plain, omitted;
    Generate(value, plain, 0);
    Generate(value, omitted, kOmitIndexForMarkedFields);
    EXPECT_EQ(1, plain.GetNode(1).m_Index);
    EXPECT_EQ(2, plain.GetNode(2).m_Index);
    EXPECT_EQ(-1, omitted.GetNode(1).m_Index);
    // A marked field gets -1 and does not advance the counter, so b moves from index 2 to index 1.
    EXPECT_EQ(1, omitted.GetNode(2).m_Index);
}

TEST(TypeTreeIteration, FindByPathMatchesWholeNamesOnly)
{
    TypeTree tree;
    // With no object behind it, the tree is built by hand from null addresses. Every Begin call
    // needs its matching End, and SetCurrentByteSize applies to the node that is open at that
    // moment.
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginTransfer("Base", "Holder", nullptr, 0);
    generator.BeginTransfer("m_Curve", "vector", nullptr, 0);
    // Also creates the "size" child, so the nodes are Base 0, m_Curve 1, Array 2, size 3, data 4
    // and m_CurveX 5.
    generator.BeginArrayTransfer("Array", "Array", nullptr, 0);
    generator.BeginTransfer("data", "float", nullptr, 0);
    generator.SetCurrentByteSize(4);
    generator.EndTransfer();
    generator.EndArrayTransfer();
    generator.EndTransfer();
    generator.BeginTransfer("m_CurveX", "int", nullptr, 0);
    generator.SetCurrentByteSize(4);
    generator.EndTransfer();
    generator.EndTransfer();

    TypeTreeIterator found = tree.Root().FindByPath("m_Curve.Array");
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(2u, found.GetIndex());
    EXPECT_STREQ("data", tree.Root().FindByPath("m_Curve.Array.data").Name());
    EXPECT_TRUE(tree.Root().FindByPath("m_Cur").IsNull());
    EXPECT_TRUE(tree.Root().FindByPath("m_Curve.Arr").IsNull());
    EXPECT_EQ(5u, tree.Root().FindByPath("m_CurveX").GetIndex());
    EXPECT_EQ(tree.Root().FindByPath("m_CurveX"), tree.Root().Children().Last());
    // Counts direct children only: two, although five nodes lie below the root.
    EXPECT_EQ(2, CountTypeTreeChildren(tree.Root()));
}

TEST(TypeTreeComparison, IgnoresIndexAndArrayFlagButNotAlignment)
{
    IntBool value;
    TypeTree a, b;
    Generate(value, a);
    Generate(value, b);
    EXPECT_TRUE(TypeTreesEqual(a, b));

    // These three changes do not affect how bytes are laid out for the comparison, so the trees
    // must still count as equal with all of them applied together.
    b.GetNode(1).m_Index = 77;
    b.GetNode(1).m_IsArray = 1;
    b.GetNode(1).m_MetaFlag |= 0x1;
    EXPECT_TRUE(TypeTreesEqual(a, b));

    // Each copy from here on differs from the original in one respect, so a failure names the
    // property that the comparison missed.
    TypeTree c = a;
    c.GetNode(2).m_MetaFlag &= ~0x4000u;
    EXPECT_FALSE(TypeTreesEqual(a, c));
    TypeTree d = a;
    d.GetNode(1).m_Version = 2;
    EXPECT_FALSE(TypeTreesEqual(a, d));
    TypeTree e = a;
    // Passing the node's own field as the output repoints just this node; the old name stays in
    // the buffer.
    e.AddString(e.GetNode(1).m_NameStrOffset, "renamed");
    EXPECT_FALSE(TypeTreesEqual(a, e));
    TypeTree f = a;
    f.GetNodes().pop_back();
    EXPECT_FALSE(TypeTreesEqual(a, f));
}

TEST(TypeTreeStorage, BlobRoundTripsInBothByteOrders)
{
    WithString value;
    TypeTree tree;
    Generate(value, tree);
    for (bool swap : {false, true})
    {
        std::vector<uint8_t> bytes = Blob(tree, swap);
        // Two 4-byte counts, then 24 bytes for each node, then the string buffer.
        EXPECT_EQ(8 + 24 * tree.GetNodeCount() + tree.GetStringBuffer().size(), bytes.size());
        bytes.push_back(0xEE); // trailing bytes are left for the caller
        TypeTree read;
        size_t consumed = 0;
        ASSERT_TRUE(Read(read, bytes, 14, swap, &consumed)) << swap;
        EXPECT_EQ(bytes.size() - 1, consumed);
        ASSERT_EQ(tree.GetNodeCount(), read.GetNodeCount());
        // Compares every stored node byte, including the index and array flag that TypeTreesEqual
        // ignores.
        EXPECT_EQ(0, memcmp(tree.GetNodes().data(), read.GetNodes().data(), 24 * tree.GetNodeCount()));
        EXPECT_TRUE(TypeTreesEqual(tree, read));
        EXPECT_EQ(-1, read.GetByteOffset(0)); // offsets are not stored
    }
}

TEST(TypeTreeStorage, BigEndianBlobNodeFieldsAreReversed)
{
    IntBool value;
    TypeTree tree;
    Generate(value, tree);
    // Swapping yields big-endian bytes on a little-endian host, which the literal values below
    // rely on.
    std::vector<uint8_t> bytes = Blob(tree, true);
    // Node count 3, big-endian.
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(3, bytes[3]);
    // Node 1 (the int): version 00 01, level 1, not an array, type offset 80 00 00 DE.
    const uint8_t* node = bytes.data() + 8 + 24;
    const uint8_t expected[] = {0x00, 0x01, 0x01, 0x00, 0x80, 0x00, 0x00, 0xDE};
    EXPECT_EQ(0, memcmp(expected, node, sizeof(expected)));
}

TEST(TypeTreeStorage, BlobLargerThanTheRemainingBytesIsRejectedBeforeReading)
{
    CapturedMessages messages;
    struct Case { uint32_t nodes; uint32_t strings; size_t payload; };
    // The wrapping cases need 64-bit arithmetic. 24 * 0x0AAAAAAB is 2^32 + 8, so in 32 bits it
    // becomes 8, and with 8 string bytes the total of 16 would seem to fit in 64. Likewise 24 +
    // 0xFFFFFFFF wraps to 23.
    const Case cases[] = {
        {2, 0, 47},              // one byte short
        {0xFFFFFFFFu, 0, 64},    // node count that would overflow 32-bit arithmetic
        {1, 0xFFFFFFFFu, 64},    // huge string size
        {0x0AAAAAABu, 8, 64},    // 24 * n wraps to a small 32-bit value
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(8 + c.payload, 0);
        memcpy(&bytes[0], &c.nodes, 4);
        memcpy(&bytes[4], &c.strings, 4);
        TypeTree tree;
        // Starts at a nonzero value so that the zero checked below must come from the read.
        size_t consumed = 99;
        EXPECT_FALSE(Read(tree, bytes, 15, false, &consumed)) << c.nodes;
        EXPECT_EQ(0u, consumed) << "the cursor does not move on rejection";
        EXPECT_EQ(1u, tree.GetNodeCount()) << "no node was read";
    }
    EXPECT_EQ(4u, messages.CountOf(kInvalidHeader));
}

TEST(TypeTreeStorage, MalformedBlobContentIsRejected)
{
    IntBool value;
    TypeTree good;
    Generate(value, good);
    struct Case
    {
        const char* what;
        void (*corrupt)(TypeTree&);
    };
    // Node 0 is the root, 1 is a and 2 is b. Levels must start at 0, rise by at most one per node
    // and never return to 0. A size of -1 means variable and is valid, so the negative case uses
    // -7.
    const Case cases[] = {
        {"root below level 0", [](TypeTree& t) { t.GetNode(0).m_Level = 1; }},
        {"level jump", [](TypeTree& t) { t.GetNode(2).m_Level = 3; }},
        {"second root", [](TypeTree& t) { t.GetNode(2).m_Level = 0; }},
        {"negative size", [](TypeTree& t) { t.GetNode(1).m_ByteSize = -7; }},
        {"own string offset past the buffer", [](TypeTree& t) { t.GetNode(1).m_NameStrOffset = 4096; }},
        {"common offset past the table", [](TypeTree& t) { t.GetNode(1).m_TypeStrOffset = 0x80000000u | 5000u; }},
        {"array without element", [](TypeTree& t) { t.GetNode(2).m_IsArray = 1; }},
        {"unterminated string", [](TypeTree& t) { t.GetStringBuffer().back() = 'x'; }},
    };
    for (const Case& c : cases)
    {
        // Damages a fresh copy each time, so cases do not add up. The writer stores the damaged
        // tree as it is, which leaves the refusal to the reader.
        TypeTree bad = good;
        c.corrupt(bad);
        std::vector<uint8_t> bytes = Blob(bad, false);
        CapturedMessages messages;
        TypeTree read;
        EXPECT_FALSE(Read(read, bytes, 12, false)) << c.what;
        EXPECT_TRUE(messages.Contains(kInvalidHeader)) << c.what;
    }
}

TEST(TypeTreeStorage, RecursiveFormsOfEachVersionAndByteOrder)
{
    struct Case { int format; bool swap; };
    const Case cases[] = {{3, false}, {2, false}, {9, false}, {11, true}, {5, true}, {3, true}};
    for (const Case& c : cases)
    {
        RecursiveWriter w(c.format, c.swap);
        // Child counts of 2, 0, 1, 2, 0 and 0 in depth-first order make six nodes. Levels are not
        // stored; the reader derives them from the nesting, which puts the array at level 2.
        w.Node("Holder", "Base", -1, 2, 0, 3, 0x8000, 0);
        w.Node("SInt32", "m_Count", 4, 0, 0, 1, 0, 1);
        w.Node("string", "m_Name", -1, 1, 0, 1, 0x8000, 2);
        w.Node("Array", "Array", -1, 2, 1, 1, 0x4001, 3);
        w.Node("int", "size", 4, 0, 0, 1, 1, 4);
        w.Node("char", "data", 1, 0, 0, 1, 1, 5);
        w.data.push_back(0xAB);
        TypeTree tree;
        size_t consumed = 0;
        ASSERT_TRUE(Read(tree, w.data, c.format, c.swap, &consumed)) << c.format;
        EXPECT_EQ(w.data.size() - 1, consumed);
        ASSERT_EQ(6u, tree.GetNodeCount());
        EXPECT_EQ(3, tree.GetNode(0).m_Version);
        EXPECT_EQ(CommonString(int), tree.Root().Children().Type()) << "SInt32 becomes int";
        TypeTreeIterator array = tree.Root().FindByPath("m_Name.Array");
        ASSERT_FALSE(array.IsNull());
        EXPECT_EQ(1, array.GetNode().m_IsArray);
        EXPECT_EQ(2, array.GetNode().m_Level);
        if (c.format == 3)
        {
            // Format 3 stores neither flags nor index, so the values given to Node are lost and
            // the defaults remain.
            EXPECT_EQ(0u, array.GetNode().m_MetaFlag);
            EXPECT_EQ(-1, array.GetNode().m_Index);
        }
        else
        {
            EXPECT_EQ(0x4001u, array.GetNode().m_MetaFlag);
            EXPECT_EQ(3, array.GetNode().m_Index);
        }
    }
}

TEST(TypeTreeStorage, RecursiveDepthLimit)
{
    // The root is depth 0, so a deepest level of 49 means 50 nodes and is still accepted; one
    // level more is refused.
    for (int deepest : {49, 50})
    {
        RecursiveWriter w(9, false);
        for (int depth = 0; depth <= deepest; ++depth)
            w.Node("Nest", "n", -1, depth == deepest ? 0 : 1);
        CapturedMessages messages;
        TypeTree tree;
        bool ok = Read(tree, w.data, 9, false);
        if (deepest == 49)
        {
            EXPECT_TRUE(ok);
            EXPECT_EQ(50u, tree.GetNodeCount());
            EXPECT_EQ(0u, messages.Count());
        }
        else
        {
            EXPECT_FALSE(ok);
            // The error arises many levels down but must be reported once, not again by each
            // enclosing level.
            EXPECT_EQ(1u, messages.CountOf(kInvalidHeader));
        }
    }
}

TEST(TypeTreeStorage, MalformedRecursiveTreesAreRejected)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> (*make)();
    };
    // "A\0abc" cut to five bytes leaves the name without its terminator. Removing six bytes takes
    // the whole child count and half of the flags. The array has only its size child, while a
    // valid one also needs an element.
    const Case cases[] = {
        {"negative child count", [] { RecursiveWriter w(9, false); w.Node("A", "a", -1, -1); return w.data; }},
        {"child count above 5000", [] { RecursiveWriter w(9, false); w.Node("A", "a", -1, 5001); return w.data; }},
        {"children missing", [] { RecursiveWriter w(9, false); w.Node("A", "a", -1, 3); w.Node("int", "x", 4, 0); return w.data; }},
        {"unterminated name", [] { RecursiveWriter w(9, false); w.Bytes("A\0abc", 5); return w.data; }},
        {"truncated fields", [] { RecursiveWriter w(9, false); w.Node("A", "a", 4, 0); w.data.resize(w.data.size() - 6); return w.data; }},
        {"negative byte size", [] { RecursiveWriter w(9, false); w.Node("A", "a", -9, 0); return w.data; }},
        {"array without element", [] { RecursiveWriter w(9, false); w.Node("Array", "Array", -1, 1, 1); w.Node("int", "size", 4, 0); return w.data; }},
        {"empty input", [] { return std::vector<uint8_t>(); }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = c.make();
        CapturedMessages messages;
        TypeTree tree;
        EXPECT_FALSE(Read(tree, bytes, 9, false)) << c.what;
        EXPECT_TRUE(messages.Contains(kInvalidHeader)) << c.what;
    }
}

TEST(TypeTreeGeneration, ByteOffsetsInTheManagedRangeCarryBit31)
{
    // Three separate places in memory: the native object, the managed block and a variable in
    // neither, one for each kind of offset.
    struct Native { int32_t a; int32_t b; } native{1, 2};
    int32_t managed[4] = {0, 0, 0, 0};
    int32_t elsewhere = 0;
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, &native, sizeof(native));
    generator.SetManagedRange(managed, sizeof(managed));
    generator.BeginTransfer("Base", "Behaviour", &native, 0);
    generator.Transfer(native.b, "b");
    generator.Transfer(managed[2], "scriptField");
    generator.Transfer(elsewhere, "outside");
    generator.EndTransfer();
    EXPECT_EQ(4, tree.GetByteOffset(1));
    // managed[2] lies 8 bytes into its block, and bit 31 is added to that. The result is negative
    // as a signed value, so a missing offset must be recognised by -1 exactly, not by its sign.
    EXPECT_EQ(static_cast<int32_t>(0x80000008u), tree.GetByteOffset(2));
    EXPECT_EQ(-1, tree.GetByteOffset(3));
    // Three 4-byte fields add up to 12 wherever they live; the size follows the transferred data,
    // not sizeof(native), which is 8.
    EXPECT_EQ(12, tree.GetNode(0).m_ByteSize);
}
} // namespace type_tree_tests
