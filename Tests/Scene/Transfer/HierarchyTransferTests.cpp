/*
 * Checks how game objects, transforms, behaviours and rect transforms are described, written and
 * read back. The fixture builds an attached source hierarchy; tests turn its objects into a type
 * tree or bytes, or copy them into loose objects made by the class factories. Links travel as
 * instance IDs, so a copy points back at the source objects until a remap pass swaps the IDs.
 * Sequential reads rely on field order alone, while guided reads take names and version from a
 * type tree, which some tests edit to imitate other data. Teardown cuts the links of the loose
 * objects before deleting anything.
 */
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace hierarchy_transfer_tests
{
using namespace SceneTransferTest;
using Orvix::Component;
using Orvix::GameObject;

namespace
{
// Maps each source object's instance ID to its fresh copy's; records what it saw.
class MapIDs : public GenerateIDFunctor
{
public:
    // Records the call before the lookup, so IDs without an entry are in seen too. Such an ID
    // comes back unchanged, which makes a functor with an empty map a plain recorder that alters
    // nothing.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        std::map<int32_t, int32_t>::const_iterator it = map.find(instanceID);
        return it != map.end() ? it->second : instanceID;
    }
    std::map<int32_t, int32_t> map;
    // Pairs of instance ID and meta flags in visiting order. It keeps growing from one object to
    // the next, so clear it before checking another object's links.
    std::vector<std::pair<int32_t, uint32_t> > seen;
};

// A game object with a Transform and a behaviour, and a child game object with
// a Transform; the five objects in a fixed order.
struct SmallHierarchy
{
    GameObject* root;
    Transform* rootTransform;
    Behaviour* behaviour;
    GameObject* child;
    Transform* childTransform;

    // The index must be 0 to 4; it is not checked. At(i) of a source and At(i) of a fresh set are
    // counterparts, and the copy loop and the ID map both depend on that.
    Object* At(int i) const
    {
        Object* all[5] = {root, rootTransform, behaviour, child, childTransform};
        return all[i];
    }
};

class HierarchyTransfer : public ::testing::Test
{
protected:
    void SetUp() override { SceneTest::EnsureSceneReady(); }
    void TearDown() override
    {
        // Two passes, because after a remap the loose objects point at one another: all links must
        // be cut before the first object goes, or a later one would still name a deleted
        // neighbour. The source hierarchies go last, since a loose object may name their members
        // until it is unlinked.
        for (Object* o : m_Fresh)
            Unlink(o);
        for (Object* o : m_Fresh)
            DestroySingleObject(o);
        for (GameObject* go : m_Sources)
            SceneTest::DeleteHierarchyNow(go);
    }

    // Builds the attached hierarchy whose values the tests expect as literals (layer 9, tag 7, a
    // disabled behaviour, the poses). Changing a value here means changing the byte checks and the
    // round trip checks as well.
    SmallHierarchy MakeSource()
    {
        SmallHierarchy h;
        h.root = SceneTest::MakeGameObject("Root");
        m_Sources.push_back(h.root);
        h.rootTransform = h.root->GetTransformComponent();
        // Fresh puts the light at the end of m_Fresh and pop_back takes that same entry off again.
        // If it stayed listed, teardown would destroy the light on its own and then delete the
        // hierarchy that owns it.
        h.behaviour = static_cast<Behaviour*>(Fresh(ClassID_Light));
        m_Fresh.pop_back(); // owned by the hierarchy
        // Added after the Transform that the game object already has, so the Transform is
        // component 0 and the light component 1. The order of the stored component list and of the
        // remap visits follows from this.
        h.root->AddComponentInternal(h.behaviour);
        h.child = SceneTest::MakeGameObject("Child", h.rootTransform);
        h.childTransform = h.child->GetTransformComponent();
        h.root->SetLayer(9);
        h.root->SetTag(7);
        h.behaviour->SetEnabled(false);
        h.rootTransform->SetLocalPosition(Vector3f(1, 2, 3));
        // The length is 1 (four times 0.25), so this is a valid rotation as it stands. Halves,
        // quarters and small whole numbers are exact in a float, which lets the tests compare
        // poses for equality.
        h.rootTransform->SetLocalRotation(Quaternionf(0.5f, -0.5f, 0.5f, 0.5f));
        h.rootTransform->SetLocalScale(Vector3f(2, 2, -2));
        h.childTransform->SetLocalPosition(Vector3f(-4, 0.25f, 8));
        return h;
    }

    // An object made by its class's factory, owned by the fixture.
    Object* Fresh(int classID)
    {
        Object* o = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_NE(nullptr, o);
        m_Fresh.push_back(o);
        return o;
    }

    // Makes five loose objects with no links between them: nothing is attached here, so any link
    // found later came from the data or the remap. Each stays in m_Fresh and is destroyed singly
    // at teardown.
    SmallHierarchy MakeFresh()
    {
        SmallHierarchy h;
        h.root = static_cast<GameObject*>(Fresh(ClassID_GameObject));
        h.rootTransform = static_cast<Transform*>(Fresh(ClassID_Transform));
        h.behaviour = static_cast<Behaviour*>(Fresh(ClassID_Light));
        h.child = static_cast<GameObject*>(Fresh(ClassID_GameObject));
        h.childTransform = static_cast<Transform*>(Fresh(ClassID_Transform));
        return h;
    }

    // Fresh objects hold links read from files; cut them before deleting.
    static void Unlink(Object* o) { CutLoadedLinks(o); }

    // Objects the fixture destroys one by one. Anything handed over to a hierarchy must be taken
    // off this list.
    std::vector<Object*> m_Fresh;
    // Only the roots of source hierarchies; a child is reached through its root and must not be
    // listed as well.
    std::vector<GameObject*> m_Sources;
};

// The flags of a link to a game object, component or child. The parent link's flags below differ
// from these in one bit, 0x40, which the parent link lacks.
const uint32_t kLinkFlags = 0x10041;
const uint32_t kParentFlags = 0x10001;
// Expected in the type tree on rotation, position and scale alike. The remap pass does not report
// these fields, as they hold no references.
const uint32_t kPoseTreeFlags = 0x200800;
}

