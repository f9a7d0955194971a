/*
 * Sends small test objects through writing, reading, type-tree generation, reference remapping and
 * whole-object copying, and compares what comes out with what went in. Fill gives an asset known
 * values, WriteObjectToVector turns it into bytes, and those go back in either sequentially or
 * guided by a type tree in ReadObjectGuided; ExpectSame then compares the two assets. The
 * templated Transfer functions decide the field order for all of these paths. Objects made through
 * the fixture's Make live until TearDown, so references between them hold for the whole test.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace object_transfer_tests
{
namespace
{
// A named asset carrying every value type that has a transfer so far.
class TestTextAsset : public NamedObject
{
public:
    explicit TestTextAsset(MemLabelIdentifier label) : NamedObject(label) {}
    int GetClassIDVirtual() const override { return ClassID_TextAsset; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override { lastMode = mode; }
    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    AnimationCurve m_Curve;
    AnimationCurveVec3 m_Positions;
    AnimationCurveQuat m_Rotations;
    Gradient m_Gradient;
    SphericalHarmonicsL2 m_Probe;
    Hash128 m_Hash;
    Matrix4x4f m_Matrix;
    ColorRGBAf m_Tint;
    Vector2f m_Offset;
    Vector4f m_Plane;
    // Stays -1 until the object is awoken; the copy tests use this to see whether CopySerialized
    // got that far.
    int lastMode = -1;
};

template<class T>
void TestTextAsset::Transfer(T& t)
{
    NamedObject::Transfer(t);
    t.Transfer(m_Value, "m_Value");
    // The flags set the two references apart: CollectReferencedIDs follows this one because it is
    // marked strong, and passes over m_Weak, which is only hidden in the editor.
    t.Transfer(m_Strong, "m_Strong", kMetaFlagStrongPPtr);
    t.Transfer(m_Weak, "m_Weak", kMetaFlagHideInEditor);
    t.Transfer(m_Curve, "m_Curve");
    t.Transfer(m_Positions, "m_Positions");
    t.Transfer(m_Rotations, "m_Rotations");
    t.Transfer(m_Gradient, "m_Gradient");
    t.Transfer(m_Probe, "m_Probe");
    t.Transfer(m_Hash, "m_Hash");
    t.Transfer(m_Matrix, "m_Matrix");
    t.Transfer(m_Tint, "m_Tint");
    t.Transfer(m_Offset, "m_Offset");
    t.Transfer(m_Plane, "m_Plane");
}
IMPLEMENT_OBJECT_SERIALIZE(TestTextAsset)

// Another class with the same fields, for the class check.
class TestShader : public TestTextAsset
{
public:
    explicit TestShader(MemLabelIdentifier label) : TestTextAsset(label) {}
    // Fields and Transfer are inherited unchanged, so a refused copy between the two classes
    // cannot be put down to different fields.
    int GetClassIDVirtual() const override { return ClassID_Shader; }
};

// A global manager with fields of its own after the (empty) manager bases.
class TestPhysicsManager : public GlobalGameManager
{
public:
    explicit TestPhysicsManager(MemLabelIdentifier label) : GlobalGameManager(label) {}
    int GetClassIDVirtual() const override { return ClassID_PhysicsManager; }
    DECLARE_OBJECT_SERIALIZE()
    Vector3f m_Gravity = Vector3f(0, -9.81f, 0);
    float m_BounceThreshold = 2.0f;
    bool writeOldName = false; // writes the field under its former name
};

template<class T>
void TestPhysicsManager::Transfer(T& t)
{
    GlobalGameManager::Transfer(t);
    t.Transfer(m_Gravity, "m_Gravity");
    // The misspelt name is the former one and must stay as it is. The flag affects the type tree
    // as well as the write, because both run through this line.
    t.Transfer(m_BounceThreshold, writeOldName ? "m_BounceTreshold" : "m_BounceThreshold");
}
IMPLEMENT_OBJECT_SERIALIZE(TestPhysicsManager)

// A behaviour whose layout depends on the instance, as a script's does.
class TestBehaviour : public EditorExtension
{
public:
    static constexpr int kClassID = ClassID_MonoBehaviour;
    typedef TestBehaviour ClassIDOwner;
    explicit TestBehaviour(MemLabelIdentifier label) : EditorExtension(label) {}
    int GetClassIDVirtual() const override { return kClassID; }
    bool GetScriptQueryFlag() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()
    int fieldCount = 1;
    int32_t fields[3] = {0, 0, 0};
};

template<class T>
void TestBehaviour::Transfer(T& t)
{
    // The base class's Transfer is not called, so the layout consists of these integers alone:
    // with fieldCount 2 it is "a" and "b", 8 bytes.
    static const char* const kNames[3] = {"a", "b", "c"};
    for (int i = 0; i < fieldCount; ++i)
        t.Transfer(fields[i], kNames[i]);
}
IMPLEMENT_OBJECT_SERIALIZE(TestBehaviour)

struct DirectLink
{
    // Object as the target type accepts an instance of any class, which lets a test store a
    // reference that BehaviourLink must then turn down.
    ImmediatePtr<Object> target;
    static const char* GetTypeString() { return "DirectLink"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(target, "target", 0x10041); }
};

// A direct reference that wants a behaviour.
struct BehaviourLink
{
    ImmediatePtr<TestBehaviour> target;
    template<class T>
    void Transfer(T& t) { t.Transfer(target, "target", 0x10041); }
};

// Maps whatever reference it is given to one fixed ID and keeps the flags of the last call, so a
// test can see that the remapper asked and what it passed along.
class MapTo : public GenerateIDFunctor
{
public:
    explicit MapTo(int32_t id) : m_ID(id) {}
    int32_t GenerateInstanceID(int32_t, uint32_t metaFlags) override
    {
        lastFlags = metaFlags;
        return m_ID;
    }
    uint32_t lastFlags = 0;

private:
    int32_t m_ID;
};

template<class T>
T* MakeObject()
{
    // Tests normally go through ObjectTransfer::Make, which also remembers the object for
    // destruction; a direct caller has to destroy it.
    T* object = NewObjectWithLabel<T>(kMemBaseObject);
    Object::AssignNewInstanceID(object);
    return object;
}

// Gives the values that differ from a new asset's, so that a field lost in transfer shows up.
// m_Strong is left alone; the tests that need it set it themselves.
void Fill(TestTextAsset& a)
{
    a.SetName("Sign post");
    a.m_Value = -77;
    // Set by number, with no object behind it. ExpectSame compares the ID only and never resolves
    // it.
    a.m_Weak.SetInstanceID(-500);
    a.m_Curve.AddKey(Keyframe(0.0f, 1.0f));
    a.m_Curve.AddKey(Keyframe(1.0f, 4.0f));
    a.m_Curve.SetPreInfinityInternal(kInternalWrapModePingPong);
    a.m_Positions.AddKey(Vector3Keyframe(0.5f, Vector3f(1, 2, 3)));
    QuaternionKeyframe rotation(0.25f, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    rotation.outSlope = Quaternionf(0, 0, 1, 0);
    a.m_Rotations.AddKey(rotation);
    // The first key, opaque red at time 0, is stored as the bytes 255, 0, 0, 255, which the
    // gradient byte-order test searches for. Changing it breaks that search.
    GradientColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.25f, 1.0f}};
    a.m_Gradient.SetKeys(colors, 3, alphas, 2);
    // Runs from -3.0 to 10.0 in steps of a half, which floats hold exactly. No two values are
    // alike, so one that lands in the wrong place is noticed.
    for (int i = 0; i < 27; ++i)
        a.m_Probe.sh[i] = 0.5f * i - 3.0f;
    // Gives 1, 18, 35 and so on up to 239; the last, 15 * 17 + 1 = 256, wraps to 0. All sixteen
    // bytes differ, so a changed order would show.
    for (int i = 0; i < 16; ++i)
        a.m_Hash.hashData.u8[i] = static_cast<uint8_t>(i * 17 + 1);
    for (int i = 0; i < 16; ++i)
        a.m_Matrix.m_Data[i] = static_cast<float>(i) - 7.5f;
    a.m_Tint = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    a.m_Offset = Vector2f(-1, 8);
    a.m_Plane = Vector4f(1, 2, 3, 4);
}

// The first asset must come from Fill, because some checks on the second compare with Fill's
// constants rather than with the first. An ASSERT that fails in here leaves only this helper, and
// the calling test goes on.
void ExpectSame(const TestTextAsset& a, const TestTextAsset& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.m_Value, b.m_Value);
    EXPECT_EQ(a.m_Weak.GetInstanceID(), b.m_Weak.GetInstanceID());
    // The counts must agree before the loop, which uses the first curve's count to index both.
    ASSERT_EQ(a.m_Curve.GetKeyCount(), b.m_Curve.GetKeyCount());
    for (int i = 0; i < a.m_Curve.GetKeyCount(); ++i)
    {
        EXPECT_EQ(a.m_Curve.GetKey(i).time, b.m_Curve.GetKey(i).time);
        EXPECT_EQ(a.m_Curve.GetKey(i).value, b.m_Curve.GetKey(i).value);
    }
    EXPECT_EQ(a.m_Curve.GetPreInfinityInternal(), b.m_Curve.GetPreInfinityInternal());
    EXPECT_EQ(a.m_Curve.GetPostInfinityInternal(), b.m_Curve.GetPostInfinityInternal());
    ASSERT_EQ(1, b.m_Positions.GetKeyCount());
    EXPECT_EQ(3.0f, b.m_Positions.GetKey(0).value.z);
    ASSERT_EQ(1, b.m_Rotations.GetKeyCount());
    EXPECT_EQ(0.25f, b.m_Rotations.GetKey(0).time);
    EXPECT_EQ(1.0f, b.m_Rotations.GetKey(0).outSlope.z);
    // Compares the whole structure byte for byte, including key slots beyond the three colours and
    // two alphas in use.
    EXPECT_EQ(0, memcmp(&a.m_Gradient, &b.m_Gradient, sizeof(Gradient)));
    EXPECT_EQ(0, memcmp(a.m_Probe.sh, b.m_Probe.sh, sizeof(a.m_Probe.sh)));
    EXPECT_EQ(a.m_Hash, b.m_Hash);
    EXPECT_EQ(0, memcmp(a.m_Matrix.m_Data, b.m_Matrix.m_Data, sizeof(a.m_Matrix.m_Data)));
    EXPECT_EQ(a.m_Tint.b, b.m_Tint.b);
    EXPECT_EQ(a.m_Offset.y, b.m_Offset.y);
    EXPECT_EQ(a.m_Plane.w, b.m_Plane.w);
}

// The tree as a file stores it: generated, written in blob form and read back.
void StoredTreeOf(Object& object, TypeTree& stored, bool bigEndian)
{
    TypeTree generated;
    GenerateTypeTree(object, generated, 0);
    dynamic_array<uint8_t> blob;
    WriteTypeTreeBlob(generated, blob, bigEndian);
    const uint8_t* cursor = blob.data();
    // The end pointer bounds the read to the blob. If the read fails, the ASSERT leaves this
    // helper only, and the caller continues with whatever the tree holds.
    ASSERT_TRUE(ReadTypeTree(stored, cursor, blob.data() + blob.size(), 15, bigEndian));
}

// Returns what the reader's End() reports, which the round-trip test compares with the size of the
// stream to see that all of it was consumed.
uint32_t ReadObjectGuided(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(stored.Root(), 0, static_cast<uint32_t>(bytes.size()), flags, object.GetMemoryLabel());
    reader.BeginReading(cache);
    // The reset has to come before the transfer; afterwards it could wipe what was just read.
    object.Reset();
    object.TransferTypeTreeRead(reader);
    return reader.End();
}

class ObjectTransfer : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
    // Destroys what Make handed out, in the order it was made. A test must not destroy such an
    // object itself, or it would be destroyed twice.
    void TearDown() override
    {
        for (Object* o : m_Objects)
            DestroySingleObject(o);
    }
    template<class T>
    T* Make()
    {
        T* o = MakeObject<T>();
        m_Objects.push_back(o);
        return o;
    }
    std::vector<Object*> m_Objects;
};
}

TEST_F(ObjectTransfer, TypeTreeOfANamedAssetStartsWithBaseAndName)
{
    TestTextAsset* a = Make<TestTextAsset>();
    TypeTree tree;
    GenerateTypeTree(*a, tree, 0);
    TypeTreeIterator root = tree.Root();
    // EXPECT_EQ on two C strings compares addresses, so these checks also prove that the name was
    // taken from the common string table. EXPECT_STREQ compares the text alone.
    EXPECT_EQ(CommonString(Base), root.Name());
    EXPECT_STREQ("TextAsset", root.Type());
    TypeTreeIterator name = root.Children();
    EXPECT_EQ(CommonString(m_Name), name.Name());
    EXPECT_EQ(CommonString(string), name.Type());
    EXPECT_EQ(1u, name.GetNode().m_MetaFlag & 1u);

    TypeTreeIterator reference = root.FindByPath("m_Strong");
    EXPECT_STREQ("PPtr<Object>", reference.Type());
    EXPECT_EQ(CommonString(PPtr_Object), reference.Type()) << "interned through the common table";
    // A reference counts as a 4-byte m_FileID and an 8-byte m_PathID.
    EXPECT_EQ(12, reference.GetNode().m_ByteSize);
    EXPECT_EQ(CommonString(SInt64), root.FindByPath("m_Strong.m_PathID").Type());
    EXPECT_EQ(1u, root.FindByPath("m_Strong.m_FileID").GetNode().m_MetaFlag & 1u);

    // Byte offsets point into the object.
    EXPECT_EQ(static_cast<int32_t>(reinterpret_cast<char*>(&a->m_Value) - reinterpret_cast<char*>(a)),
              tree.GetByteOffset(root.FindByPath("m_Value").GetIndex()));

    TypeTreeIterator curve = root.FindByPath("m_Curve");
    EXPECT_EQ(CommonString(AnimationCurve), curve.Type());
    EXPECT_EQ(2, curve.GetNode().m_Version);
    EXPECT_STREQ("Keyframe", root.FindByPath("m_Curve.m_Curve.Array.data").Type());
    EXPECT_EQ(16, root.FindByPath("m_Curve.m_Curve.Array.data").GetNode().m_ByteSize);

    TypeTreeIterator gradient = root.FindByPath("m_Gradient");
    EXPECT_EQ(CommonString(GradientNEW), gradient.Type());
    // 64 bytes stand before m_NumColorKeys, and the two counts behind them take one byte each. The
    // alignment after them adds nothing to this size.
    EXPECT_EQ(66, gradient.GetNode().m_ByteSize) << "sizes count fields; alignment shows as flags";
    EXPECT_EQ(0x8000u, gradient.GetNode().m_MetaFlag & 0x8000u);
    EXPECT_EQ(2, root.FindByPath("m_Gradient.key3").GetNode().m_Version);
    EXPECT_EQ(CommonString(unsigned_int), root.FindByPath("m_Gradient.key3.rgba").Type());
    EXPECT_EQ(0x4000u, root.FindByPath("m_Gradient.m_NumAlphaKeys").GetNode().m_MetaFlag & 0x4000u);

    EXPECT_STREQ("SphericalHarmonicsL2", root.FindByPath("m_Probe").Type());
    // 27 floats of 4 bytes each.
    EXPECT_EQ(108, root.FindByPath("m_Probe").GetNode().m_ByteSize);
    // The index is padded to two characters, so the path of the first element has a space in it.
    // Without the space the lookup would not find the node.
    EXPECT_FALSE(root.FindByPath("m_Probe.sh[ 0]").IsNull());
    EXPECT_FALSE(root.FindByPath("m_Probe.sh[26]").IsNull());
    EXPECT_EQ(CommonString(UInt8), root.FindByPath("m_Hash.bytes[15]").Type());
    EXPECT_FALSE(root.FindByPath("m_Matrix.e32").IsNull());
}

TEST_F(ObjectTransfer, RoundTripsSequentiallyAndThroughStoredTreesInBothByteOrders)
{
    TestTextAsset* source = Make<TestTextAsset>();
    Fill(*source);
    for (bool bigEndian : {false, true})
    {
        // The same flag must go to the write and to both reads, and the tree's blob must be in the
        // same order, or the reader would swap what was never swapped.
        const uint32_t flags = bigEndian ? kSwapEndianess : 0u;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, flags));
        EXPECT_EQ(0u, bytes.size() % 4) << "the name string and the gradient align";

        TestTextAsset* sequential = Make<TestTextAsset>();
        ASSERT_TRUE(ReadObjectFromVector(*sequential, bytes, flags));
        ExpectSame(*source, *sequential);

        TypeTree stored;
        // The tree takes the detour through its blob so that the guided read depends on what a
        // file would hold, not on the tree just generated in memory.
        StoredTreeOf(*source, stored, bigEndian);
        TestTextAsset* guided = Make<TestTextAsset>();
        CapturedMessages messages;
        // Equality with the stream's size means that the guided read stopped exactly at the end,
        // with nothing skipped and nothing left over.
        EXPECT_EQ(bytes.size(), ReadObjectGuided(*guided, stored, bytes, flags));
        EXPECT_EQ(0u, messages.Count());
        ExpectSame(*source, *guided);
    }
}

TEST_F(ObjectTransfer, GradientKeyBytesKeepTheirOrderInBothByteOrders)
{
    TestTextAsset* source = Make<TestTextAsset>();
    Fill(*source);
    dynamic_array<uint8_t> little, big;
    ASSERT_TRUE(WriteObjectToVector(*source, little, 0));
    ASSERT_TRUE(WriteObjectToVector(*source, big, kSwapEndianess));
    // The position found in one stream is used in the other, which works only if both are equally
    // long.
    ASSERT_EQ(little.size(), big.size());
    // Find the first key's bytes (255, 0, 0, 255) in both streams at the same place.
    const uint8_t key0[4] = {255, 0, 0, 255};
    // Stops at the first match. Without one the loop ends at size - 3, so at + 4 is size + 1 and
    // the ASSERT_LT below fails before the second stream is looked at.
    size_t at = 0;
    for (; at + 4 <= little.size(); ++at)
        if (memcmp(little.data() + at, key0, 4) == 0)
            break;
    ASSERT_LT(at + 4, little.size());
    EXPECT_EQ(0, memcmp(big.data() + at, key0, 4));
}

TEST_F(ObjectTransfer, ReadingRepairsAGradientAndResetsCurveCaches)
{
    TestTextAsset* source = Make<TestTextAsset>();
    Fill(*source);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    // Patch the stored colour-key count to 0: every reader repairs it to two keys.
    TypeTreeIterator count = tree.Root().FindByPath("m_Gradient.m_NumColorKeys");
    // Only makes sure that the field exists in the tree; its position in the stream is worked out
    // separately below.
    ASSERT_FALSE(count.IsNull());
    size_t offset = 0;
    {
        // The gradient's position: walk the stored sizes up to it.
        MemoryCacheReader cache(bytes);
        // This reader serves only to find a position. It enters "Base" and then the gradient, so
        // that the sizes of the fields before it are accounted for, and takes no values out.
        TypeTreeReader reader(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), 0, kMemDefault);
        reader.BeginReading(cache);
        reader.BeginTransfer("Base", "TextAsset", nullptr, false);
        reader.BeginTransfer("m_Gradient", "GradientNEW", nullptr, false);
        // The count stands behind the gradient's 64 bytes of keys and times. It is a single byte,
        // so the patch below touches nothing else.
        offset = reader.GetCurrentDataPosition() + 64;
        reader.End();
    }
    bytes[offset] = 0;
    TestTextAsset* sequential = Make<TestTextAsset>();
    sequential->m_Curve.Evaluate(0.5f);
    EXPECT_TRUE(ReadObjectFromVector(*sequential, bytes, 0));
    EXPECT_EQ(2, sequential->m_Gradient.GetNumColorKeys());
    // An infinite time marks the curve's cache as holding no evaluation.
    EXPECT_TRUE(std::isinf(sequential->m_Curve.GetCache().time)) << "the read invalidated the cache";
    TestTextAsset* guided = Make<TestTextAsset>();
    // The same patched bytes are read by way of the tree, since the repair has to happen on that
    // path too.
    ReadObjectGuided(*guided, tree, bytes, 0);
    EXPECT_EQ(2, guided->m_Gradient.GetNumColorKeys());
}

TEST_F(ObjectTransfer, ManagerFieldsBeginAfterTheEmptyBasesAndFollowFormerNames)
{
    TestPhysicsManager* source = Make<TestPhysicsManager>();
    source->m_Gravity = Vector3f(1, 2, 3);
    source->m_BounceThreshold = 0.5f;
    // Must be set before both the write and the tree generation, so that the stored tree carries
    // the former name. The object read into keeps the default and asks for the current one.
    source->writeOldName = true;
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // 12 bytes for the vector and 4 for the float.
    EXPECT_EQ(16u, bytes.size()) << "the manager bases add nothing";

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    EXPECT_STREQ("PhysicsManager", tree.Root().Type());
    EXPECT_EQ(16, tree.Root().GetNode().m_ByteSize);
    EXPECT_EQ(CommonString(Vector3f), tree.Root().Children().Type());

    TestPhysicsManager* read = Make<TestPhysicsManager>();
    ReadObjectGuided(*read, tree, bytes, 0);
    // 0.5 can only come from the stream, as a new manager starts with 2.0. A failed lookup would
    // leave that default.
    EXPECT_EQ(0.5f, read->m_BounceThreshold) << "found under its former name";
    EXPECT_EQ(3.0f, read->m_Gravity.z);
}

TEST_F(ObjectTransfer, CopySerializedCopiesStateAndWakesAsInstantiated)
{
    TestTextAsset* source = Make<TestTextAsset>();
    Fill(*source);
    TestTextAsset* destination = Make<TestTextAsset>();
    CapturedMessages messages;
    EXPECT_TRUE(CopySerialized(*source, *destination));
    EXPECT_EQ(0u, messages.Count());
    ExpectSame(*source, *destination);
    // The mode was -1 before, so this also shows that the copy awoke its destination.
    EXPECT_EQ(kAwakeInstantiated, destination->lastMode);
}

TEST_F(ObjectTransfer, CopySerializedRefusesMismatchedClassesAndLayouts)
{
    TestTextAsset* source = Make<TestTextAsset>();
    Fill(*source);
    TestShader* other = Make<TestShader>();
    // A name and a mode that can be checked afterwards: if both are unchanged, the refusal came
    // before anything was written or awoken.
    other->SetName("untouched");
    {
        CapturedMessages messages;
        EXPECT_FALSE(CopySerialized(*source, *other));
        EXPECT_TRUE(messages.Contains("Source and Destination Types do not match"));
        EXPECT_STREQ("untouched", other->GetName());
        EXPECT_EQ(-1, other->lastMode);
    }

    // Both behaviours have the same class, so here the number of fields alone makes the copy fail.
    TestBehaviour* two = Make<TestBehaviour>();
    two->fieldCount = 2;
    two->fields[1] = 5;
    TestBehaviour* three = Make<TestBehaviour>();
    three->fieldCount = 3;
    {
        CapturedMessages messages;
        EXPECT_FALSE(CopySerialized(*two, *three));
        EXPECT_TRUE(messages.Contains("Source and Destination Types do not match"));
        // The source holds 5 in this place; 0 shows that no part of it was copied before the
        // refusal.
        EXPECT_EQ(0, three->fields[1]);
    }
    // The counterpart to the refusal above: with equal field counts the same source copies without
    // trouble.
    TestBehaviour* alsoTwo = Make<TestBehaviour>();
    alsoTwo->fieldCount = 2;
    EXPECT_TRUE(CopySerialized(*two, *alsoTwo));
    EXPECT_EQ(5, alsoTwo->fields[1]);
}

TEST_F(ObjectTransfer, TruncatedBufferReportsTheReadError)
{
    TestTextAsset* source = Make<TestTextAsset>();
    Fill(*source);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // The last field is the 16-byte m_Plane, so the cut leaves 6 of its bytes. The read gets
    // through everything before it and runs out in the middle of its second float.
    bytes.resize_uninitialized(bytes.size() - 10);
    TestTextAsset* read = Make<TestTextAsset>();
    CapturedMessages messages;
    EXPECT_FALSE(ReadObjectFromVector(*read, bytes, 0));
    EXPECT_TRUE(messages.Contains("Error while reading serialized data."));
    EXPECT_TRUE(messages.Contains("The file 'MemoryStream' is corrupted!"));
}

TEST_F(ObjectTransfer, CollectReferencedIDsFollowsStrongReferencesOnce)
{
    TestTextAsset* a = Make<TestTextAsset>();
    TestTextAsset* b = Make<TestTextAsset>();
    TestTextAsset* c = Make<TestTextAsset>();
    TestTextAsset* weak = Make<TestTextAsset>();
    TestTextAsset* behindWeak = Make<TestTextAsset>();
    // The three strong references form a ring, so the walk ends only if it does not follow an
    // object it has already visited.
    a->m_Strong = PPtr<Object>(b);
    b->m_Strong = PPtr<Object>(c);
    c->m_Strong = PPtr<Object>(a); // cycle
    a->m_Weak = PPtr<Object>(weak);  // meta flag 0x1 only: not followed
    weak->m_Strong = PPtr<Object>(behindWeak);
    c->m_Weak.SetInstanceID(-999999); // no such object

    std::set<int32_t> ids;
    CollectReferencedIDs(*a, ids);
    // The starting object is part of the result. The weakly referenced object is missing, and so
    // is the one that can be reached only through it.
    std::set<int32_t> expected = {a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()};
    EXPECT_EQ(expected, ids);

    std::set<int32_t> fromWeak;
    // Started from the weak object itself, the walk does reach the one behind it, so it was the
    // weak link that kept both out above.
    CollectReferencedIDs(*weak, fromWeak);
    EXPECT_EQ((std::set<int32_t>{weak->GetInstanceID(), behindWeak->GetInstanceID()}), fromWeak);
}

TEST_F(ObjectTransfer, RemapWithWriteBackReplacesReferences)
{
    class Offset : public GenerateIDFunctor
    {
    public:
        // Null stays null; without the test an empty reference would turn into ID -2.
        int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id == 0 ? 0 : id - 2; }
    };
    TestTextAsset* a = Make<TestTextAsset>();
    a->m_Strong.SetInstanceID(-20);
    a->m_Weak.SetInstanceID(-40);
    Offset functor;
    // The second argument turns on writing back. With false, as in the test for direct references,
    // the functor is asked but the references stay as they are.
    PPtrRemapTransfer remap(kPerformCopyThroughMemory, true);
    remap.SetGenerateIDFunctor(&functor);
    a->TransferRemapPPtrs(remap);
    EXPECT_EQ(-22, a->m_Strong.GetInstanceID());
    EXPECT_EQ(-42, a->m_Weak.GetInstanceID());
}

TEST_F(ObjectTransfer, DirectReferencesResolveOnReadAndOnWriteBack)
{
    TestTextAsset* a = Make<TestTextAsset>();
    TestTextAsset* b = Make<TestTextAsset>();
    DirectLink link;
    link.target = a;
    dynamic_array<uint8_t> bytes = WriteSequential(link, 0);
    int32_t stored;
    // In this stream a reference is simply its 4-byte instance ID.
    memcpy(&stored, bytes.data(), 4);
    EXPECT_EQ(a->GetInstanceID(), stored);

    DirectLink read;
    ReadSequential(read, bytes, 0);
    // An ImmediatePtr is resolved during the read, so the object itself must be there already and
    // not just its ID.
    EXPECT_EQ(a, read.target.Get());

    TypeTree tree;
    GenerateValueTree(link, tree);
    EXPECT_STREQ("PPtr<Object>", tree.Root().Children().Type());
    EXPECT_EQ(0x10041u, tree.Root().Children().GetNode().m_MetaFlag);
    DirectLink guided;
    ReadGuided(guided, tree, bytes, 0);
    EXPECT_EQ(a, guided.target.Get());

    MapTo functor(b->GetInstanceID());
    // The functor answers with the other object's ID, yet the link keeps its target. That
    // lastFlags is set proves the functor was called all the same.
    PPtrRemapTransfer readOnly(0, false);
    readOnly.SetGenerateIDFunctor(&functor);
    readOnly.Transfer(read, "Base");
    EXPECT_EQ(a, read.target.Get());
    EXPECT_EQ(0x10041u, functor.lastFlags);
    // The same functor and link, now with write-back: the new ID is resolved to its object at
    // once.
    PPtrRemapTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&functor);
    writeBack.Transfer(read, "Base");
    EXPECT_EQ(b, read.target.Get());
}

// Stored data may name an object of any class: a reference to one of
// another class reads as null, never as the class the field wants.
TEST_F(ObjectTransfer, AReferenceToAnObjectOfAnotherClassIsNull)
{
    TestTextAsset* asset = Make<TestTextAsset>();
    TestBehaviour* behaviour = Make<TestBehaviour>();
    // The ID belongs to an existing object, so the null comes from the class check and not from a
    // failed lookup. The two lines below show that a matching class and the common base both pass.
    EXPECT_EQ(nullptr, PPtr<TestBehaviour>(asset->GetInstanceID()).Dereference());
    EXPECT_EQ(behaviour, PPtr<TestBehaviour>(behaviour->GetInstanceID()).Dereference());
    EXPECT_EQ(asset, PPtr<Object>(asset->GetInstanceID()).Dereference());

    // Both objects are stored through the link that takes any Object. Its stream holds the same
    // kind of field as BehaviourLink's, so only the class of the target decides the result.
    for (Object* stored : {static_cast<Object*>(asset), static_cast<Object*>(behaviour)})
    {
        DirectLink link;
        link.target = stored;
        const dynamic_array<uint8_t> bytes = WriteSequential(link, 0);
        BehaviourLink read;
        ReadSequential(read, bytes, 0);
        EXPECT_EQ(stored == behaviour ? behaviour : nullptr, read.target.Get()) << stored->GetClassName();
    }
}

TEST_F(ObjectTransfer, ReferencesReadOnTheLoadingThreadNeverLoad)
{
    RecordingPersistentManagerServices recorder;
    // The recorder is a local object installed globally, so it has to be taken out again before
    // the test returns; that is done right after the two reads.
    SetPersistentManagerServices(&recorder);

    dynamic_array<uint8_t> bytes;
    // An ID that belongs to no object, so each read has to turn to the services instead of finding
    // its target in memory.
    const int32_t absentID = 20002;
    bytes.resize_uninitialized(sizeof(absentID));
    memcpy(bytes.data(), &absentID, sizeof(absentID));
    DirectLink onLoadingThread;
    // With this flag the read may ask only for a placeholder, never for a load. The second read,
    // without the flag, makes the one load request.
    ReadSequential(onLoadingThread, bytes, kThreadedReferenceResolution);
    DirectLink onMainThread;
    ReadSequential(onMainThread, bytes, 0);
    SetPersistentManagerServices(nullptr);

    // Each list holds exactly one ID, so neither read made the other's kind of request or asked
    // twice.
    EXPECT_EQ(std::vector<int>{absentID}, recorder.placeholderRequests);
    EXPECT_EQ(std::vector<int>{absentID}, recorder.loadRequests);
    EXPECT_EQ(nullptr, onLoadingThread.target.Get());
    EXPECT_EQ(nullptr, onMainThread.target.Get());
}
} // namespace object_transfer_tests
