/*
 * Reads bytes written with one layout into a type with another, led by a type tree that describes
 * the stored layout. Each test generates a tree from a source object, writes the bytes
 * sequentially, sometimes edits the tree or the bytes, and then reads them through ReadGuided or a
 * TypeTreeReader of its own. Fields are matched by name, by former name or through a converter
 * when the type differs, and those that cannot be matched keep the value they had. Where a test
 * drives the reader itself, BeginReading comes before the transfers and End after them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace type_tree_reader_tests
{
namespace
{
const char kCorrupted[] = "' is corrupted! Remove it and launch orvix again!";

// One field "v" of any type under a root of the given type name.
template<class T>
struct One
{
    T v;
    // The name is the same for any T, so two instances differ in the type of v and not at the
    // root.
    static const char* GetTypeString() { return "One"; }
    template<class TF>
    void Transfer(TF& t) { t.Transfer(v, "v"); }
};

// Writes a stored value and reads it as `expected`'s type in both byte orders.
template<class Stored, class Expected>
void ExpectConverted(Stored stored, Expected expected, const char* what)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        One<Stored> source{stored};
        TypeTree tree;
        GenerateValueTree(source, tree);
        dynamic_array<uint8_t> bytes = WriteSequential(source, flags);

        // Begin reports the difference and hands the converter back.
        MemoryCacheReader cache(bytes);
        // This reader exists to look at the result codes, which ReadGuided does not return. The
        // actual conversion is checked with a second read below.
        TypeTreeReader probe(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), flags, kMemDefault);
        probe.BeginReading(cache);
        // The root has to be opened first, since v is looked up among the children of the open
        // node.
        ASSERT_EQ(TypeTreeReader::kFieldFound, probe.BeginTransfer("Base", "One", nullptr, false));
        ConversionFunction* converter = nullptr;
        EXPECT_EQ(TypeTreeReader::kFieldTypeDiffers,
                  probe.BeginTransfer("v", SerializeTraits<Expected>::GetTypeString(), &converter, false)) << what;
        EXPECT_NE(nullptr, converter) << what;
        probe.End();

        // Starts as zero or false, so the expected values used below can only come from the
        // conversion.
        One<Expected> target{};
        ReadGuided(target, tree, bytes, flags);
        EXPECT_EQ(expected, target.v) << what << (flags ? " (big-endian)" : "");
    }
}

// Shares the type name "Layout" with NewLayout, so the two count as one type whose fields have
// changed. The strings vary in length, so the offset of a later field is not known in advance.
struct OldLayout
{
    int32_t first = 11;
    EngineString removed;
    float speed = 2.5f;
    std::vector<EngineString> names;
    int32_t last = 33;
    static const char* GetTypeString() { return "Layout"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(first, "first");
        t.Transfer(removed, "removed");
        t.Transfer(speed, "speed");
        t.Transfer(names, "names");
        t.Transfer(last, "last");
    }
};

// Fields reordered, one removed, one added, one retyped.
struct NewLayout
{
    // The defaults differ from what OldLayout stores. A field that was not read shows up as -1,
    // and 99 must survive because no stored field matches it.
    int32_t last = -1;
    std::vector<EngineString> names;
    double speed = -1;
    int32_t first = -1;
    int32_t added = 99;
    static const char* GetTypeString() { return "Layout"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(last, "last");
        t.Transfer(names, "names");
        t.Transfer(speed, "speed");
        t.Transfer(first, "first");
        t.Transfer(added, "added");
    }
};

struct OldPhysics
{
    // This spelling is the stored field name that the renamed-field registry looks up, so it has
    // to stay exactly as it is.
    float m_BounceTreshold = 0.75f;
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(m_BounceTreshold, "m_BounceTreshold"); }
};

struct NewPhysics
{
    float m_BounceThreshold = 2.0f;
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(m_BounceThreshold, "m_BounceThreshold"); }
};

// Old and New share the type name "Custom" and differ in the field name alone. Without a rename
// entry the two fields have nothing to do with each other.
struct Old
{
    int32_t legacy = 5;
    static const char* GetTypeString() { return "Custom"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(legacy, "legacy"); }
};
struct New
{
    int32_t modern = 0;
    static const char* GetTypeString() { return "Custom"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(modern, "modern"); }
};
struct Versioned
{
    int32_t v = 1;
    bool wasOld = false, wasCurrent = false;
    static const char* GetTypeString() { return "Versioned"; }
    template<class T>
    void Transfer(T& t)
    {
        // The version is set before the queries, as IsCurrentVersion compares the stored version
        // with it. The same call puts version 3 on the root node while a tree is being generated.
        t.SetVersion(3);
        wasOld = t.IsVersionSmallerOrEqual(2);
        wasCurrent = t.IsCurrentVersion();
        t.Transfer(v, "v");
    }
};
struct Placed
{
    Vector2f position = Vector2f(0, 0);
    static const char* GetTypeString() { return "Placed"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(position, "position"); }
};

struct Curves
{
    AnimationCurve curve;
    dynamic_array<Vector3f> points;
    static const char* GetTypeString() { return "Curves"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(curve, "curve");
        t.Transfer(points, "points");
    }
};
}

TEST(TypeTreeConverters, TableHoldsTheEngineConverters)
{
    // The count is fixed on purpose: adding or removing a converter means changing this number
    // too.
    EXPECT_EQ(75, GetConverterCount());
    // The first argument is the stored type and the second the expected one. The table is not
    // symmetric: int converts to float, but float to int has no entry.
    EXPECT_NE(nullptr, FindConverter("int", "float"));
    EXPECT_NE(nullptr, FindConverter("bool", "bool"));
    EXPECT_EQ(nullptr, FindConverter("SInt64", "int")) << "SInt64 is an expected type only";
    EXPECT_EQ(nullptr, FindConverter("float", "int"));
}

TEST(TypeTreeConverters, NumericConversions)
{
    // Sign extension fills all 64 bits, whereas the unsigned 255 in the next line stays 255.
    ExpectConverted<int8_t, uint64_t>(-1, 0xFFFFFFFFFFFFFFFFull, "SInt8 -1 to UInt64");
    ExpectConverted<uint8_t, uint64_t>(255, 255, "UInt8 255 to UInt64");
    ExpectConverted<uint64_t, int32_t>(0x100000001ull, 1, "UInt64 to int keeps the low bytes");
    // The low 32 bits of this value are zero, so a conversion that cut it down before testing
    // would give false.
    ExpectConverted<uint64_t, bool>(0x100000000ull, true, "UInt64 to bool is a non-zero test");
    ExpectConverted<int32_t, float>(7, 7.0f, "int to float");
    ExpectConverted<int16_t, int64_t>(-300, -300, "SInt16 sign-extends");
    ExpectConverted<uint16_t, int32_t>(0xFFFF, 0xFFFF, "UInt16 zero-extends");
    ExpectConverted<int32_t, uint8_t>(0x1234, 0x34, "int to UInt8 keeps the low byte");
    ExpectConverted<uint32_t, int64_t>(0xFFFFFFFFu, 0xFFFFFFFFll, "unsigned int zero-extends");
    ExpectConverted<bool, int32_t>(true, 1, "bool to int");
    ExpectConverted<float, double>(0.1f, static_cast<double>(0.1f), "float to double");
    // The double is rounded to the nearest float, which is the same value as the literal 0.1f.
    ExpectConverted<double, float>(0.1, 0.1f, "double to float");
}

TEST(TypeTreeConverters, StoredTypeWithoutConverterKeepsTheValue)
{
    One<EngineString> source;
    source.v = "text";
    TypeTree tree;
    GenerateValueTree(source, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    // 42 is neither zero nor anything in the stored text, so finding it again shows that the field
    // was left alone.
    One<int32_t> target{42};
    ReadGuided(target, tree, bytes, 0);
    EXPECT_EQ(42, target.v);
}

TEST(TypeTreeGuidedRead, ChangedLayoutReadsWhatMatchesAndKeepsDefaults)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        OldLayout old;
        old.removed = "gone";
        old.names.push_back(EngineString("alpha"));
        // The empty name in the middle takes just its 4-byte count, while its neighbours take 12
        // bytes each with padding. The reader has to find each element from the end of the one
        // before.
        old.names.push_back(EngineString(""));
        old.names.push_back(EngineString("gamma!"));
        TypeTree tree;
        GenerateValueTree(old, tree);
        dynamic_array<uint8_t> bytes = WriteSequential(old, flags);

        CapturedMessages messages;
        NewLayout read;
        // NewLayout asks for the last stored field first, so the search for the later ones has to
        // start over from the beginning of the object.
        uint32_t end = ReadGuided(read, tree, bytes, flags);
        // The message after << is evaluated when the check fails, so front() is not called on an
        // empty list.
        EXPECT_EQ(0u, messages.Count()) << messages.All().front();
        // The fields are read out of order, so the end position may lie before the end of the
        // data.
        EXPECT_LE(end, bytes.size());
        EXPECT_EQ(33, read.last) << "found by the second pass";
        EXPECT_EQ(11, read.first);
        EXPECT_EQ(2.5, read.speed) << "float converted to double";
        EXPECT_EQ(99, read.added) << "absent: keeps its default";
        ASSERT_EQ(3u, read.names.size());
        EXPECT_STREQ("alpha", read.names[0].c_str());
        EXPECT_STREQ("", read.names[1].c_str());
        EXPECT_STREQ("gamma!", read.names[2].c_str());
    }
}

TEST(TypeTreeGuidedRead, FixedSizeElementsAndCurvesInBothByteOrders)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        Curves value;
        value.curve.AddKey(Keyframe(0.0f, 1.0f));
        value.curve.AddKey(Keyframe(2.0f, -3.0f));
        value.curve.SetPostInfinityInternal(kInternalWrapModeRepeat);
        value.points.push_back(Vector3f(1, 2, 3));
        value.points.push_back(Vector3f(-4, 5, -6));
        TypeTree tree;
        GenerateValueTree(value, tree);
        dynamic_array<uint8_t> bytes = WriteSequential(value, flags);

        Curves read;
        // The layouts are identical here, so the read must use up every byte. A wrong step over an
        // element or over padding would show in the end position.
        EXPECT_EQ(bytes.size(), ReadGuided(read, tree, bytes, flags));
        ASSERT_EQ(2, read.curve.GetKeyCount());
        EXPECT_EQ(2.0f, read.curve.GetKey(1).time);
        EXPECT_EQ(-3.0f, read.curve.GetKey(1).value);
        EXPECT_EQ(kInternalWrapModeRepeat, read.curve.GetPostInfinityInternal());
        ASSERT_EQ(2u, read.points.size());
        EXPECT_EQ(-6.0f, read.points[1].z);
    }
}

TEST(TypeTreeGuidedRead, FormerFieldNameIsFound)
{
    OldPhysics old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    NewPhysics read;
    // No table is passed, so the old spelling has to be found through the global registry.
    ReadGuided(read, tree, bytes, 0);
    EXPECT_EQ(0.75f, read.m_BounceThreshold);

    ASSERT_NE(nullptr, GetRenamedFieldRegistry());
    EXPECT_TRUE(GetRenamedFieldRegistry()->IsFormerName("PhysicsManager", "m_BounceThreshold", "m_BounceTreshold"));
    // Renames belong to a type: the same pair of names does not match under "Light".
    EXPECT_FALSE(GetRenamedFieldRegistry()->IsFormerName("Light", "m_BounceThreshold", "m_BounceTreshold"));
}

TEST(TypeTreeGuidedRead, PerReaderFormerNamesComeFirst)
{
    Old old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(old, 0);

    // The global registry has no rename for this field, so modern keeps its 0. This is the
    // baseline for the read with a table below.
    New withoutTable;
    ReadGuided(withoutTable, tree, bytes, 0);
    EXPECT_EQ(0, withoutTable.modern);

    RenamedFieldTable table;
    table.Register("Custom", "legacy", "modern");
    // Registering the same rename twice must leave one entry, as the count below shows.
    table.Register("Custom", "legacy", "modern");
    EXPECT_EQ(1, table.CountFormerNames("Custom", "modern"));
    New withTable;
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), 0, kMemDefault);
    // The table is passed by address before reading begins and has to outlive the reader's work.
    reader.SetRenamedFieldTable(&table);
    reader.BeginReading(cache);
    reader.Transfer(withTable, "Base");
    reader.End();
    EXPECT_EQ(5, withTable.modern);
}

TEST(TypeTreeGuidedRead, ArrayWithoutStoredSizeKeepsTheCallersCount)
{
    One<dynamic_array<int32_t> > source;
    for (int i = 0; i < 4; ++i)
        source.v.push_back(i * 10);
    TypeTree tree;
    GenerateValueTree(source, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    TypeTreeIterator size = tree.Root().FindByPath("v.Array.size");
    ASSERT_FALSE(size.IsNull());
    // Renames the size node in the tree, so the reader finds no field called "size". The bytes do
    // not change and still begin with the count 4.
    tree.AddString(tree.GetNode(size.GetIndex()).m_NameStrOffset, "count");

    One<dynamic_array<int32_t> > read;
    // The caller's two elements decide how many are read. The results 0 and 10 also show that the
    // stored count is stepped over, since otherwise the first element would be 4.
    read.v.resize_initialized(2, -1);
    ReadGuided(read, tree, bytes, 0);
    ASSERT_EQ(2u, read.v.size());
    EXPECT_EQ(0, read.v[0]);
    EXPECT_EQ(10, read.v[1]);
}

TEST(TypeTreeGuidedRead, RootNameMismatchIsReportedAndReadingGoesOn)
{
    One<int32_t> source{8};
    TypeTree tree;
    GenerateValueTree(source, tree);
    // Node 0 is the root. A wrong name there is reported but does not stop the read, unlike a
    // field further down, which is simply not found.
    tree.AddString(tree.GetNode(0).m_NameStrOffset, "Other");
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    // Has to exist before the read so that it catches the message, which contains the text of the
    // failed condition.
    CapturedMessages messages;
    One<int32_t> read{0};
    ReadGuided(read, tree, bytes, 0);
    EXPECT_TRUE(messages.Contains("name != m_OldBaseType.Name ()"));
    EXPECT_EQ(8, read.v);
}

TEST(TypeTreeGuidedRead, VersionQueries)
{
    Versioned stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    // Generating the tree ran Versioned::Transfer, and its SetVersion(3) call ended up on the root
    // node.
    EXPECT_EQ(3, tree.GetNode(0).m_Version);
    dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    Versioned read;
    ReadGuided(read, tree, bytes, 0);
    EXPECT_FALSE(read.wasOld);
    EXPECT_TRUE(read.wasCurrent);

    // Changing the tree alone is enough, because the version is not part of the bytes. With 2
    // stored, "2 or smaller" is true and "current", which means 3, is false.
    tree.GetNode(0).m_Version = 2;
    ReadGuided(read, tree, bytes, 0);
    EXPECT_TRUE(read.wasOld);
    EXPECT_FALSE(read.wasCurrent);
}

TEST(TypeTreeGuidedRead, BeginResultsTellFixedFromVariable)
{
    Curves value;
    TypeTree tree;
    GenerateValueTree(value, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(value, 0);
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), 0, kMemDefault);
    reader.BeginReading(cache);
    // The codes are 1 for a field that was found, 2 for one that was found and has a fixed size, 0
    // for an absent name and -1 for a name stored with another type. The curve holds a list of
    // keys and gives 1, while its plain int gives 2.
    EXPECT_EQ(1, reader.BeginTransfer("Base", "Curves", nullptr, false));
    EXPECT_EQ(1, reader.BeginTransfer("curve", "AnimationCurve", nullptr, false));
    EXPECT_EQ(2, reader.BeginTransfer("m_PreInfinity", "int", nullptr, false));
    // Opening a field does not count as having read it. The answer changes once EndTransfer has
    // closed the field.
    EXPECT_FALSE(reader.DidReadLastProperty());
    reader.EndTransfer();
    EXPECT_TRUE(reader.DidReadLastProperty());
    EXPECT_EQ(0, reader.BeginTransfer("missing", "int", nullptr, false));
    // The missing field opened nothing, so this call closes the curve. That takes the reader back
    // to the root, where points can be found.
    reader.EndTransfer();
    // The field exists but is an array, so asking for a string gives -1 and not 0.
    EXPECT_EQ(-1, reader.BeginTransfer("points", "string", nullptr, false));
    reader.EndTransfer();
    reader.EndTransfer();
    reader.End();
}

TEST(TypeTreeGuidedRead, CorruptCountsAreReportedAndAllocateNothing)
{
    // A stored array count far beyond the object's bytes, for fixed and variable elements.
    for (bool variable : {false, true})
    {
        // The string removed is empty here and takes just its count, which is what puts the names
        // count at offset 12.
        OldLayout old;
        old.names.push_back(EngineString("x"));
        TypeTree tree;
        GenerateValueTree(old, tree);
        dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        // first(4) removed(4) speed(4) -> the names count at offset 12.
        const uint32_t huge = 0x7FFFFFF0u;
        memcpy(bytes.data() + 12, &huge, 4);
        if (!variable)
        {
            // Make the element a fixed 4-byte field: the multiplication path.
            TypeTreeIterator data = tree.Root().FindByPath("names.Array.data");
            // Size and flags are changed together: a byte size of 4 and no alignment flag make the
            // element fixed. The total is then count times size, and 0x7FFFFFF0 * 4 = 0x1FFFFFFC0
            // does not fit in 32 bits.
            tree.GetNode(data.GetIndex()).m_ByteSize = 4;
            tree.GetNode(data.GetIndex()).m_MetaFlag = 0;
        }
        CapturedMessages messages;
        NewLayout read;
        ReadGuided(read, tree, bytes, 0);
        // A rejected count must leave the list empty, whether the elements are measured by
        // multiplication or one at a time.
        EXPECT_TRUE(read.names.empty()) << variable;
        EXPECT_TRUE(messages.Contains(kCorrupted)) << variable;
    }
}

TEST(TypeTreeGuidedRead, Vector2fIgnoresTheStoredTypeName)
{
    Placed stored;
    stored.position = Vector2f(3, -4);
    TypeTree tree;
    GenerateValueTree(stored, tree);
    // Node 1 is position, the first child of the root. The type name alone changes, so the bytes
    // still hold two floats.
    tree.AddString(tree.GetNode(1).m_TypeStrOffset, "Vector2");
    dynamic_array<uint8_t> bytes = WriteSequential(stored, kSwapEndianess);
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), kSwapEndianess, kMemDefault);
    reader.BeginReading(cache);
    Placed read;
    ASSERT_EQ(1, reader.BeginTransfer("Base", "Placed", nullptr, false));
    // TransferVector2f looks for the field by name and reads two floats without comparing the
    // type, so it still finds 3 and -4.
    reader.TransferVector2f(read.position, "position");
    reader.EndTransfer();
    reader.End();
    EXPECT_EQ(3.0f, read.position.x);
    EXPECT_EQ(-4.0f, read.position.y);

    Placed generic; // the generic path sees the differing type and keeps the value
    ReadGuided(generic, tree, bytes, kSwapEndianess);
    EXPECT_EQ(0.0f, generic.position.x);
}

// A 32-bit colour is one stored word; a stored colour of another layout (four
// floats under the same type name) has none, and the colour keeps its bytes.
TEST(TypeTreeGuidedRead, ColorWordReadsInBothByteOrdersAndAnAbsentWordKeepsTheColor)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        One<ColorRGBA32> word{ColorRGBA32(10, 20, 30, 40)};
        TypeTree wordTree;
        GenerateValueTree(word, wordTree);
        // Starts with a colour other than the stored one, so a read that did nothing would be
        // noticed.
        One<ColorRGBA32> fromWord{ColorRGBA32(1, 2, 3, 4)};
        ReadGuided(fromWord, wordTree, WriteSequential(word, flags), flags);

        One<ColorRGBAf> floats{ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f)};
        TypeTree floatTree;
        GenerateValueTree(floats, floatTree);
        // The same starting colour has to survive here. Taking the first float's bytes as a colour
        // word would change it.
        One<ColorRGBA32> fromFloats{ColorRGBA32(1, 2, 3, 4)};
        ReadGuided(fromFloats, floatTree, WriteSequential(floats, flags), flags);

        const char* order = flags != 0 ? "big-endian" : "little-endian";
        // GetUInt32 compares all four channels at once, and the label tells which pass of the loop
        // failed.
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), fromWord.v.GetUInt32()) << order;
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), fromFloats.v.GetUInt32()) << order;
    }
}
} // namespace type_tree_reader_tests