TEST_F(HierarchyTransfer, GameObjectTypeTreeHasTheStoredFieldsInOrder)
{
    SmallHierarchy h = MakeSource();
    TypeTree tree;
    GenerateTypeTree(*h.root, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("GameObject", root.Type());
    EXPECT_EQ(4, root.GetNode().m_Version);

    struct Row { const char* name; const char* type; int32_t byteSize; };
    // A byte size of -1 marks a field whose length depends on its content, here the component list
    // and the name; the others have a fixed size.
    const Row rows[] = {{"m_Component", "vector", -1}, {"m_Layer", "unsigned int", 4}, {"m_Name", "string", -1},
                        {"m_Tag", "UInt16", 2}, {"m_IsActive", "bool", 1}};
    TypeTreeIterator field = root.Children();
    for (const Row& row : rows)
    {
        // ASSERT, because the checks below read from the iterator: if a field is missing, the test
        // must stop before it asks a null node for its name.
        ASSERT_FALSE(field.IsNull()) << row.name;
        EXPECT_STREQ(row.name, field.Name());
        EXPECT_STREQ(row.type, field.Type()) << row.name;
        EXPECT_EQ(row.byteSize, field.GetNode().m_ByteSize) << row.name;
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull()) << "no further fields";

    // Masked with the expected bits, so further flags on the component list are allowed, but none
    // of these may be absent.
    EXPECT_EQ(kLinkFlags, root.FindByPath("m_Component").GetNode().m_MetaFlag & kLinkFlags);
    // Each component is stored as a pair: its class ID as an int, then the reference. The Array
    // and data steps in the path are the list's own nodes, and the one data node describes every
    // element.
    EXPECT_STREQ("pair", root.FindByPath("m_Component.Array.data").Type());
    EXPECT_STREQ("int", root.FindByPath("m_Component.Array.data.first").Type());
    EXPECT_STREQ("PPtr<Component>", root.FindByPath("m_Component.Array.data.second").Type());
    EXPECT_STREQ("SInt64", root.FindByPath("m_Component.Array.data.second.m_PathID").Type());
    // The proxy list still records the real field's place.
    const int32_t componentOffset = OffsetOf(tree, "m_Component");
    EXPECT_GE(componentOffset, 0);
    EXPECT_LT(componentOffset, OffsetOf(tree, "m_Layer"));
}

TEST_F(HierarchyTransfer, TransformAndBehaviourTypeTreesCarryTheirFlags)
{
    SmallHierarchy h = MakeSource();
    TypeTree tree;
    GenerateTypeTree(*h.rootTransform, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Transform", root.Type());
    struct Row { const char* name; const char* type; uint32_t metaFlags; };
    const Row rows[] = {{"m_GameObject", "PPtr<GameObject>", kLinkFlags}, {"m_LocalRotation", "Quaternionf", kPoseTreeFlags},
                        {"m_LocalPosition", "Vector3f", kPoseTreeFlags}, {"m_LocalScale", "Vector3f", kPoseTreeFlags},
                        {"m_Children", "vector", kLinkFlags}, {"m_Father", "PPtr<Transform>", kParentFlags}};
    TypeTreeIterator field = root.Children();
    for (const Row& row : rows)
    {
        ASSERT_FALSE(field.IsNull()) << row.name;
        EXPECT_STREQ(row.name, field.Name());
        EXPECT_STREQ(row.type, field.Type()) << row.name;
        // Bits 0x4000 and 0x8000 are left out of the comparison; all others must match exactly, so
        // an extra flag fails here too. The check on m_Enabled below looks at 0x4000 by itself.
        EXPECT_EQ(row.metaFlags, field.GetNode().m_MetaFlag & ~0xC000u) << row.name;
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
    EXPECT_STREQ("PPtr<Transform>", root.FindByPath("m_Children.Array.data").Type());
    // A reference takes 12 bytes: a 4-byte file ID and an 8-byte path ID. The offsets in the byte
    // tests are built on this size.
    EXPECT_EQ(12, root.FindByPath("m_Father").GetNode().m_ByteSize);
    EXPECT_EQ(1u, root.FindByPath("m_GameObject.m_FileID").GetNode().m_MetaFlag & 1u);
    EXPECT_GE(OffsetOf(tree, "m_Father"), 0);

    TypeTree behaviourTree;
    GenerateTypeTree(*h.behaviour, behaviourTree, 0);
    TypeTreeIterator enabled = behaviourTree.Root().FindByPath("m_Enabled");
    ASSERT_FALSE(enabled.IsNull());
    EXPECT_STREQ("UInt8", enabled.Type());
    EXPECT_EQ(1, enabled.GetNode().m_ByteSize);
    EXPECT_EQ(0x101u, enabled.GetNode().m_MetaFlag & 0x101u);
    EXPECT_EQ(0x4000u, enabled.GetNode().m_MetaFlag & 0x4000u) << "aligned after";
    EXPECT_STREQ("m_GameObject", behaviourTree.Root().Children().Name());
}

TEST_F(HierarchyTransfer, TransformStreamIsRawFloatsThenChildrenThenParent)
{
    SmallHierarchy h = MakeSource();
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*h.rootTransform, bytes, bigEndian ? kSwapEndianess : 0u));
        // The game object reference, the pose (16 bytes of rotation, 12 of position, 12 of scale),
        // the child count, one child and the parent: 80 bytes. Rotation therefore starts at 12,
        // position at 28, scale at 40, the count at 52, the child at 56 and the parent at 68.
        // ASSERT, since the reads below use these offsets.
        ASSERT_EQ(12u + 40u + 4u + 12u + 12u, bytes.size());
        // Turning the words back lets one set of offsets and expected values serve both byte
        // orders.
        if (bigEndian)
        {
            // Reverse every 4-byte word (the 8-byte path IDs are 0 here).
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
                std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
        }
        EXPECT_EQ(h.root->GetInstanceID(), IntAt(bytes, 0));
        EXPECT_EQ(0, IntAt(bytes, 4));
        EXPECT_EQ(0.5f, FloatAt(bytes, 12));
        EXPECT_EQ(-0.5f, FloatAt(bytes, 16));
        EXPECT_EQ(1.0f, FloatAt(bytes, 28));
        EXPECT_EQ(3.0f, FloatAt(bytes, 36));
        EXPECT_EQ(-2.0f, FloatAt(bytes, 48));
        EXPECT_EQ(1, IntAt(bytes, 52)) << "children count";
        EXPECT_EQ(h.childTransform->GetInstanceID(), IntAt(bytes, 56));
        EXPECT_EQ(0, IntAt(bytes, 68)) << "a root has no parent";
    }
    // The behaviour: its game object, one byte and padding.
    dynamic_array<uint8_t> behaviourBytes;
    ASSERT_TRUE(WriteObjectToVector(*h.behaviour, behaviourBytes, 0));
    // A 12-byte reference, the enabled byte and 3 bytes of padding make 16. Byte 12 is 0 because
    // MakeSource disabled the behaviour.
    ASSERT_EQ(16u, behaviourBytes.size());
    EXPECT_EQ(0, behaviourBytes[12]);
}

