/*
 * Checks how the fields of a script instance are written, read back, described as a type tree and
 * walked for object references. ScriptFields presents a behaviour's fields as one root value, and
 * the fixture's Write, Read and CopyGuided pass it through the generic transfer helpers. Results
 * are compared as hex bytes, as tree nodes, as raw field memory or as text that the script builds
 * about itself. Callback order is followed through recorded events, which a test clears before the
 * step it measures. A derived fixture adds fields backed by native objects, such as styles and
 * gradients.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace script_serialization_tests
{
using namespace MonoTest;

// A script instance's fields as one root value, so the generic helpers
// write, read and describe exactly the bytes and nodes of the fields.
struct ScriptFields
{
    // Not owned. It needs a live managed instance, since Transfer passes GetInstance() straight
    // on.
    MonoBehaviour* behaviour;
    // The structs below that imitate stored data return the same name, so their trees look like
    // those of a script's fields.
    static const char* GetTypeString() { return "ScriptFields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same call serves writing, reading, tree generation and reference walks; the type of
        // the transfer decides which of them happens.
        TransferScriptInstance(transfer, behaviour->GetInstance(), behaviour->GetClass(), behaviour->GetScriptCache());
    }
};

// Gives two lower-case digits per byte in stream order, so the 32-bit value 1 appears as 01000000
// and not as 00000001.
std::string Hex(const dynamic_array<uint8_t>& bytes)
{
    std::string text;
    char buffer[4];
    for (uint8_t b : bytes)
    {
        snprintf(buffer, sizeof(buffer), "%02x", b);
        text += buffer;
    }
    return text;
}

class ScriptSerializationTest : public PlayerScriptTest
{
protected:
    MonoBehaviour* Script(const char* className)
    {
        Orvix::GameObject* go = NewGameObject(className);
        // The result can be null, which is why tests assert on it before they touch fields.
        return Add(*go, className);
    }
    static dynamic_array<uint8_t> Write(MonoBehaviour* behaviour)
    {
        ScriptFields fields = {behaviour};
        return WriteSequential(fields, 0);
    }
    static void Read(MonoBehaviour* behaviour, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
    {
        ScriptFields fields = {behaviour};
        // The number of bytes read is dropped here. Tests that care about it call ReadSequential
        // themselves.
        ReadSequential(fields, bytes, flags);
    }
    // The source's fields read into `copy` through the source's type tree.
    static void CopyGuided(MonoBehaviour* source, MonoBehaviour* copy)
    {
        ScriptFields fields = {source};
        TypeTree tree;
        // The tree describes the same source that supplies the bytes, so the guided reader can
        // match fields by name and must consume the data to its end.
        GenerateValueTree(fields, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(fields, 0);
        ScriptFields copyFields = {copy};
        EXPECT_EQ(bytes.size(), ReadGuided(copyFields, tree, bytes, 0));
    }
    static std::string Call(MonoBehaviour* behaviour, const char* method)
    {
        ScriptingInvocation invocation(behaviour->GetClass(), method);
        // The method is an instance method, so the object has to be set before Invoke.
        invocation.object = behaviour->GetInstance();
        return ToText(invocation.Invoke());
    }
    // The squad's fields set by its script, with `target` as its reference.
    static void Fill(MonoBehaviour* squad, MonoBehaviour* target)
    {
        ScriptingInvocation fill(squad->GetClass(), "Fill");
        fill.object = squad->GetInstance();
        fill.AddObject(target->GetInstance());
        fill.Invoke();
    }
    // Returns the address of the field inside the managed object, or null if the class has no such
    // field. For a reference type the bytes there are the reference itself, so tests copy a
    // pointer out with memcpy.
    static char* FieldOf(MonoBehaviour* behaviour, const char* name)
    {
        ScriptingFieldPtr field = ScriptingClassGetField(behaviour->GetClass(), name);
        return field != nullptr ? reinterpret_cast<char*>(behaviour->GetInstance()) + ScriptingFieldGetOffset(field) : nullptr;
    }
    // Looks at direct children only and returns a null iterator if none matches, so deeper nodes
    // are reached by nesting the calls.
    static TypeTreeIterator Child(TypeTreeIterator parent, const char* name)
    {
        for (TypeTreeIterator it = parent.Children(); !it.IsNull(); it = it.Next())
        {
            if (strcmp(it.Name(), name) == 0)
                return it;
        }
        return TypeTreeIterator();
    }
};

TEST_F(ScriptSerializationTest, StreamLayoutsOfTheValueRows)
{
    struct Case
    {
        const char* className;
        const char* bytes;
    };
    // Values are little-endian and short ones are padded to four bytes. BoolThenInt is 01 with
    // three padding bytes, then 0x01020304. TwoStrings is the count 2, the length 1 with 'a' and
    // padding, then the length 2 with 'bc' and padding.
    const Case cases[] = {
        {"BoolThenInt", "0100000004030201"},
        {"OneChar", "41000000"},
        {"NullString", "00000000"},
        {"ThreeBytes", "0300000001020300"},
        {"TwoStrings", "02000000" "01000000" "61000000" "02000000" "62630000"},
        {"FieldRules", "01000000" "02000000" "00000000" "0000000000000000"}, // self: a reference
        {"PrivateVariables", "07000000"},
        {"DerivedFields", "01000000" "00000040"},
        // Row by row: e00 e01 e02 e03, e10 ...
        {"PoseOnly", "00000000" "0000803f" "00000000" "00000000" "00000040" "00000000" "00000000" "00000000"
                     "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00004040"},
    };
    for (const Case& c : cases)
    {
        MonoBehaviour* behaviour = Script(c.className);
        ASSERT_NE(nullptr, behaviour) << c.className;
        EXPECT_EQ(c.bytes, Hex(Write(behaviour))) << c.className;
    }
}

TEST_F(ScriptSerializationTest, ANullStringReadsBackEmptyAndACharCarriesItsMetaFlag)
{
    MonoBehaviour* behaviour = Script("NullString");
    ASSERT_NE(nullptr, behaviour);
    // A null string is stored as length 0, just like an empty one, so the difference is gone once
    // the data is read.
    Read(behaviour, Write(behaviour));
    ScriptingObjectPtr text = nullptr;
    memcpy(&text, FieldOf(behaviour, "s"), sizeof(text));
    ASSERT_NE(nullptr, text) << "an empty string, not null";
    EXPECT_EQ("", ToText(text));

    MonoBehaviour* withChar = Script("OneChar");
    uint8_t flag = 0;
    const SerializationCommandList* list = GetScriptSerializationCommands(withChar->GetScriptCache(), {kTransferStreamWrite, 0}, flag);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->commands.size());
    // The alignment bit 0x4000 is masked out, since padding is not the subject here; the remaining
    // bits must match exactly.
    EXPECT_EQ(0x2000800u, list->commands[0].metaFlags & ~0x4000u);
}

TEST_F(ScriptSerializationTest, NestedRecordsListsAndReferencesRoundTripWithTheirCallbacks)
{
    MonoBehaviour* source = Script("Squad");
    ASSERT_NE(nullptr, source);
    MonoBehaviour* target = Script("Enemy");
    ASSERT_NE(nullptr, target);
    // The reference and the nested records are set before anything is compared, so that a match
    // cannot come from two empty objects.
    Fill(source, target);
    const std::string expected = "Ada/30/1:2:3/7;Bo/12/0:0:0/,Cy/9/0:0:0/1.2.3,;1:Di/4/0:0:0/;-3:8;2:2;10.20.30.40;0.75;5:0;Enemy";
    ASSERT_EQ(expected, Call(source, "Describe"));

    ClearRecordedEvents();
    const dynamic_array<uint8_t> bytes = Write(source);
    // On writing, the outer object hears first and then its records in field order, so that it can
    // prepare them before they are stored.
    EXPECT_EQ("squad-before,unit-before:Ada,unit-before:Bo,unit-before:Cy,unit-before:Di", RecordedEvents());

    MonoBehaviour* copy = Script("Squad");
    // Cleared after the copy has been made, so that creating it leaves no events in the
    // comparison.
    ClearRecordedEvents();
    Read(copy, bytes);
    // On reading the order is turned round for the outer object: it hears last, when its records
    // are complete.
    EXPECT_EQ("unit-after:Ada,unit-after:Bo,unit-after:Cy,unit-after:Di,squad-after", RecordedEvents());
    EXPECT_EQ(expected, Call(copy, "Describe"));
    // Writing the copy again catches differences that the description text might not show.
    EXPECT_EQ(Hex(bytes), Hex(Write(copy)));
}

TEST_F(ScriptSerializationTest, AGuidedReadThroughTheGeneratedTreeRestoresEveryField)
{
    MonoBehaviour* source = Script("Squad");
    MonoBehaviour* target = Script("Enemy");
    ASSERT_NE(nullptr, source);
    Fill(source, target);
    MonoBehaviour* copy = Script("Squad");
    CopyGuided(source, copy);
    // The description ends with the target's class, so the reference is compared along with the
    // plain values.
    EXPECT_EQ(Call(source, "Describe"), Call(copy, "Describe"));
}

// Values.targets set to these two enemies.
void SetTargets(MonoBehaviour* values, MonoBehaviour* a, MonoBehaviour* b)
{
    // The elements are references, so the element size is that of a pointer and not that of an
    // Enemy.
    ScriptingArrayPtr targets = ScriptingArrayNew(TestClass("Enemy"), sizeof(ScriptingObjectPtr), 2);
    ScriptingArraySetObject(targets, 0, a->GetInstance());
    ScriptingArraySetObject(targets, 1, b->GetInstance());
    ScriptingFieldPtr field = ScriptingClassGetField(values->GetClass(), "targets");
    // The new array's reference is copied straight into the field's memory, so the class needs no
    // setter for it.
    memcpy(reinterpret_cast<char*>(values->GetInstance()) + ScriptingFieldGetOffset(field), &targets, sizeof(targets));
}

// Stored reference elements name their class ("PPtr<$Enemy>"), not the reader's.
TEST_F(ScriptSerializationTest, AGuidedReadRestoresAnArrayOfReferences)
{
    MonoBehaviour* source = Script("Values");
    MonoBehaviour* a = Script("Enemy");
    MonoBehaviour* b = Script("Enemy");
    ASSERT_TRUE(source != nullptr && a != nullptr && b != nullptr);
    SetTargets(source, a, b);
    MonoBehaviour* copy = Script("Values");
    CopyGuided(source, copy);
    ScriptingArrayPtr targets = nullptr;
    memcpy(&targets, FieldOf(copy, "targets"), sizeof(targets));
    ASSERT_NE(nullptr, targets);
    ASSERT_EQ(2u, GetScriptingArrayLength(targets));
    // The references must lead back to the very same instances, not to equal copies.
    EXPECT_EQ(a->GetInstance(), ScriptingArrayGetObject(targets, 0));
    EXPECT_EQ(b->GetInstance(), ScriptingArrayGetObject(targets, 1));
}

// A stored "vector" node that holds an int and no "Array".
struct VectorWithoutArray
{
    // A reader that took this int for an element count would expect three elements.
    int32_t x = 3;
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(x, "x"); }
};

struct StoredVectorWithoutArray
{
    // Chosen at run time, so that one struct can stand in for several fields of different element
    // types.
    const char* fieldName;
    VectorWithoutArray vector;
    static const char* GetTypeString() { return "ScriptFields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(vector, fieldName); }
};

TEST_F(ScriptSerializationTest, AGuidedReadOfAVectorWithoutItsArrayLeavesTheArrayAsItWas)
{
    MonoBehaviour* values = Script("Values");
    MonoBehaviour* enemy = Script("Enemy");
    MonoBehaviour* strings = Script("TwoStrings");
    ASSERT_TRUE(values != nullptr && enemy != nullptr && strings != nullptr);
    // Gives the reference array some content, so that clearing it by mistake would show in the
    // bytes.
    SetTargets(values, enemy, enemy);
    struct Case
    {
        MonoBehaviour* behaviour;
        const char* field;
    };
    // Covers three kinds of element: ints, object references and strings.
    const Case cases[] = {{values, "five"}, {values, "targets"}, {strings, "list"}};
    for (const Case& c : cases)
    {
        const std::string before = Hex(Write(c.behaviour));
        // The empty braces keep the default x = 3 in the stored vector.
        StoredVectorWithoutArray stored = {c.field, {}};
        TypeTree tree;
        GenerateValueTree(stored, tree);
        ScriptFields fields = {c.behaviour};
        ReadGuided(fields, tree, WriteSequential(stored, 0), 0);
        // The field is written out before and after the read, so both its length and its elements
        // are compared.
        EXPECT_EQ(before, Hex(Write(c.behaviour))) << c.field;
    }
}

// A Vector3 field and a Vector3 array stored, before the script changed, as Vector4.
struct StoredAsVector4
{
    // The fourth component has no counterpart in a Vector3 and has to be dropped.
    Vector4f v{1.0f, 2.0f, 3.0f, 4.0f};
    dynamic_array<Vector4f> points{kMemTempAlloc};
    static const char* GetTypeString() { return "ScriptFields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v, "v");
        transfer.Transfer(points, "points");
    }
};

// Engine value types are matched by their components' names, whatever type
// name the data gives them: a field and the elements of an array alike keep
// the components both forms have.
TEST_F(ScriptSerializationTest, AGuidedReadTakesTheComponentsOfValuesStoredAsAnotherValueType)
{
    MonoBehaviour* values = Script("Values");
    MonoBehaviour* rows = Script("ArrayRows");
    ASSERT_TRUE(values != nullptr && rows != nullptr);
    StoredAsVector4 stored;
    stored.points.push_back(Vector4f(5.0f, 6.0f, 7.0f, 8.0f));
    stored.points.push_back(Vector4f(9.0f, 10.0f, 11.0f, 12.0f));
    // Both behaviours read the same data. Values has a field named v and ArrayRows one named
    // points, so each takes the part that it knows.
    for (MonoBehaviour* behaviour : {values, rows})
    {
        ScriptFields fields = {behaviour};
        ReadStoredForm(stored, fields);
    }
    float v[3];
    memcpy(v, FieldOf(values, "v"), sizeof(v));
    EXPECT_EQ(1.0f, v[0]);
    EXPECT_EQ(2.0f, v[1]);
    EXPECT_EQ(3.0f, v[2]);
    ScriptingArrayPtr points = nullptr;
    memcpy(&points, FieldOf(rows, "points"), sizeof(points));
    ASSERT_NE(nullptr, points);
    ASSERT_EQ(2u, GetScriptingArrayLength(points));
    float read[6];
    // Elements are packed, three floats each, so six floats from the first element cover both. The
    // stored 8 and 12 were fourth components and must not appear among them.
    memcpy(read, GetScriptingArrayElementPtr(points, 0, 3 * sizeof(float)), sizeof(read));
    const float expected[6] = {5.0f, 6.0f, 7.0f, 9.0f, 10.0f, 11.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], read[i]) << i;
}

TEST_F(ScriptSerializationTest, AStoredReferenceToAnObjectOfAnotherClassReadsAsNone)
{
    MonoBehaviour* squad = Script("Squad");
    MonoBehaviour* enemy = Script("Enemy");
    ASSERT_NE(nullptr, squad);
    ASSERT_NE(nullptr, enemy);
    Fill(squad, enemy);
    // Outside a file the reference (a Component field) is stored as the
    // enemy's ID: make it name a game object instead.
    dynamic_array<uint8_t> bytes = Write(squad);
    const int32_t enemyID = enemy->GetInstanceID();
    // An ID of an object that does exist, so the reference is refused for its class and not
    // because nothing is found.
    const int32_t squadID = NewGameObject("Not a component")->GetInstanceID();
    size_t found = 0;
    // The position of the reference in the stream is not fixed here, so each byte offset is tried.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    {
        if (memcmp(bytes.data() + i, &enemyID, 4) == 0)
        {
            memcpy(bytes.data() + i, &squadID, 4);
            ++found;
        }
    }
    // Exactly one hit is needed: none would mean that the reference was not stored as expected,
    // and a second that unrelated bytes were overwritten too.
    ASSERT_EQ(1u, found);

    MonoBehaviour* copy = Script("Squad");
    Read(copy, bytes);
    ScriptingObjectPtr target = nullptr;
    memcpy(&target, FieldOf(copy, "target"), sizeof(target));
    EXPECT_EQ(nullptr, target);
    // The unchanged data then restores the enemy in the same copy, so the null above came from the
    // replaced ID alone.
    Read(copy, Write(squad));
    memcpy(&target, FieldOf(copy, "target"), sizeof(target));
    EXPECT_EQ(enemy->GetInstance(), target);
}

// Records the IDs it sees and answers another object's ID.
class SwapTo : public GenerateIDFunctor
{
public:
    explicit SwapTo(int replacement) : m_Replacement(replacement) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Adds two digits per visit: whether the ID was set and whether flag 0x800 was. A set
        // reference with the flag gives "1:1,".
        seen += std::to_string(instanceID != 0) + ":" + std::to_string((metaFlags & 0x800) != 0) + ",";
        // An empty reference stays empty and does not suddenly point at the replacement.
        return instanceID != 0 ? m_Replacement : 0;
    }
    std::string seen;

private:
    int m_Replacement;
};

TEST_F(ScriptSerializationTest, RemappingVisitsOnlyReferencesAndWritesBackOnlyWhenAsked)
{
    MonoBehaviour* squad = Script("Squad");
    MonoBehaviour* first = Script("Enemy");
    MonoBehaviour* second = Script("Enemy");
    ASSERT_NE(nullptr, squad);
    Fill(squad, first);
    ScriptFields fields = {squad};
    // The walk without write-back has to come first, while the field still holds the first enemy.
    for (bool writeBack : {false, true})
    {
        ClearRecordedEvents();
        // Made anew for each walk, because the list of visits keeps growing over the functor's
        // life.
        SwapTo functor(second->GetInstanceID());
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(fields, "Base");
        EXPECT_EQ("1:1,", functor.seen) << "only the one reference field";
        ScriptingObjectPtr target = nullptr;
        memcpy(&target, FieldOf(squad, "target"), sizeof(target));
        // The functor answers with the second enemy in both walks, but the field changes only in
        // the one that writes back.
        EXPECT_EQ(writeBack ? second->GetInstance() : first->GetInstance(), target);
        // Nested records that receive the callbacks keep their commands, callbacks included.
        EXPECT_EQ(writeBack ? "squad-before,unit-before:Ada,unit-after:Ada,unit-before:Bo,unit-after:Bo,unit-before:Cy,"
                              "unit-after:Cy,unit-before:Di,unit-after:Di,squad-after"
                            : "squad-before,unit-before:Ada,unit-before:Bo,unit-before:Cy,unit-before:Di",
                  RecordedEvents());
    }
}

TEST_F(ScriptSerializationTest, TheDepthLimitIsReportedOncePerClass)
{
    MonoBehaviour* chain = Script("Chain");
    ASSERT_NE(nullptr, chain);
    Write(chain);
    // The second write would log the limit again if reporting were not tied to the class.
    Write(chain);
    EXPECT_EQ(1, console.Count("Serialization depth limit exceeded at 'TestScripts::Link"));
    EXPECT_EQ(1, console.Count("There may be an object composition cycle in one or more of your serialized classes."));
}

TEST_F(ScriptSerializationTest, TypeTreesNameTheNativeTypes)
{
    MonoBehaviour* values = Script("Values");
    ASSERT_NE(nullptr, values);
    ScriptFields fields = {values};
    TypeTree tree;
    GenerateValueTree(fields, tree);
    struct Case
    {
        const char* field;
        const char* type;
        int version;
        uint32_t metaFlags; // without the alignment bits
    };
    const Case cases[] = {
        {"b", "UInt8", 1, 0x900},       {"i", "int", 1, 0x800},       {"s", "string", 1, 0x800},
        {"c", "ColorRGBA", 2, 0x800},   {"mask", "BitField", 2, 0x800}, {"area", "Rectf", 2, 0x800},
        {"v", "Vector3f", 1, 0x200800}, {"target", "PPtr<$Enemy>", 1, 0x800}, {"targets", "vector", 1, 0x800},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = Child(tree.Root(), c.field);
        ASSERT_FALSE(node.IsNull()) << c.field;
        EXPECT_STREQ(c.type, node.Type()) << c.field;
        EXPECT_EQ(c.version, node.GetNode().m_Version) << c.field;
        // The mask removes the two alignment bits, 0x4000 and 0x8000. Alignment is checked by
        // itself below.
        EXPECT_EQ(c.metaFlags, node.GetNode().m_MetaFlag & ~0xC000u) << c.field;
    }
    EXPECT_NE(0u, Child(tree.Root(), "b").GetNode().m_MetaFlag & 0x4000u) << "aligned after";
    EXPECT_STREQ("rgba", Child(tree.Root(), "c").Children().Name());
    // An array field has three levels in the tree: the vector, its "Array" node and, inside that,
    // the "data" node that describes one element.
    TypeTreeIterator element = Child(Child(Child(tree.Root(), "targets"), "Array"), "data");
    ASSERT_FALSE(element.IsNull());
    EXPECT_STREQ("PPtr<$Enemy>", element.Type());
}

// The nodes of array fields as the native arrays have them: the byte row
// also aligns its "Array" node, and only the element node of a value type
// carries that type's own flag.
TEST_F(ScriptSerializationTest, ArrayTypeTreesMarkTheirNodesAsNativeArraysDo)
{
    MonoBehaviour* rows = Script("ArrayRows");
    ASSERT_NE(nullptr, rows);
    ScriptFields fields = {rows};
    TypeTree tree;
    GenerateValueTree(fields, tree);
    struct Case
    {
        const char* field;
        const char* elementType;
        uint32_t vectorFlags; // without the alignment bits, as the element's
        bool vectorAligned;
        bool arrayAligned;
        uint32_t elementFlags;
    };
    const Case cases[] = {
        {"bytes", "UInt8", 0x800, true, true, 0x800},   {"flags", "UInt8", 0x900, true, true, 0x900},
        {"signed", "SInt8", 0x800, true, false, 0x800}, {"shorts", "SInt16", 0x800, true, false, 0x800},
        {"points", "Vector3f", 0x800, false, false, 0x200800},
    };
    // The checks go down from the vector to the element, because flags at one level say nothing
    // about the next.
    for (const Case& c : cases)
    {
        TypeTreeIterator vector = Child(tree.Root(), c.field);
        ASSERT_FALSE(vector.IsNull()) << c.field;
        TypeTreeIterator array = Child(vector, "Array");
        TypeTreeIterator element = Child(array, "data");
        ASSERT_FALSE(element.IsNull()) << c.field;
        EXPECT_STREQ(c.elementType, element.Type()) << c.field;
        EXPECT_EQ(c.vectorFlags, vector.GetNode().m_MetaFlag & ~0xC000u) << c.field;
        EXPECT_EQ(c.vectorAligned, (vector.GetNode().m_MetaFlag & 0x4000u) != 0) << c.field;
        // Byte and bool arrays carry the alignment bit on both levels, signed bytes and shorts on
        // the vector alone. Vector3 arrays have it on neither, as three floats already fill whole
        // four-byte units.
        EXPECT_EQ(c.arrayAligned, (array.GetNode().m_MetaFlag & 0x4000u) != 0) << c.field;
        EXPECT_EQ(c.elementFlags, element.GetNode().m_MetaFlag & ~0xC000u) << c.field;
    }
}

// A stored LayerMask of version 1 as an older writer made it.
struct OldBitField
{
    uint32_t bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current form is version 2, so the number 1 in the tree is what tells the reader to
        // convert the value.
        transfer.SetVersion(1);
        transfer.Transfer(bits, "m_Bits");
    }
};

struct OldMaskFields
{
    OldBitField mask;
    static const char* GetTypeString() { return "ScriptFields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mask, "mask");
    }
};

TEST_F(ScriptSerializationTest, AVersionOneLayerMaskWithBitFiveGainsTheUpperHalf)
{
    MonoBehaviour* values = Script("Values");
    ASSERT_NE(nullptr, values);
    // 0x20 has bit 5 set and becomes 0xFFFF0020. 0x10 has bit 4 set and must come through
    // unchanged.
    for (uint32_t stored : {0x0020u, 0x0010u})
    {
        OldMaskFields old;
        old.mask.bits = stored;
        TypeTree tree;
        tree.Reset();
        // The tree is generated from the old struct and not from the script, so it carries version
        // 1 for the mask.
        TypeTreeGenerator generator(0, tree, &old, sizeof(old));
        generator.Transfer(old, "Base");
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        ScriptFields fields = {values};
        ReadGuided(fields, tree, bytes, 0);
        uint32_t mask = 0;
        // The same object serves both rounds, as each read overwrites the mask before it is looked
        // at.
        memcpy(&mask, FieldOf(values, "mask"), sizeof(mask));
        EXPECT_EQ(stored == 0x20u ? 0xFFFF0020u : 0x0010u, mask);
    }
}

TEST_F(ScriptSerializationTest, ByteSwappedReadsOfColour32AndDouble)
{
    MonoBehaviour* values = Script("Values");
    ASSERT_NE(nullptr, values);
    dynamic_array<uint8_t> little = Write(values);
    // Big-endian data of the same fields: b, i, s, c, mask, area, v, target, targets, d, five.
    const uint8_t big[] = {
        1, 0, 0, 0,                   // b and alignment
        0, 0, 0, 9,                   // i
        0, 0, 0, 0,                   // s: empty
        0x10, 0x20, 0x30, 0x40,       // c
        0, 0, 0, 1,                   // mask
        0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // area
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                   // v
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                   // target: file ID, path ID
        0, 0, 0, 0,                                           // targets
        0x3F, 0xF0, 0, 0, 0, 0, 0, 0,                         // d
        0, 0, 0, 0,                                           // five: empty
    };
    dynamic_array<uint8_t> bytes;
    bytes.assign(big, big + sizeof(big));
    // The flag makes the reader reverse the bytes of each multi-byte number, so the big-endian
    // data above reads as ordinary values.
    Read(values, bytes, kSwapEndianess);
    uint8_t colour[4];
    memcpy(colour, FieldOf(values, "c"), 4);
    // A colour is four single bytes and not one 32-bit number, so its order must survive the swap.
    EXPECT_EQ(0x10, colour[0]);
    EXPECT_EQ(0x20, colour[1]);
    EXPECT_EQ(0x30, colour[2]);
    EXPECT_EQ(0x40, colour[3]);
    double d = 0;
    memcpy(&d, FieldOf(values, "d"), sizeof(d));
    // 0x3FF0000000000000 is 1.0 as a double. The eight bytes have to be reversed as a whole;
    // swapping two halves of four bytes would give another value.
    EXPECT_EQ(1.0, d);
    int32_t i = 0;
    memcpy(&i, FieldOf(values, "i"), sizeof(i));
    EXPECT_EQ(9, i);
    float x = 0;
    memcpy(&x, FieldOf(values, "area"), sizeof(x));
    EXPECT_EQ(1.0f, x);
    (void)little;
}

TEST_F(ScriptSerializationTest, AnArrayOfTheSameLengthIsKeptAndAnotherLengthReplacesIt)
{
    MonoBehaviour* values = Script("Values");
    ASSERT_NE(nullptr, values);
    ScriptingObjectPtr before = nullptr;
    // The reference itself is kept, since the test asks whether the array is the same object and
    // not whether its contents are equal.
    memcpy(&before, FieldOf(values, "five"), sizeof(before));
    Read(values, Write(values));
    ScriptingObjectPtr after = nullptr;
    memcpy(&after, FieldOf(values, "five"), sizeof(after));
    EXPECT_EQ(before, after);

    // The first 4 is the size of an Int32 element and the second the number of elements.
    ScriptingArrayPtr four = ScriptingArrayNew(ScriptingClassFromName("mscorlib.dll", "System", "Int32"), 4, 4);
    memcpy(FieldOf(values, "five"), &four, sizeof(four));
    dynamic_array<uint8_t> bytes = Write(values);
    // The shorter array was in the field just to produce the data. The original goes back, so that
    // the read meets an array whose length differs from the stored one.
    memcpy(FieldOf(values, "five"), &before, sizeof(before));
    Read(values, bytes);
    memcpy(&after, FieldOf(values, "five"), sizeof(after));
    EXPECT_NE(before, after);
    // The variable is typed as a plain object for the comparison above, so it is cast back to an
    // array to ask for its length.
    EXPECT_EQ(4u, GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(after)));
}

// With a resource image armed, the first array field's elements are the
// image's bytes at the stored offset (the stream holds their count and that
// offset); the image serves that one array, the next ones read from the stream.
TEST_F(ScriptSerializationTest, AnArrayReadWithAnArmedResourceImageTakesItsElementsFromTheImage)
{
    MonoBehaviour* rows = Script("ArrayRows");
    ASSERT_NE(nullptr, rows);
    uint8_t payload[8] = {0, 0, 0, 0, 10, 11, 12, 0};
    ResourceImage image;
    image.data = payload;
    image.size = sizeof(payload);
    // bytes: 3 at offset 4 of the image; flags: one true, from the stream; the rest empty.
    const dynamic_array<uint8_t> bytes =
        ToBytes({3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    MemoryCacheReader cache(bytes);
    SequentialReader reader(0, kMemDefault);
    // The reader is driven by hand instead of through the helper, because the image has to be
    // armed between BeginReading and the transfer.
    reader.BeginReading(cache, 0, static_cast<uint32_t>(bytes.size()));
    // The reader gets a pointer, so the image and its payload must outlive the transfer.
    reader.GetCache().SetResourceImage(&image);
    ScriptFields fields = {rows};
    reader.Transfer(fields, "Base");
    // All 28 bytes are used: count and offset for the first array, count and one padded flag for
    // the second, then three empty counts.
    EXPECT_EQ(bytes.size(), reader.End());
    EXPECT_FALSE(reader.IsReadingFromResourceImage()) << "armed for one array";
    // A normal write stores the elements in the stream again: count 3, then 0a 0b 0c taken from
    // the image and one padding byte.
    EXPECT_EQ("030000000a0b0c00" "0100000001000000" "00000000" "00000000" "00000000", Hex(Write(rows)));
}

TEST_F(ScriptSerializationTest, DamagedCountsAreRejectedWithoutTouchingTheField)
{
    MonoBehaviour* list = Script("TwoStrings");
    ASSERT_NE(nullptr, list);
    MonoBehaviour* roster = Script("Roster");
    ASSERT_NE(nullptr, roster);
    // As signed numbers the first three are the largest int, -1 and the smallest int. The last, 3,
    // is a believable count, but the data ends right after it.
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 3u})
    {
        dynamic_array<uint8_t> bytes;
        bytes.assign(reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
        Read(list, bytes);
        // These are the values that the object held before. It is reused for each count, so damage
        // from one round would also show in the next.
        EXPECT_EQ("0200000001000000610000000200000062630000", Hex(Write(list))) << count;
        Read(roster, bytes);
        EXPECT_EQ("010000000100000002000000", Hex(Write(roster))) << count;
    }
    EXPECT_GE(console.Count("is corrupted"), 1);
}

// The field is skipped with an error that names the enum in full, its class included.
TEST_F(ScriptSerializationTest, AnEnumOfAnUnstorableWidthIsNamedInFull)
{
    MonoBehaviour* holder = Script("NestedWideEnum");
    ASSERT_NE(nullptr, holder);
    // The enum takes no bytes at all; what is left is the class's other field with the value 3.
    EXPECT_EQ("03000000", Hex(Write(holder)));
    EXPECT_LT(0, console.Count("Unsupported enum type 'TestScripts.NestedWideEnum.Wide' used for field 'wide' in class "
                               "'NestedWideEnum'"))
        << console.Text();
    // The short form of the name must not appear, since it would not tell which class the enum
    // belongs to.
    EXPECT_EQ(0, console.Count("type 'Wide'")) << console.Text();
}

// Elements of a class without serialized fields take no bytes: any count of
// them fits the data, and the fields after the array still read. Only a
// negative or an absurd count is damage, refused before any element is made.
TEST_F(ScriptSerializationTest, ACountOfFieldlessElementsNeedsNoDataButIsBounded)
{
    MonoBehaviour* hollows = Script("Hollows");
    ASSERT_NE(nullptr, hollows);
    const dynamic_array<uint8_t> written = Write(hollows);
    // The count 2 is followed directly by the next field, 7, because the two elements between them
    // have no bytes.
    EXPECT_EQ("0200000007000000", Hex(written));
    Read(hollows, written);
    EXPECT_EQ("0200000007000000", Hex(Write(hollows)));

    // Five elements, then `after` = 9: more elements than bytes left.
    MonoBehaviour* fresh = Script("Hollows");
    ASSERT_NE(nullptr, fresh);
    dynamic_array<uint8_t> five = written;
    const uint32_t fiveCount = 5, nine = 9;
    // The first four bytes are the element count and the next four the field after the array.
    memcpy(five.data(), &fiveCount, 4);
    memcpy(five.data() + 4, &nine, 4);
    // The console text is never reset within the test, so later checks compare against this count
    // and not against zero.
    const int reportsBefore = console.Count("is corrupted");
    Read(fresh, five);
    EXPECT_EQ("0500000009000000", Hex(Write(fresh)));
    EXPECT_EQ(reportsBefore, console.Count("is corrupted")) << console.Text();

    // The script's own answer about the elements it has made, taken before the damaged reads and
    // compared after them. If it changed, elements were built before the count was refused.
    const std::string madeBefore = Call(hollows, "Made");
    // The last count, 1048577, is one more than 2 to the power of 20: positive and well within an
    // int, yet it is refused as well.
    for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, (1u << 20) + 1})
    {
        dynamic_array<uint8_t> bytes = written;
        memcpy(bytes.data(), &count, 4);
        Read(hollows, bytes);
        EXPECT_EQ("0200000007000000", Hex(Write(hollows))) << count;
    }
    EXPECT_EQ(madeBefore, Call(hollows, "Made"));
    EXPECT_GE(console.Count("is corrupted"), reportsBefore + 1);
}

// The type-tree-guided read bounds the counts of class arrays as the stream
// read does: a damaged one leaves the field as it was, with a report.
TEST_F(ScriptSerializationTest, AGuidedReadRefusesCountsOfClassElementsTheDataCannotHold)
{
    MonoBehaviour* roster = Script("Roster");
    MonoBehaviour* hollows = Script("Hollows");
    ASSERT_TRUE(roster != nullptr && hollows != nullptr);
    struct Case
    {
        MonoBehaviour* behaviour;
        uint32_t count; // replaces the stored count, the array's first field
        const char* after;
        bool damaged;
    };
    const Case cases[] = {
        {roster, 0x7FFFFFFFu, "010000000100000002000000", true},
        {roster, 0xFFFFFFFFu, "010000000100000002000000", true},
        {roster, 2u, "010000000100000002000000", true}, // 16 bytes of cells, 8 left
        {hollows, 0x7FFFFFFFu, "0200000007000000", true},
        {hollows, 5u, "0500000007000000", false},
    };
    for (const Case& c : cases)
    {
        ScriptFields fields = {c.behaviour};
        TypeTree tree;
        GenerateValueTree(fields, tree);
        // Written anew for each case from the object's present state, so that just the count
        // differs from good data.
        dynamic_array<uint8_t> bytes = WriteSequential(fields, 0);
        memcpy(bytes.data(), &c.count, 4);
        const int reportsBefore = console.Count("is corrupted");
        ReadGuided(fields, tree, bytes, 0);
        EXPECT_EQ(c.after, Hex(Write(c.behaviour))) << c.count;
        // Checked in both directions: a damaged count must add a report, and the valid count of
        // five must add none.
        EXPECT_EQ(c.damaged, console.Count("is corrupted") > reportsBefore) << c.count;
    }
}
}

namespace script_serialization_tests
{
// --- Fields of curves, gradients, offsets and styles ----------------------------------------------

class WrappedFieldTest : public ScriptSerializationTest
{
protected:
    // Returns null if the script could not be added, so the caller asserts before using it.
    MonoBehaviour* FilledLooks()
    {
        MonoBehaviour* looks = Script("Looks");
        if (looks != nullptr)
            Call(looks, "Fill");
        return looks;
    }
    static ScriptingObjectPtr Reference(MonoBehaviour* behaviour, const char* field)
    {
        ScriptingObjectPtr value = nullptr;
        // Reads the field's reference without creating anything, so a field that the script left
        // null comes back as null.
        memcpy(&value, FieldOf(behaviour, field), sizeof(value));
        return value;
    }
    static GUIStyle* StyleOf(MonoBehaviour* behaviour)
    {
        // The record belongs to the style object now in the field, so ask again after anything
        // that may replace that object. The cast is not checked and holds for the style field
        // alone.
        return static_cast<GUIStyle*>(GetNativeHandleRecord(Reference(behaviour, "style")));
    }
};

TEST_F(WrappedFieldTest, EveryKindRoundTripsTheNativeValues)
{
    MonoBehaviour* source = FilledLooks();
    ASSERT_NE(nullptr, source);
    const std::string filled = Call(source, "Describe");
    EXPECT_NE(std::string::npos, filled.find("Loop/PingPong:0,1,")) << filled;
    // The filled arrays contain a null element on purpose; its description shows as "null" between
    // the separators.
    EXPECT_NE(std::string::npos, filled.find(";3:ClampHold/ClampHold:0,0,0,2 1,2,2,0 +null+")) << filled;
    // A null element of an array is stored as a default value and read back as one.
    Read(source, Write(source));
    // The expected text is taken after the object has read its own data once. A null cannot come
    // back from the stream, so a copy could never match the earlier description.
    const std::string expected = Call(source, "Describe");
    EXPECT_NE(std::string::npos, expected.find("+ClampHold/ClampHold:+")) << expected;
    EXPECT_NE(std::string::npos, expected.find("button|RGBA(0.250, 0.500, 0.750, 1.000)")) << expected;
    const dynamic_array<uint8_t> bytes = Write(source);

    struct Kind
    {
        const char* name;
        uint32_t flags;
        bool guided;
    };
    const Kind kinds[] = {{"sequential", 0, false}, {"byte-swapped", kSwapEndianess, false}, {"guided", 0, true}};
    for (const Kind& kind : kinds)
    {
        MonoBehaviour* copy = Script("Looks");
        ASSERT_NE(nullptr, copy);
        ScriptFields fields = {source};
        ScriptFields copyFields = {copy};
        if (kind.guided)
        {
            TypeTree tree;
            GenerateValueTree(fields, tree);
            // The data ends in the gradient's alignment, which no read touches.
            EXPECT_EQ(bytes.size() - 2, ReadGuided(copyFields, tree, bytes, 0)) << kind.name;
        }
        else
        {
            // Written and read with the same flags, so the swapped kind tests both directions of
            // the conversion.
            const dynamic_array<uint8_t> stored = WriteSequential(fields, kind.flags);
            EXPECT_EQ(stored.size(), ReadSequential(copyFields, stored, kind.flags)) << kind.name;
        }
        EXPECT_EQ(expected, Call(copy, "Describe")) << kind.name;
        // The copy is written in normal byte order whatever way it was read, so one set of bytes
        // serves for all three kinds.
        EXPECT_EQ(Hex(bytes), Hex(Write(copy))) << kind.name;
    }
}

TEST_F(WrappedFieldTest, StoredLayoutsAreTheNativeOnesAndANullStyleIsWrittenAsADefault)
{
    MonoBehaviour* offset = Script("OffsetOnly");
    ASSERT_NE(nullptr, offset);
    // The last value is -4, which is fcffffff in little-endian two's complement.
    EXPECT_EQ("01000000" "02000000" "03000000" "fcffffff", Hex(Write(offset)));

    MonoBehaviour* styleOnly = Script("StyleOnly");
    ASSERT_NE(nullptr, styleOnly);
    GUIStyle defaults;
    const dynamic_array<uint8_t> bytes = Write(styleOnly);
    EXPECT_EQ(Hex(WriteSequential(defaults, 0)), Hex(bytes));
    // The default style by hand: an empty name, eight states of a reference
    // (12 bytes) and a colour, four offsets, the font, three ints, two bools
    // and alignment, two ints, the content offset, two floats, two bools and alignment.
    ASSERT_EQ(348u, bytes.size());
    struct Field
    {
        size_t offset;
        const char* hex;
    };
    // A state takes 28 bytes, 12 for the reference and 16 for the colour, so the eighth colour is
    // at 4 + 7 * 28 + 12 = 212. The states end at 228, the four offsets at 292, the font at 304
    // and three ints at 316, where the first two bools stand.
    const Field fields[] = {
        {0, "00000000"},                            // m_Name
        {4 + 12, "00000000" "00000000" "00000000" "0000803f"},          // m_Normal.m_TextColor (0, 0, 0, 1)
        {4 + 7 * 28 + 12, "00000000" "00000000" "00000000" "0000803f"}, // m_OnFocused.m_TextColor
        {316, "00010000"},                          // m_WordWrap, m_RichText, alignment
        {344, "01000000"},                          // m_StretchWidth, m_StretchHeight, alignment
    };
    for (const Field& field : fields)
    {
        // Two hex digits make one byte, so "00010000" compares four bytes of the stream.
        const size_t length = strlen(field.hex) / 2;
        dynamic_array<uint8_t> part;
        part.assign(bytes.begin() + field.offset, bytes.begin() + field.offset + length);
        EXPECT_EQ(field.hex, Hex(part)) << field.offset;
    }
    EXPECT_EQ(nullptr, Reference(styleOnly, "style")) << "the write leaves the field null";

    Read(styleOnly, bytes);
    GUIStyle* read = StyleOf(styleOnly);
    ASSERT_NE(nullptr, read) << "a read gives the field a new style";
    EXPECT_EQ("", std::string(read->m_Name.c_str()));
    EXPECT_TRUE(read->m_RichText);
    // Agrees with the bytes 01 00 at offset 344: stretching is on for the width and off for the
    // height.
    EXPECT_TRUE(read->m_StretchWidth);
    EXPECT_FALSE(read->m_StretchHeight);
}

TEST_F(WrappedFieldTest, TypeTreesNameTheNativeTypes)
{
    MonoBehaviour* looks = FilledLooks();
    ASSERT_NE(nullptr, looks);
    ScriptFields fields = {looks};
    TypeTree tree;
    GenerateValueTree(fields, tree);
    struct Case
    {
        const char* field;
        const char* type;
        const char* firstChild;
        int version;
    };
    const Case cases[] = {
        {"curve", "AnimationCurve", "m_Curve", 2}, {"gradient", "GradientNEW", "key0", 1},
        {"offset", "RectOffset", "m_Left", 1},      {"style", "GUIStyle", "m_Name", 1},
        {"curves", "vector", "Array", 1},           {"offsets", "vector", "Array", 1},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = Child(tree.Root(), c.field);
        ASSERT_FALSE(node.IsNull()) << c.field;
        EXPECT_STREQ(c.type, node.Type()) << c.field;
        EXPECT_STREQ(c.firstChild, node.Children().Name()) << c.field;
        EXPECT_EQ(c.version, node.GetNode().m_Version) << c.field;
        EXPECT_EQ(0x800u, node.GetNode().m_MetaFlag & ~0xC000u) << c.field;
    }
    // Joining the names checks their order as well as their presence, and the order decides where
    // each value stands in the stream.
    std::string styleFields;
    for (TypeTreeIterator it = Child(tree.Root(), "style").Children(); !it.IsNull(); it = it.Next())
        styleFields += std::string(it.Name()) + ",";
    EXPECT_EQ("m_Name,m_Normal,m_Hover,m_Active,m_Focused,m_OnNormal,m_OnHover,m_OnActive,m_OnFocused,m_Border,m_Margin,"
              "m_Padding,m_Overflow,m_Font,m_FontSize,m_FontStyle,m_Alignment,m_WordWrap,m_RichText,m_TextClipping,"
              "m_ImagePosition,m_ContentOffset,m_FixedWidth,m_FixedHeight,m_StretchWidth,m_StretchHeight,",
              styleFields);
    TypeTreeIterator normal = Child(Child(tree.Root(), "style"), "m_Normal");
    EXPECT_STREQ("GUIStyleState", normal.Type());
    EXPECT_STREQ("PPtr<Texture2D>", Child(normal, "m_Background").Type());
    EXPECT_STREQ("PPtr<Font>", Child(Child(tree.Root(), "style"), "m_Font").Type());
    // Elements of a style array are described by the same type as a single style field.
    EXPECT_STREQ("GUIStyle", Child(Child(Child(tree.Root(), "styles"), "Array"), "data").Type());
}

TEST_F(WrappedFieldTest, AGuidedReadLeavesAFieldTheDataLacksAsTheConstructorMadeIt)
{
    MonoBehaviour* source = FilledLooks();
    ASSERT_NE(nullptr, source);
    ScriptFields fields = {source};
    TypeTree tree;
    GenerateValueTree(fields, tree);
    const dynamic_array<uint8_t> bytes = Write(source);
    // The same data under a tree whose gradient node has another name.
    const TypeTreeIterator gradient = Child(tree.Root(), "gradient");
    ASSERT_FALSE(gradient.IsNull());
    // Gives the node another name and leaves the bytes alone. The reader can no longer match the
    // field, yet must still step over its data to reach the others.
    tree.AddString(tree.GetNode(gradient.GetIndex()).m_NameStrOffset, "oldGradient");
    MonoBehaviour* copy = Script("Looks");
    ASSERT_NE(nullptr, copy);
    // The object that the constructor made, noted before the read, so that a replacement with
    // equal contents would be noticed too.
    ScriptingObjectPtr constructed = Reference(copy, "gradient");
    ScriptFields copyFields = {copy};
    ReadGuided(copyFields, tree, bytes, 0);
    EXPECT_EQ(constructed, Reference(copy, "gradient"));
    const std::string text = Call(copy, "Describe");
    EXPECT_NE(std::string::npos, text.find(";1.1.1@0 1.1.1@1 1@0 1@1 ;")) << text;
    // Text from the style shows that fields other than the renamed one were still read.
    EXPECT_NE(std::string::npos, text.find("button|")) << text;
}

TEST_F(WrappedFieldTest, RemappingVisitsTheStyleReferencesAndRebuildsItsStates)
{
    MonoBehaviour* looks = FilledLooks();
    ASSERT_NE(nullptr, looks);
    Read(looks, Write(looks)); // null elements become styles of their own
    // Fetched after the read above and not before, so that the IDs are set on the style that the
    // field now holds.
    GUIStyle* style = StyleOf(looks);
    ASSERT_NE(nullptr, style);
    const int first = NewGameObject("first")->GetInstanceID();
    const int second = NewGameObject("second")->GetInstanceID();
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        style->m_States[i].background = first;
    // With the backgrounds of the eight states this makes nine references in one style, all with
    // the same ID.
    style->m_Font = first;
    ScriptFields fields = {looks};
    for (bool writeBack : {false, true})
    {
        // Notes the states before each walk, so that StateRebuilt below compares against this
        // round and not the last.
        Call(looks, "RememberState");
        SwapTo functor(second);
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(fields, "Base");
        // Nine of the field's style, then nine of each of the two array styles.
        std::string expected;
        // The field's own style was given IDs, so its nine visits show set references. The styles
        // in the array have none and give "0:1," eighteen times.
        for (int i = 0; i < 9; ++i)
            expected += "1:1,";
        for (int i = 0; i < 18; ++i)
            expected += "0:1,";
        EXPECT_EQ(expected, functor.seen) << writeBack;
        // Fetched again after the walk, so that the checks look at the style now in the field.
        style = StyleOf(looks);
        EXPECT_EQ(writeBack ? second : first, style->m_States[GUIStyle::kOnFocused].background);
        EXPECT_EQ(writeBack ? second : first, style->m_Font);
        // The states are rebuilt in both rounds, even when no ID was written back.
        EXPECT_EQ("True,True,True", Call(looks, "StateRebuilt")) << writeBack;
    }
    // The IDs name game objects, not a texture and a font: scripts see none.
    EXPECT_EQ("none,none", Call(looks, "References"));
}

TEST_F(WrappedFieldTest, ReadStylesRebuildTheirStatesAfterTheWholeArrayIsStored)
{
    MonoBehaviour* looks = FilledLooks();
    ASSERT_NE(nullptr, looks);
    const dynamic_array<uint8_t> bytes = Write(looks);
    // Has to stand between the write and the read, so that the comparison afterwards covers the
    // read alone.
    Call(looks, "RememberState");
    Read(looks, bytes);
    EXPECT_EQ("True,True,True", Call(looks, "StateRebuilt"));
    ScriptingArrayPtr styles = reinterpret_cast<ScriptingArrayPtr>(Reference(looks, "styles"));
    ASSERT_NE(nullptr, styles);
    ASSERT_EQ(2u, GetScriptingArrayLength(styles));
    // Taken from the array after the read, so it shows what was stored in the element and not what
    // the script had put there.
    GUIStyle* copied = static_cast<GUIStyle*>(GetNativeHandleRecord(ScriptingArrayGetObject(styles, 1)));
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ("button", std::string(copied->m_Name.c_str()));
    EXPECT_EQ(14, copied->m_FontSize);
}

TEST_F(WrappedFieldTest, OnlyStylesHaveCommandsForTheReferenceWalk)
{
    MonoBehaviour* looks = Script("Looks");
    ASSERT_NE(nullptr, looks);
    uint8_t flag = 0;
    const SerializationCommandList* list = GetScriptSerializationCommands(looks->GetScriptCache(), {kTransferRemapPPtrs, 1}, flag);
    ASSERT_NE(nullptr, list);
    std::string names;
    for (const SerializationCommand& command : list->commands)
        names += std::string(command.name) + ",";
    // Curves, gradients and offsets hold no object references, so the walk has no commands for
    // them and skips them entirely.
    EXPECT_EQ("style,styles,", names);
}
}

namespace script_serialization_tests
{
TEST_F(ScriptSerializationTest, AValueTypeHearsOfItsSerializationOnItsOwnStorage)
{
    MonoBehaviour* source = Script("Stamped");
    ASSERT_NE(nullptr, source);
    ClearRecordedEvents();
    const dynamic_array<uint8_t> bytes = Write(source);
    EXPECT_EQ("stamp-before:5,stamp-before:6,stamp-before:7", RecordedEvents());
    // The single value 5, the count 2 of the array, then its elements 6 and 7. The callbacks above
    // came in the same order.
    EXPECT_EQ("05000000" "02000000" "06000000" "07000000", Hex(bytes));

    MonoBehaviour* copy = Script("Stamped");
    ClearRecordedEvents();
    Read(copy, bytes);
    EXPECT_EQ("stamp-after:5,stamp-after:6,stamp-after:7", RecordedEvents());
    // The callback after reading adds 100 to the value. 5 turning into 105, and 6 and 7 into 106
    // and 107, shows that it ran on the stored values themselves; a change made to a boxed copy
    // would have been lost.
    EXPECT_EQ("105;106,107", Call(copy, "Describe"));
}

TEST_F(ScriptSerializationTest, FieldsOfAClosedGenericBaseComeFirstAndRoundTrip)
{
    MonoBehaviour* source = Script("IntHolder");
    ASSERT_NE(nullptr, source);
    Call(source, "Fill");
    const dynamic_array<uint8_t> bytes = Write(source);
    // The value 4 and the list of 5 and 6 with its count 2 come from the generic base; the derived
    // class's own 9 follows them.
    EXPECT_EQ("04000000" "02000000" "05000000" "06000000" "09000000", Hex(bytes));
    MonoBehaviour* copy = Script("IntHolder");
    Read(copy, bytes);
    // The description is made by the copy, which was never filled, so its values can only have
    // come from the data.
    EXPECT_EQ("4;5,6;9", Call(copy, "Describe"));
}
}
