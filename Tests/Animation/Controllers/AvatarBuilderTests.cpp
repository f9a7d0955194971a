/*
 * Checks the builder that turns a scene hierarchy into a generic avatar. The fixture makes a small
 * tree with two transforms of the same name and runs the builder on a node below the top. The
 * tests compare the result with hand-written node, parent and name tables, and follow the root
 * motion chain taken from the full skeleton. The last two cover a build without such a chain and a
 * failed build that must leave the avatar empty.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace avatar_builder_tests
{
// Hashes the characters without the terminating zero. Expected IDs are computed here from plain
// text, separately from the builder.
uint32_t PathHash(const std::string& path) { return ComputeCRC32(path.data(), path.size()); }

// "world" / "unit" / {"hips" / {"spine", "spine" / "tip"}, "weapon"}: the
// builder runs on "unit", which is not the top of its hierarchy.
class AvatarBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_World = SceneTest::MakeGameObject("world");
        m_Unit = SceneTest::MakeGameObject("unit", &m_World->GetTransform());
        Orvix::GameObject* hips = SceneTest::MakeGameObject("hips", &m_Unit->GetTransform());
        Orvix::GameObject* spine = SceneTest::MakeGameObject("spine", &hips->GetTransform());
        // Shares both name and path with its sibling, so the tests can tell whether nodes are kept
        // apart by position and which one a name search picks.
        Orvix::GameObject* second = SceneTest::MakeGameObject("spine", &hips->GetTransform());
        SceneTest::MakeGameObject("tip", &second->GetTransform());
        SceneTest::MakeGameObject("weapon", &m_Unit->GetTransform());
        // Different heights on the two nodes let a test tell their poses apart and see that the
        // default pose comes from the scene.
        hips->GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
        spine->GetTransform().SetLocalPosition(Vector3f(0.0f, 0.5f, 0.0f));
        m_Avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
        Object::AssignNewInstanceID(m_Avatar);
    }
    void TearDown() override
    {
        // Deleting the top object takes the whole hierarchy with it. The avatar isn't part of the
        // scene and needs its own delete.
        SceneTest::DeleteHierarchyNow(m_World);
        DeleteObject(m_Avatar);
    }

    Orvix::GameObject* m_World = nullptr;
    Orvix::GameObject* m_Unit = nullptr;
    Avatar* m_Avatar = nullptr;
};

TEST_F(AvatarBuilderTest, GenericBuildMakesTheHierarchysSkeletonAndRootMotionChain)
{
    ASSERT_EQ("", BuildGenericAvatar(*m_Avatar, *m_Unit, "spine"));
    ASSERT_TRUE(m_Avatar->IsValid());
    EXPECT_FALSE(m_Avatar->IsHuman());
    const trovel::AvatarConstant& constant = *m_Avatar->GetAsset();
    const trovel::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    // Depth first, paths from just below the top ancestor.
    const std::vector<std::string> paths = {"unit", "unit/hips", "unit/hips/spine", "unit/hips/spine",
                                            "unit/hips/spine/tip", "unit/weapon"};
    // Parents are node indices, with -1 for the root. Node 4, "tip", has parent 3 and not 2,
    // because it hangs under the second "spine"; the equal paths of nodes 2 and 3 couldn't show
    // that.
    const std::vector<int32_t> parents = {-1, 0, 1, 1, 3, 0};
    const std::vector<std::string> names = {"unit", "hips", "spine", "spine", "tip", "weapon"};
    // Has to stop the test on a mismatch, since the loop below indexes the skeleton's arrays by
    // the size of the expected table.
    ASSERT_EQ(paths.size(), skeleton.m_Count);
    ASSERT_EQ(paths.size(), constant.m_SkeletonNameIDCount);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(PathHash(paths[i]), skeleton.m_ID[i]);
        EXPECT_EQ(parents[i], skeleton.m_Node[i].m_ParentId);
        // This array hashes the last name alone, while m_ID hashes the whole path: node 1 has
        // "hips" here and "unit/hips" there.
        EXPECT_EQ(PathHash(names[i]), constant.m_SkeletonNameIDArray[i]);
        // Nodes 2 and 3 have equal hashes and so share one table entry, which means the table can
        // hold fewer entries than the skeleton has nodes.
        const std::map<uint32_t, EngineString>::const_iterator text = m_Avatar->GetTOS().find(PathHash(paths[i]));
        ASSERT_NE(m_Avatar->GetTOS().end(), text);
        EXPECT_STREQ(paths[i].c_str(), text->second.c_str());
    }
    // Reference poses are identities; the default pose is the scene's.
    EXPECT_EQ(0.0f, constant.m_AvatarSkeletonPose->m_X[1].t.y);
    // Node 1 is "hips" at height 1 and node 2 the first "spine" at 0.5, each relative to its
    // parent.
    EXPECT_EQ(1.0f, constant.m_DefaultPose->m_X[1].t.y);
    EXPECT_EQ(0.5f, constant.m_DefaultPose->m_X[2].t.y);

    // The first "spine" in depth-first order carries root motion; the chain
    // runs from node 0 down to it.
    EXPECT_TRUE(m_Avatar->HasRootMotionBone());
    // Both nodes 2 and 3 match the requested name; 2 is the one met first.
    EXPECT_EQ(2, constant.m_RootMotionBoneIndex);
    EXPECT_EQ(0.0f, constant.m_RootMotionBoneX.t.y) << "taken from the identity reference pose";
    const trovel::Skeleton& chain = *constant.m_RootMotionSkeleton;
    ASSERT_EQ(3u, chain.m_Count);
    for (uint32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(skeleton.m_ID[k], chain.m_ID[k]);
        // The chain is numbered from its own root, so its parents are -1, 0 and 1.
        EXPECT_EQ(static_cast<int32_t>(k) - 1, chain.m_Node[k].m_ParentId);
    }
    ASSERT_EQ(3u, constant.m_RootMotionSkeletonIndexCount);
    // Maps a chain node to its node in the full skeleton. The two numberings agree here because
    // the chain happens to be the first three nodes.
    EXPECT_EQ(2, constant.m_RootMotionSkeletonIndexArray[2]);
}

TEST_F(AvatarBuilderTest, WithoutARootMotionNameThereIsNoChain)
{
    ASSERT_EQ("", BuildGenericAvatar(*m_Avatar, *m_Unit, ""));
    ASSERT_TRUE(m_Avatar->IsValid());
    // No root motion bone is marked by -1, as 0 is a valid node index. The chain pointer is null
    // in that case, so code has to test for it before following it.
    EXPECT_EQ(-1, m_Avatar->GetAsset()->m_RootMotionBoneIndex);
    EXPECT_TRUE(m_Avatar->GetAsset()->m_RootMotionSkeleton.IsNull());
    EXPECT_FALSE(m_Avatar->HasRootMotionBone());
}

TEST_F(AvatarBuilderTest, AMissingRootMotionTransformLeavesTheAvatarEmpty)
{
    // The message names the object the builder ran on and the transform it looked for. A failed
    // build must not leave a partly filled avatar, so the path table has to be empty too.
    EXPECT_EQ("AvatarBuilder 'unit': Cannot find root motion transform 'tail'", BuildGenericAvatar(*m_Avatar, *m_Unit, "tail"));
    EXPECT_FALSE(m_Avatar->IsValid());
    EXPECT_TRUE(m_Avatar->GetTOS().empty());
}
}