TEST_F(HierarchyTransfer, CopiesThroughMemoryLeaveTheLinksOut)
{
    SmallHierarchy h = MakeSource();
    dynamic_array<uint8_t> transformBytes;
    ASSERT_TRUE(WriteObjectToVector(*h.childTransform, transformBytes, kPerformCopyThroughMemory));
    // 16 + 12 + 12 bytes: the game object, the children and the parent are all absent. Position x
    // thus moves from offset 28 to offset 16.
    ASSERT_EQ(40u, transformBytes.size()) << "rotation, position and scale only";
    EXPECT_EQ(-4.0f, FloatAt(transformBytes, 16));

    dynamic_array<uint8_t> gameObjectBytes;
    ASSERT_TRUE(WriteObjectToVector(*h.root, gameObjectBytes, kPerformCopyThroughMemory));
    // The component list would come first in a full write, so finding the layer at offset 0 shows
    // that the list was left out. The 4 after it is the length of "Root".
    EXPECT_EQ(9, IntAt(gameObjectBytes, 0)) << "begins with m_Layer";
    EXPECT_EQ(4, IntAt(gameObjectBytes, 4)) << "then the name's length";

    // Reading such data into an attached transform keeps its links.
    Transform* target = static_cast<Transform*>(Fresh(ClassID_Transform));
    // The links are set before the read, so the checks can tell a link that was kept from one that
    // was never there.
    target->SetParentInternal(h.rootTransform);
    target->SetGameObjectInternal(h.child);
    // The read needs the same flag as the write. Sequential data carries no field names, so
    // without the flag the reader would take the first 12 bytes of the rotation for the game
    // object reference.
    ASSERT_TRUE(ReadObjectFromVector(*target, transformBytes, kPerformCopyThroughMemory));
    EXPECT_EQ(h.rootTransform, target->GetParent());
    EXPECT_EQ(h.child, target->GetGameObjectPtr());
    EXPECT_EQ(Vector3f(-4, 0.25f, 8), target->GetLocalPosition());
}

