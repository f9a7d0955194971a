/*
 * Checks how an avatar adopts, stores, reads and refuses its data blob. Most tests build a small
 * three-node blob, give it to an avatar, write that avatar to bytes and read them into a second
 * one, either in sequence or guided by a type tree. Damaged blobs and edited counts have to be
 * refused with a message naming the avatar and, where known, the field. Trees with altered version
 * numbers or names run the upgrade steps and the handling of absent fields. A listener object
 * counts the messages sent when the avatar changes or goes.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarConstantCheck.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Controllers/HumanoidSceneRig.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace avatar_tests
{
using namespace trovel;

// Presents an avatar to the transfer helpers as a value with a type name. It borrows the pointer,
// so the owning AvatarPtr has to stay alive while it is used.
struct AvatarField
{
    Avatar* avatar;
    static const char* GetTypeString() { return "Avatar"; }
    template<class T>
    void Transfer(T& t)
    {
        avatar->Transfer(t);
    }
};

struct AvatarDeleter
{
    // The object system's delete path runs the cleanup.
    void operator()(Avatar* avatar) const { DeleteObject(avatar); }
};
typedef std::unique_ptr<Avatar, AvatarDeleter> AvatarPtr;

AvatarPtr MakeAvatar(const char* name)
{
    Avatar* avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
    // The function returns a value, so a fatal gtest assertion can't be used; stopping the process
    // spares every caller a null check.
    if (avatar == nullptr)
        abort();
    Object::AssignNewInstanceID(avatar);
    avatar->SetName(name);
    return AvatarPtr(avatar);
}

// A new avatar named `name` read from `bytes` by the sequential reader.
AvatarPtr ReadBack(const dynamic_array<uint8_t>& bytes, const char* name)
{
    AvatarPtr back = MakeAvatar(name);
    AvatarField field = {back.get()};
    // The byte count is ignored because callers also pass data that must be refused. They look at
    // IsValid or IsHuman instead.
    ReadSequential(field, bytes, 0);
    return back;
}

class AvatarUser : public NamedObject
{
public:
    explicit AvatarUser(MemLabelIdentifier label) : NamedObject(label), node(this) {}
    // The handler below is registered for this class ID, so the two have to change together.
    int GetClassIDVirtual() const override { return ClassID_Font; }
    ListenerListNode node;
    int heard = 0;
};

void RecordAvatarChange(Object* receiver, int, MessageData&)
{
    // The unchecked cast relies on this handler being reached by AvatarUser objects alone.
    ++static_cast<AvatarUser*>(receiver)->heard;
}

// Added before the one table build of the process.
void RegisterAvatarChangeHandlers() { RegisterMessageHandler(ClassID_Font, kOnDidModifyAvatar, &RecordAvatarChange, 0); }
// Runs during static initialization. The comma turns the void push_back into a value the constant
// can take.
const bool kAvatarChangeHandlersAdded =
    (AnimationTest::MessageHandlerRegistrars().push_back(&RegisterAvatarChangeHandlers), true);

class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
    }
};

// A generic avatar: three nodes in a chain, root motion on node 1.
AvatarConstant* MakeGeneric(memory::Allocator& a)
{
    Skeleton* skeleton = SkeletonCreate(3, 0, a);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Gives parents -1, 0 and 1, so each parent comes before its child.
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        // IDs 100, 101 and 102 are plain markers rather than path hashes, which makes them easy to
        // recognize after a copy or a read.
        skeleton->m_ID[i] = 100 + i;
    }
    SkeletonPose* pose = SkeletonPoseCreate(skeleton, a);
    // The one height that is set, so finding 2 on node 2 shows that this pose arrived.
    pose->m_X[2].t = float4(0, 2, 0, 0);
    Skeleton* root = SkeletonCreate(2, 0, a);
    root->m_Node[0].m_ParentId = -1;
    root->m_Node[1].m_ParentId = 0;
    // The chain repeats the IDs of the first two full-skeleton nodes, so chain node 1 corresponds
    // to full node 1.
    root->m_ID[0] = 100;
    root->m_ID[1] = 101;
    // One pose serves as both reference and default pose, so tests find the height of 2 in either.
    // The null is the absent human, and the 1 is the root motion bone.
    return CreateAvatarConstant(skeleton, pose, pose, nullptr, root, 1, xform(), a);
}

TEST_F(AvatarTest, EmptyAvatarAnswersNeutrallyAndWritesADefaultBlob)
{
    AvatarPtr avatar = MakeAvatar("Empty");
    EXPECT_FALSE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotionBone());
    // Without a blob the scale is 1, so multiplying by it changes nothing, and a bone lookup
    // answers -1.
    EXPECT_EQ(1.0f, avatar->GetHumanScale());
    EXPECT_EQ(-1, avatar->GetHumanBoneNode(3));
    AvatarField field = {avatar.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    AvatarPtr back = MakeAvatar("Back");
    AvatarField backField = {back.get()};
    // The round trip isn't neutral here: the source has no blob, but the writer stores a default
    // one, so the copy becomes valid.
    EXPECT_EQ(bytes.size(), ReadSequential(backField, bytes, 0));
    ASSERT_TRUE(back->IsValid());
    EXPECT_EQ(-1, back->GetAsset()->m_RootMotionBoneIndex);
    ASSERT_FALSE(back->GetAsset()->m_Human.IsNull());
    EXPECT_EQ(0.5f, back->GetAsset()->m_Human->m_ArmTwist) << "a default human";
    EXPECT_EQ(-1, back->GetAsset()->m_Human->m_HumanBoneIndex[4]);
    // A human record alone doesn't make an avatar human. The default blob has one, yet the answer
    // is false.
    EXPECT_FALSE(back->IsHuman()) << "its skeleton has no nodes";
}

// Nameless, without a blob or paths: the name's length, m_AvatarSize, the
// default blob and the empty path table's count.
TEST_F(AvatarTest, EmptyAvatarWritesTheDefaultBlobOf640Bytes)
{
    AvatarPtr avatar = MakeAvatar("");
    AvatarField field = {avatar.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    // Fixes the stored layout at 652 bytes in all, so a field added to the blob or a change in
    // padding shows up here.
    EXPECT_EQ(4u + 4u + 640u + 4u, bytes.size());
}

TEST_F(AvatarTest, GenericAvatarAdoptedThenStoredRoundTrips)
{
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    // Holds the parts until the end of the test. The avatar keeps its own copy, which the address
    // comparison below confirms.
    memory::ChainedAllocator parts(4096);
    AvatarConstant* built = MakeGeneric(parts);
    std::map<uint32_t, EngineString> tos;
    EXPECT_EQ(AvatarPathHash("Hips/Spine"), AddPathToTable(tos, "Hips/Spine"));
    EXPECT_EQ(0u, AvatarPathHash(""));

    AvatarPtr avatar = MakeAvatar("Generic");
    AvatarUser* user = NewObjectWithLabel<AvatarUser>(kMemBaseObject);
    Object::AssignNewInstanceID(user);
    // Registered before SetAsset, so the adoption itself is the first message counted.
    avatar->GetUserList().AddNode(user->node);
    avatar->SetAsset(built, tos);
    EXPECT_EQ(1, user->heard);
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_TRUE(avatar->HasRootMotionBone());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_GT(avatar->GetAvatarSize(), 0u);
    EXPECT_NE(built, avatar->GetAsset()) << "a copy in the avatar's own allocator";
    EXPECT_EQ(2.0f, avatar->GetAsset()->m_DefaultPose->m_X[2].t.y);
    EXPECT_EQ(101, int(avatar->GetAsset()->m_RootMotionSkeleton->m_ID[1]));
    // MakeGeneric passes no index array, so it is derived while the constant is created: chain
    // node 1 maps to full node 1.
    ASSERT_EQ(2u, avatar->GetAsset()->m_RootMotionSkeletonIndexCount);
    EXPECT_EQ(1, avatar->GetAsset()->m_RootMotionSkeletonIndexArray[1]);

    AvatarField field = {avatar.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    TypeTree tree;
    GenerateValueTree(field, tree);
    // The first pass reads the bytes in their fixed order, the second finds fields through the
    // tree. Both have to give the same avatar.
    for (int guided = 0; guided < 2; ++guided)
    {
        AvatarPtr back = MakeAvatar("Back");
        AvatarField backField = {back.get()};
        if (guided)
            ReadGuided(backField, tree, bytes, 0);
        else
            ReadSequential(backField, bytes, 0);
        ASSERT_TRUE(back->IsValid());
        EXPECT_EQ(3u, back->GetAsset()->m_AvatarSkeleton->m_Count);
        EXPECT_EQ(1, back->GetAsset()->m_AvatarSkeleton->m_Node[2].m_ParentId);
        EXPECT_EQ(2.0f, back->GetAsset()->m_AvatarSkeletonPose->m_X[2].t.y);
        EXPECT_EQ(1.0f, back->GetAsset()->m_AvatarSkeletonPose->m_X[0].q.w);
        EXPECT_STREQ("Hips/Spine", back->GetTOS().at(AvatarPathHash("Hips/Spine")).c_str());
        // Comparing the rewritten bytes covers what the single checks leave out, such as the name
        // replacing "Back".
        EXPECT_EQ(ToVector(bytes), ToVector(WriteSequential(backField, 0)));
    }
    // Deletes the avatar while the user is still linked, which brings the second message. The user
    // has to live until after this.
    avatar.reset();
    EXPECT_EQ(2, user->heard) << "told before it goes";
    DeleteObject(user);
    (void)heap;
}

TEST_F(AvatarTest, TruncatedBlobIsRefusedNamingTheAvatar)
{
    memory::ChainedAllocator parts(4096);
    AvatarPtr avatar = MakeAvatar("Cut");
    avatar->SetAsset(MakeGeneric(parts), std::map<uint32_t, EngineString>());
    AvatarField field = {avatar.get()};
    // "Cut" takes 4 + 3 + 1 bytes and the size 4, so the node count starts at 12 and its top byte
    // is at 15. Setting that byte turns 3 into 0x40000003, or 1073741827 nodes.
    dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    // The first array count after the name and size: the skeleton's node count.
    bytes[8 + 4 + 3] = 0x40;
    CapturedConsole console;
    AvatarPtr back = ReadBack(bytes, "Cut");
    EXPECT_FALSE(back->IsValid());
    EXPECT_TRUE(console.Contains("Avatar 'Cut'")) << console.Text();
}
}

namespace avatar_tests
{
TEST_F(AvatarTest, BlobsThatDoNotHoldTogetherAreRefusedAtLoad)
{
    // Each case spoils one thing in an otherwise valid blob and names the field the check has to
    // report. Node 1 gets a parent that comes after it, a bone index of 3 lies outside nodes 0 to
    // 2, and an index entry of 7 points past the skeleton.
    const struct
    {
        const char* fault;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(AvatarConstant&);
    } cases[] = {
        {"m_AvatarSkeleton", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; }},
        {"m_AvatarSkeleton", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[2].m_AxesId = 0; }},
        {"m_RootMotionBoneIndex", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 3; }},
        {"m_RootMotionSkeletonIndexArray", [](AvatarConstant& c) { c.m_RootMotionSkeletonIndexArray[1] = 7; }},
        {"m_RootMotionSkeleton", [](AvatarConstant& c) { c.m_RootMotionSkeleton->m_Node[0].m_ParentId = 1; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fault);
        memory::ChainedAllocator parts(4096);
        // Built anew for each case, so the damage of one can't hide or cause the fault of the
        // next.
        AvatarConstant* built = MakeGeneric(parts);
        c.spoil(*built);
        EXPECT_STREQ(c.fault, FindAvatarConstantFault(built));
        AvatarPtr avatar = MakeAvatar("Bad");
        // SetAsset takes the bad blob as it is, so the fault gets into the bytes and the refusal
        // has to come from reading.
        avatar->SetAsset(built, std::map<uint32_t, EngineString>());
        AvatarField field = {avatar.get()};
        const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
        CapturedConsole console;
        AvatarPtr back = ReadBack(bytes, "Bad");
        EXPECT_FALSE(back->IsValid());
        EXPECT_TRUE(console.Contains((std::string("Avatar 'Bad': the avatar blob is invalid (") + c.fault + ")").c_str()))
            << console.Text();
    }
    memory::ChainedAllocator parts(4096);
    // The counterpart to the cases above: the unspoiled blob has no fault, so the reports come
    // from the damage and not from the fixture.
    EXPECT_EQ(nullptr, FindAvatarConstantFault(MakeGeneric(parts)));
}

TEST_F(AvatarTest, NodeAndIDCountsMustAgree)
{
    memory::ChainedAllocator parts(4096);
    AvatarPtr avatar = MakeAvatar("Bad");
    avatar->SetAsset(MakeGeneric(parts), std::map<uint32_t, EngineString>());
    AvatarField field = {avatar.get()};
    dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    // Name and size, the node count and three 8-byte nodes: then the ID count.
    ASSERT_EQ(3, bytes[8 + 4 + 4 + 3 * 8]);
    // Two is a believable count that fits the data, so a test of size alone would let it pass; it
    // is wrong because there are three nodes.
    bytes[8 + 4 + 4 + 3 * 8] = 2;
    CapturedConsole console;
    AvatarPtr back = ReadBack(bytes, "Bad");
    EXPECT_FALSE(back->IsValid());
    EXPECT_TRUE(console.Contains("Avatar 'Bad': the avatar blob is invalid (m_ID)")) << console.Text();
}
}

namespace avatar_tests
{
TEST_F(AvatarTest, ABuiltHumanAvatarRoundTrips)
{
    HumanoidScene::SceneHuman rig;
    AvatarPtr avatar = MakeAvatar("Human");
    // Uses the real builder on a scene rig, because MakeGeneric makes no human part.
    ASSERT_EQ("", BuildHumanAvatar(*avatar, *rig.unit, rig.description));
    AvatarField field = {avatar.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    CapturedConsole console;
    AvatarPtr back = ReadBack(bytes, "Human");
    ASSERT_TRUE(back->IsHuman()) << console.Text();
    // One mapped bone is compared by name for a readable failure; the byte comparison below covers
    // the rest of the human data.
    EXPECT_EQ(avatar->GetAsset()->m_Human->m_HumanBoneIndex[kHead], back->GetAsset()->m_Human->m_HumanBoneIndex[kHead]);
    AvatarField backField = {back.get()};
    EXPECT_EQ(ToVector(bytes), ToVector(WriteSequential(backField, 0)));
}
}

namespace avatar_tests
{
// The stored tree of `field` with the AvatarConstant node set to `version`.
TypeTree TreeWithAvatarConstantVersion(AvatarField& field, uint16_t version)
{
    TypeTree tree;
    GenerateValueTree(field, tree);
    int changed = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeNode& node = tree.GetNode(i);
        // Matches the type name and not the field name, since the version belongs to the type.
        if (std::strcmp(tree.GetString(node.m_TypeStrOffset), "AvatarConstant") == 0)
        {
            node.m_Version = version;
            ++changed;
        }
    }
    // Without this count a renamed type would leave the tree unchanged, and the version tests
    // would run on the current version unnoticed.
    EXPECT_EQ(1, changed);
    return tree;
}

// The bytes keep the current layout and just the version in the tree differs. Whatever changes in
// the result therefore comes from the upgrade steps for that version.
AvatarPtr ReadGuidedAs(AvatarField& source, uint16_t version, const char* name)
{
    const dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    const TypeTree tree = TreeWithAvatarConstantVersion(source, version);
    AvatarPtr back = MakeAvatar(name);
    AvatarField backField = {back.get()};
    ReadGuided(backField, tree, bytes, 0);
    return back;
}

TEST_F(AvatarTest, OldFilesTakeRootMotionFromTheFullSkeleton)
{
    memory::ChainedAllocator parts(4096);
    AvatarPtr avatar = MakeAvatar("Generic");
    avatar->SetAsset(MakeGeneric(parts), std::map<uint32_t, EngineString>());
    AvatarField field = {avatar.get()};

    // Version 1 replaces the stored two-node chain with the full three-node skeleton, so the index
    // array becomes 0, 1, 2.
    AvatarPtr old = ReadGuidedAs(field, 1, "Old");
    ASSERT_TRUE(old->IsValid());
    // Refers into the avatar's own blob, so `old` has to stay alive while it is used.
    const AvatarConstant& upgraded = *old->GetAsset();
    ASSERT_EQ(3u, upgraded.m_RootMotionSkeleton->m_Count) << "the full skeleton, not the stored chain";
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(100 + i, upgraded.m_RootMotionSkeleton->m_ID[i]);
        EXPECT_EQ(int32_t(i) - 1, upgraded.m_RootMotionSkeleton->m_Node[i].m_ParentId);
    }
    ASSERT_FALSE(upgraded.m_RootMotionSkeletonPose.IsNull());
    ASSERT_EQ(3u, upgraded.m_RootMotionSkeletonPose->m_Count);
    EXPECT_EQ(2.0f, upgraded.m_RootMotionSkeletonPose->m_X[2].t.y) << "the reference pose";
    ASSERT_EQ(3u, upgraded.m_RootMotionSkeletonIndexCount);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(i, upgraded.m_RootMotionSkeletonIndexArray[i]);

    // Versions 2 and 3 keep the chain. Together with the human test below: version 1 rebuilds root
    // motion and the reverse index, version 2 the reverse index, and version 3 neither.
    for (uint16_t version : {uint16_t(2), uint16_t(3)})
    {
        AvatarPtr kept = ReadGuidedAs(field, version, "Kept");
        ASSERT_TRUE(kept->IsValid());
        EXPECT_EQ(2u, kept->GetAsset()->m_RootMotionSkeleton->m_Count) << "version " << version;
        EXPECT_EQ(2u, kept->GetAsset()->m_RootMotionSkeletonIndexCount) << "version " << version;
        EXPECT_EQ(0u, kept->GetAsset()->m_HumanSkeletonReverseIndexCount) << "no human: no reverse map to rebuild";
    }
}

TEST_F(AvatarTest, OldFilesWithoutRootMotionKeepTheirRootMotionFields)
{
    memory::ChainedAllocator parts(4096);
    AvatarConstant* built = MakeGeneric(parts);
    // The upgrade depends on this index. With -1 there is no root motion to convert, so even
    // version 1 leaves the two-node chain alone.
    built->m_RootMotionBoneIndex = -1;
    AvatarPtr avatar = MakeAvatar("Generic");
    avatar->SetAsset(built, std::map<uint32_t, EngineString>());
    AvatarField field = {avatar.get()};
    AvatarPtr old = ReadGuidedAs(field, 1, "Old");
    ASSERT_TRUE(old->IsValid());
    EXPECT_EQ(2u, old->GetAsset()->m_RootMotionSkeleton->m_Count);
    EXPECT_EQ(2u, old->GetAsset()->m_RootMotionSkeletonIndexCount);
}

TEST_F(AvatarTest, OldHumanFilesRebuildTheReverseIndex)
{
    HumanoidScene::SceneHuman rig;
    AvatarPtr avatar = MakeAvatar("Human");
    ASSERT_EQ("", BuildHumanAvatar(*avatar, *rig.unit, rig.description));
    // The built blob is edited in place, so that what gets written differs from what the builder
    // made.
    AvatarConstant& built = const_cast<AvatarConstant&>(*avatar->GetAsset());
    const uint32_t fullCount = built.m_AvatarSkeleton->m_Count;
    const uint32_t humanCount = built.m_Human->m_Skeleton->m_Count;
    // The expected reverse map, worked out from the forward one: entry f holds the human node
    // placed at full node f, or -1. Forward {2, 0} over four full nodes gives {1, -1, 0, -1}.
    // Negative forward entries have no full node and are skipped, as they can't be used as an
    // index.
    std::vector<int32_t> expected(fullCount, -1);
    for (uint32_t n = 0; n < humanCount; ++n)
        if (built.m_HumanSkeletonIndexArray[n] >= 0)
            expected[size_t(built.m_HumanSkeletonIndexArray[n])] = int32_t(n);
    // What an old file held for the reverse map is not to be trusted.
    built.m_HumanSkeletonReverseIndexCount = 0;
    // Count and pointer are cleared together so that they agree when the blob is written.
    built.m_HumanSkeletonReverseIndexArray.Set(nullptr);
    AvatarField field = {avatar.get()};

    for (uint16_t version : {uint16_t(1), uint16_t(2)})
    {
        AvatarPtr old = ReadGuidedAs(field, version, "Old");
        ASSERT_TRUE(old->IsHuman()) << "version " << version;
        const AvatarConstant& upgraded = *old->GetAsset();
        ASSERT_EQ(fullCount, upgraded.m_HumanSkeletonReverseIndexCount) << "version " << version;
        for (uint32_t f = 0; f < fullCount; ++f)
            EXPECT_EQ(expected[f], upgraded.m_HumanSkeletonReverseIndexArray[f]) << "version " << version << " node " << f;
    }
    // Shows that the rebuild depends on the version: with the same emptied map, version 3 leaves
    // the count at 0.
    AvatarPtr current = ReadGuidedAs(field, 3, "Current");
    ASSERT_TRUE(current->IsHuman());
    EXPECT_EQ(0u, current->GetAsset()->m_HumanSkeletonReverseIndexCount) << "a current file is taken as it is";
}
}

namespace avatar_tests
{
TEST_F(AvatarTest, GuidedReadWithoutAStoredTableKeepsTheTable)
{
    AvatarPtr avatar = MakeAvatar("Paths");
    std::map<uint32_t, EngineString> tos;
    AddPathToTable(tos, "Hips");
    AddPathToTable(tos, "Hips/Spine");
    // A path table can be set without a blob, which keeps this test to the table alone.
    avatar->SetAsset(nullptr, tos);
    AvatarField field = {avatar.get()};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    TypeTree stored;
    GenerateValueTree(field, stored);
    // The same data under a tree that names the table otherwise: no m_TOS to read.
    TypeTree renamed = stored;
    int changed = 0;
    for (size_t i = 0; i < renamed.GetNodeCount(); ++i)
    {
        TypeTreeNode& node = renamed.GetNode(i);
        // The level keeps the match to direct members of the avatar, so a deeper field of the same
        // name would be left alone.
        if (node.m_Level == 1 && std::strcmp(renamed.GetString(node.m_NameStrOffset), "m_TOS") == 0)
        {
            // Points the node at a new name and leaves its type and children as they were, so the
            // tree still describes the same bytes and the reader can pass over the table.
            renamed.AddString(node.m_NameStrOffset, "m_FormerTable");
            ++changed;
        }
    }
    ASSERT_EQ(1, changed);

    AvatarPtr target = MakeAvatar("Target");
    std::map<uint32_t, EngineString> own;
    AddPathToTable(own, "Root/Kept");
    target->SetAsset(nullptr, own);
    AvatarField targetField = {target.get()};
    // The target starts with one path of its own. A field the tree doesn't name must not clear it.
    ReadGuided(targetField, renamed, bytes, 0);
    ASSERT_EQ(1u, target->GetTOS().size()) << "absent in the file: left as it is";
    EXPECT_STREQ("Root/Kept", target->GetTOS().at(AvatarPathHash("Root/Kept")).c_str());

    // The same target is read again under the unaltered tree. A size of 2 and not 3 shows that the
    // stored table replaces the old entries instead of merging with them.
    ReadGuided(targetField, stored, bytes, 0);
    ASSERT_EQ(2u, target->GetTOS().size()) << "stored: the file's table replaces it";
    EXPECT_STREQ("Hips/Spine", target->GetTOS().at(AvatarPathHash("Hips/Spine")).c_str());
}
}