TEST_F(HierarchyTransfer, HierarchyRoundTripsIntoFreshObjectsAndRemapsItsLinks)
{
    SmallHierarchy source = MakeSource();
    size_t caseCount = 0;
    const RoundTripCase* cases = AllRoundTripCases(caseCount);
    for (size_t k = 0; k < caseCount; ++k)
    {
        const RoundTripCase& c = cases[k];
        // A new set of objects and a new map for each way of copying, so that nothing read in one
        // case can satisfy the checks of the next.
        SmallHierarchy fresh = MakeFresh();
        MapIDs ids;
        for (int i = 0; i < 5; ++i)
        {
            CopyThrough(*source.At(i), *fresh.At(i), c);
            // The map is complete only after all five copies, and the remap has to wait for that:
            // the root's Transform (index 1) names the child's Transform (index 4), which is
            // entered last.
            ids.map[source.At(i)->GetInstanceID()] = fresh.At(i)->GetInstanceID();
        }
        // Read references resolve at once, to the objects the IDs name.
        EXPECT_EQ(source.root, fresh.rootTransform->GetGameObjectPtr()) << c.label;
        ASSERT_EQ(1u, fresh.rootTransform->GetChildrenCount()) << c.label;
        EXPECT_EQ(source.childTransform, &fresh.rootTransform->GetChild(0)) << c.label;

        // Passing true lets the remap write the functor's answers back into the links; the
        // visiting-order test passes false and merely looks.
        PPtrRemapTransfer remap(0, true);
        remap.SetGenerateIDFunctor(&ids);
        for (int i = 0; i < 5; ++i)
            fresh.At(i)->TransferRemapPPtrs(remap);

        // Checked before the components are fetched by index, since GetComponentAtIndex(1) needs
        // two entries.
        ASSERT_EQ(2u, fresh.root->GetComponentCount()) << c.label;
        EXPECT_EQ(ClassID_Transform, fresh.root->GetComponentClassIDAtIndex(0));
        EXPECT_EQ(fresh.rootTransform, &fresh.root->GetComponentAtIndex(0)) << c.label;
        EXPECT_EQ(ClassID_Light, fresh.root->GetComponentClassIDAtIndex(1));
        EXPECT_EQ(fresh.behaviour, &fresh.root->GetComponentAtIndex(1)) << c.label;
        EXPECT_EQ(fresh.root, fresh.rootTransform->GetGameObjectPtr()) << c.label;
        EXPECT_EQ(fresh.root, fresh.behaviour->GetGameObjectPtr()) << c.label;
        EXPECT_EQ(fresh.child, fresh.childTransform->GetGameObjectPtr()) << c.label;
        EXPECT_EQ(fresh.childTransform, &fresh.rootTransform->GetChild(0)) << c.label;
        EXPECT_EQ(fresh.rootTransform, fresh.childTransform->GetParent()) << c.label;
        // The map holds the five source objects and nothing else, so the root's empty parent link
        // has no counterpart and must stay null.
        EXPECT_EQ(nullptr, fresh.rootTransform->GetParent()) << c.label;
        EXPECT_EQ(fresh.childTransform, &fresh.child->GetComponentAtIndex(0)) << c.label;

        EXPECT_STREQ("Root", fresh.root->GetName()) << c.label;
        EXPECT_STREQ("Child", fresh.child->GetName()) << c.label;
        EXPECT_EQ(9u, fresh.root->GetLayer()) << c.label;
        EXPECT_EQ(7, fresh.root->GetTag()) << c.label;
        EXPECT_TRUE(fresh.root->IsActive()) << c.label;
        EXPECT_FALSE(fresh.behaviour->GetEnabled()) << c.label;
        EXPECT_EQ(Vector3f(1, 2, 3), fresh.rootTransform->GetLocalPosition()) << c.label;
        EXPECT_EQ(-0.5f, fresh.rootTransform->GetLocalRotation().y) << c.label;
        EXPECT_EQ(Vector3f(2, 2, -2), fresh.rootTransform->GetLocalScale()) << c.label;
        // The scale kind is not among the stored fields of a Transform, so equal kinds mean that
        // the copy worked it out from the scale it read.
        EXPECT_EQ(source.rootTransform->GetScaleKind(), fresh.rootTransform->GetScaleKind()) << c.label << ": recomputed on read";
        EXPECT_EQ(Vector3f(-4, 0.25f, 8), fresh.childTransform->GetLocalPosition()) << c.label;
    }
}

TEST_F(HierarchyTransfer, RemapVisitsTheLinksWithTheirFlagsInOrder)
{
    SmallHierarchy h = MakeSource();
    MapIDs ids;
    // The map in ids is left empty and the transfer does not write, so the source hierarchy comes
    // out of this test with its links as they were.
    PPtrRemapTransfer readOnly(0, false);
    readOnly.SetGenerateIDFunctor(&ids);
    h.childTransform->TransferRemapPPtrs(readOnly);
    // The order is that of the stored fields: the game object first, the parent last, with the
    // empty child list between them adding nothing.
    const std::vector<std::pair<int32_t, uint32_t> > expected = {
        {h.child->GetInstanceID(), kLinkFlags}, {h.rootTransform->GetInstanceID(), kParentFlags}};
    EXPECT_EQ(expected, ids.seen) << "no children; the pose holds no references";

    // The functor appends, so without this the child's two links would stand in front of the
    // root's components.
    ids.seen.clear();
    h.root->TransferRemapPPtrs(readOnly);
    const std::vector<std::pair<int32_t, uint32_t> > components = {
        {h.rootTransform->GetInstanceID(), kLinkFlags}, {h.behaviour->GetInstanceID(), kLinkFlags}};
    EXPECT_EQ(components, ids.seen);

    // Strong links lead down the hierarchy, never up to the parent.
    std::set<int32_t> fromRoot, fromChild;
    // The starting object is in the set as well. From the root the way leads to its components,
    // from its Transform to the child's Transform, and from there to the child, which gives all
    // five. From the child it ends after two, as the parent link is not followed.
    CollectReferencedIDs(*h.root, fromRoot);
    CollectReferencedIDs(*h.child, fromChild);
    EXPECT_EQ((std::set<int32_t>{h.root->GetInstanceID(), h.rootTransform->GetInstanceID(), h.behaviour->GetInstanceID(),
                                 h.child->GetInstanceID(), h.childTransform->GetInstanceID()}),
              fromRoot);
    EXPECT_EQ((std::set<int32_t>{h.child->GetInstanceID(), h.childTransform->GetInstanceID()}), fromChild);
}

TEST_F(HierarchyTransfer, ReferencesToMissingObjectsReadAsNull)
{
    SmallHierarchy h = MakeSource();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*h.childTransform, bytes, 0));
    // m_GameObject: file ID 0; m_Father: an ID no object has.
    const int32_t zero = 0, unknown = -987654;
    // Only the 4-byte file IDs are replaced; the path IDs stay as written. The parent is the last
    // field of a Transform, so its 12-byte reference starts 12 bytes before the end: with no
    // children the data is 68 bytes long and the parent begins at 56.
    memcpy(bytes.data(), &zero, 4);
    memcpy(bytes.data() + bytes.size() - 12, &unknown, 4);
    Transform* target = static_cast<Transform*>(Fresh(ClassID_Transform));
    // Given a parent first, so that a null afterwards proves the read replaced the old link
    // instead of leaving it alone.
    target->SetParentInternal(h.rootTransform);
    ASSERT_TRUE(ReadObjectFromVector(*target, bytes, 0));
    EXPECT_EQ(nullptr, target->GetGameObjectPtr());
    EXPECT_EQ(nullptr, target->GetParent());
}

// The class ID stored beside a component may lie: lookups by class go by
// what the component is, never by what the data says it is.
TEST_F(HierarchyTransfer, AComponentsClassComesFromTheComponentNotTheData)
{
    SmallHierarchy h = MakeSource();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*h.root, bytes, 0));
    // A count, then 16 bytes per entry (the class ID, then the reference):
    // the Transform's entry is made to claim the Light's class and back.
    int32_t count = 0, first = 0, second = 0;
    // The count fills bytes 0 to 3, the first entry 4 to 19 and the second 20 to 35, so the two
    // class IDs are at 4 and 20.
    memcpy(&count, bytes.data(), 4);
    memcpy(&first, bytes.data() + 4, 4);
    memcpy(&second, bytes.data() + 20, 4);
    // These three guard the patch below: if the layout ever changed, the copies would overwrite
    // something other than class IDs and the test would prove nothing.
    ASSERT_EQ(2, count);
    ASSERT_EQ(ClassID_Transform, first);
    ASSERT_EQ(ClassID_Light, second);
    memcpy(bytes.data() + 4, &second, 4);
    memcpy(bytes.data() + 20, &first, 4);

    GameObject* target = static_cast<GameObject*>(Fresh(ClassID_GameObject));
    ASSERT_TRUE(ReadObjectFromVector(*target, bytes, 0));
    ASSERT_EQ(2u, target->GetComponentCount());
    EXPECT_EQ(ClassID_Transform, target->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(ClassID_Light, target->GetComponentClassIDAtIndex(1));
    // The references themselves were not swapped and no remap has run, so the target's entries are
    // the source's own components, found by their IDs.
    EXPECT_EQ(h.rootTransform, target->GetTransformComponent());
    EXPECT_EQ(h.behaviour, target->QueryComponentByType(ClassID_Light));
}

TEST_F(HierarchyTransfer, OldGameObjectsFromFilesStartActive)
{
    GameObject* inactive = SceneTest::MakeGameObject("Sleeper", nullptr, false);
    m_Sources.push_back(inactive);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*inactive, bytes, 0));
    TypeTree tree;
    GenerateTypeTree(*inactive, tree, 0);

    struct Case { int storedVersion; bool persistent; bool guided; bool expectActive; };
    const Case cases[] = {
        {3, true, true, true},    // old data of a file: active whatever was stored
        {2, true, true, true},
        {3, false, true, false},  // not from a file: the stored flag
        {4, true, true, false},   // current data keeps the stored flag
        {4, true, false, false},  // sequential reads are always current
    };
    for (const Case& c : cases)
    {
        // Node 0 is the root, which holds the version of the whole object. The bytes are the same
        // for every row; only the version they claim to have changes.
        tree.GetNode(0).m_Version = static_cast<uint16_t>(c.storedVersion);
        GameObject* target = static_cast<GameObject*>(Fresh(ClassID_GameObject));
        // Set before the read, since the outcome of reading old data depends on it: version 3
        // gives an active object when persistent and the stored flag when not.
        target->SetPersistent(c.persistent);
        // A guided read learns the version from the tree. A sequential read is given no tree, so
        // the version set above has no effect on the last row.
        if (c.guided)
            ReadObjectGuided(*target, tree, bytes, 0);
        else
            ASSERT_TRUE(ReadObjectFromVector(*target, bytes, 0));
        EXPECT_EQ(c.expectActive, target->IsActive())
            << "version " << c.storedVersion << " persistent " << c.persistent << " guided " << c.guided;
        EXPECT_STREQ("Sleeper", target->GetName());
        // Taken back before teardown, which destroys the target like any other loose object.
        target->SetPersistent(false);
    }
}

namespace
{
// Adds a rect transform source to the fixture and shares its two lists, so teardown needs nothing
// further.
class RectTransformTransfer : public HierarchyTransfer
{
protected:
    UI::RectTransform* MakeRect()
    {
        GameObject* go = CreateGameObject("Panel", "RectTransform", nullptr);
        m_Sources.push_back(go);
        UI::RectTransform* rect = ObjectCast<UI::RectTransform>(go->GetTransformComponent());
        EXPECT_NE(nullptr, rect);
        // The ten numbers all differ, so two fields or two coordinates swapped in a copy would
        // show up.
        rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
        rect->SetAnchorMax(Vector2f(0.9f, 0.8f));
        rect->SetAnchoredPosition(Vector2f(12.5f, -7));
        rect->SetSizeDelta(Vector2f(30, 40));
        rect->SetPivot(Vector2f(0.25f, 0.75f));
        return rect;
    }
};
}

TEST_F(RectTransformTransfer, LayoutFollowsTheTransformAndRoundTrips)
{
    UI::RectTransform* source = MakeRect();
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    const char* const names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
    // m_Father is the last field of a plain Transform, so the node after it is the first one the
    // rect transform adds.
    TypeTreeIterator field = tree.Root().FindByPath("m_Father").Next();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        EXPECT_STREQ("Vector2f", field.Type());
        EXPECT_EQ(0x200000u, field.GetNode().m_MetaFlag) << name;
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());

    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // The Transform part takes 68 bytes, as there are no children, and five vectors of 8 bytes
    // bring it to 108. The anchored position is the third of the five, so it starts at 68 + 16 =
    // 84, which is 24 before the end.
    EXPECT_EQ(12u + 40u + 4u + 12u + 40u, bytes.size());
    EXPECT_EQ(12.5f, FloatAt(bytes, bytes.size() - 24)) << "anchored position x";

    size_t caseCount = 0;
    const RoundTripCase* cases = AllRoundTripCases(caseCount);
    for (size_t k = 0; k < caseCount; ++k)
    {
        UI::RectTransform* target = static_cast<UI::RectTransform*>(Fresh(ClassID_RectTransform));
        CopyThrough(*source, *target, cases[k]);
        EXPECT_EQ(source->GetAnchorMin(), target->GetAnchorMin()) << cases[k].label;
        EXPECT_EQ(source->GetAnchorMax(), target->GetAnchorMax()) << cases[k].label;
        EXPECT_EQ(source->GetAnchoredPosition(), target->GetAnchoredPosition()) << cases[k].label;
        EXPECT_EQ(source->GetSizeDelta(), target->GetSizeDelta()) << cases[k].label;
        EXPECT_EQ(source->GetPivot(), target->GetPivot()) << cases[k].label;
        EXPECT_EQ(source->GetLocalPosition(), target->GetLocalPosition()) << cases[k].label;
    }
}

TEST_F(RectTransformTransfer, AnchoredPositionLoadsFromItsFormerName)
{
    UI::RectTransform* source = MakeRect();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));

    struct Case { const char* storedName; bool found; };
    const Case cases[] = {{"m_Position", true}, {"m_Offset", false}};
    for (const Case& c : cases)
    {
        TypeTree stored;
        StoredTreeOf(*source, stored, false);
        TypeTreeIterator node = stored.Root().FindByPath("m_AnchoredPosition");
        ASSERT_FALSE(node.IsNull());
        // AddString stores the new text and points the node's name offset at it. The field's type,
        // place and bytes stay as they were, so the data now looks as if the field had been saved
        // under the other name.
        stored.AddString(stored.GetNode(node.GetIndex()).m_NameStrOffset, c.storedName);
        ASSERT_TRUE(stored.Root().FindByPath("m_AnchoredPosition").IsNull());

        UI::RectTransform* target = static_cast<UI::RectTransform*>(Fresh(ClassID_RectTransform));
        // The value of an untouched target, which must survive when the stored name is not
        // recognised.
        const Vector2f before = target->GetAnchoredPosition();
        ReadObjectGuided(*target, stored, bytes, 0);
        EXPECT_EQ(c.found ? source->GetAnchoredPosition() : before, target->GetAnchoredPosition()) << c.storedName;
        EXPECT_EQ(source->GetSizeDelta(), target->GetSizeDelta()) << c.storedName << ": later fields still found";
    }
}
} // namespace hierarchy_transfer_tests
