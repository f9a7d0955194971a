#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Avatars/AvatarRootSearch.h"
#include "Runtime/Animation/Avatars/HierarchyOptimizer.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace hierarchy_optimizer_tests
{
uint32_t Hash(const std::string& text) { return ComputeCRC32(text.data(), text.size()); }

// "unit" (Animator) / "hips" / {"spine" (a second component) / "chest" / "hand", "leg" / "foot"},
// and "body" (a skinned mesh rooted at the hips). The avatar is built from this hierarchy; a weapon
// with a renderer and a blade (another) below it is then put in the hand.
class HierarchyOptimizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_Unit = SceneTest::MakeGameObject("unit");
        Orvix::GameObject* hips = Make("hips", m_Unit, 0, 1, 0);
        Orvix::GameObject* spine = Make("spine", hips, 0, 0.2f, 0);
        AddComponentsByName(*spine, "MeshRenderer", nullptr);
        Orvix::GameObject* chest = Make("chest", spine, 0, 0.3f, 0);
        m_Hand = Make("hand", chest, 0.4f, 0, 0.1f);
        Orvix::GameObject* leg = Make("leg", hips, 0.1f, -0.1f, 0);
        Make("foot", leg, 0, -0.8f, 0);
        Orvix::GameObject* body = Make("body", m_Unit, 0, 0, 0);
        AddComponentsByName(*body, "SkinnedMeshRenderer", nullptr);
        m_Skin = static_cast<SkinnedMeshRenderer*>(body->QueryComponentByType(SkinnedMeshRenderer::kClassID));
        m_Skin->SetRootBone(PPtr<Transform>(&hips->GetTransform()));

        m_Avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
        Object::AssignNewInstanceID(m_Avatar);
        ASSERT_EQ("", BuildGenericAvatar(*m_Avatar, *m_Unit, ""));
        Orvix::GameObject* weapon = Make("weapon", m_Hand, 0.1f, 0, 0);
        AddComponentsByName(*weapon, "MeshRenderer", nullptr);
        AddComponentsByName(*Make("blade", weapon, 0.5f, 0, 0), "MeshRenderer", nullptr);

        AddComponentsByName(*m_Unit, "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Unit->QueryComponentByType(Animator::kClassID));
        m_Animator->SetAvatar(m_Avatar);
    }

    void TearDown() override
    {
        SceneTest::DeleteHierarchyNow(m_Unit);
        DeleteObject(m_Avatar);
    }

    static Orvix::GameObject* Make(const char* name, Orvix::GameObject* parent, float x, float y, float z)
    {
        Orvix::GameObject* go = SceneTest::MakeGameObject(name, &parent->GetTransform());
        go->GetTransform().SetLocalPosition(Vector3f(x, y, z));
        return go;
    }

    int CountNamed(const char* name) const
    {
        int count = 0;
        std::function<void(Transform&)> walk = [&](Transform& t) {
            count += std::string(t.GetName()) == name ? 1 : 0;
            for (size_t i = 0; i < t.GetChildrenCount(); ++i)
                walk(t.GetChild(i));
        };
        walk(m_Unit->GetTransform());
        return count;
    }

    Transform* At(const char* path) { return m_Unit->GetTransform().Find(path); }

    Orvix::GameObject* m_Unit = nullptr;
    Orvix::GameObject* m_Hand = nullptr;
    SkinnedMeshRenderer* m_Skin = nullptr;
    Avatar* m_Avatar = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(HierarchyOptimizerTest, OptimisingFlattensAndStripsButKeepsWhatCarriesSomething)
{
    const Vector3f handWorld = m_Hand->GetTransform().GetPosition();
    OptimizeTransformHierarchy(*m_Unit, {"hips/leg"});
    EXPECT_FALSE(m_Animator->GetHasTransformHierarchy());
    // Kept: the bone with a renderer, the hand that holds the weapon with its subtree, the exposed leg.
    ASSERT_NE(nullptr, At("spine"));
    ASSERT_NE(nullptr, At("hand"));
    ASSERT_NE(nullptr, At("leg"));
    ASSERT_NE(nullptr, At("hand/weapon/blade"));
    EXPECT_NEAR(handWorld.x, At("hand")->GetPosition().x, 1e-5f);
    EXPECT_NEAR(handWorld.y, At("hand")->GetPosition().y, 1e-5f);
    // Gone: bones that carry nothing.
    for (const char* name : {"hips", "chest", "foot"})
        EXPECT_EQ(0, CountNamed(name)) << name;
    // The skinned mesh sits where its root bone was and no longer uses bones.
    EXPECT_NEAR(1.0f, m_Skin->GetGameObject().GetTransform().GetPosition().y, 1e-6f);
    EXPECT_EQ(nullptr, static_cast<Transform*>(m_Skin->GetRootBone()));

    // A second optimisation finds the flag clear and changes nothing.
    OptimizeTransformHierarchy(*m_Unit, {});
    EXPECT_NE(nullptr, At("leg"));
}

TEST_F(HierarchyOptimizerTest, DeoptimisingBringsEveryNodeBackAtItsPathWithItsDefaultPose)
{
    OptimizeTransformHierarchy(*m_Unit, {});
    DeoptimizeTransformHierarchy(*m_Unit);
    EXPECT_TRUE(m_Animator->GetHasTransformHierarchy());
    const struct
    {
        const char* path;
        float x, y, z;
    } nodes[] = {{"hips", 0, 1, 0},           {"hips/spine", 0, 0.2f, 0}, {"hips/spine/chest", 0, 0.3f, 0},
                 {"hips/spine/chest/hand", 0.4f, 0, 0.1f}, {"hips/leg", 0.1f, -0.1f, 0}, {"hips/leg/foot", 0, -0.8f, 0}};
    for (const auto& node : nodes)
    {
        SCOPED_TRACE(node.path);
        Transform* t = At(node.path);
        ASSERT_NE(nullptr, t);
        EXPECT_NEAR(node.x, t->GetLocalPosition().x, 1e-5f);
        EXPECT_NEAR(node.y, t->GetLocalPosition().y, 1e-5f);
        EXPECT_NEAR(node.z, t->GetLocalPosition().z, 1e-5f);
        EXPECT_EQ(1, CountNamed(t->GetName())) << "no duplicate";
    }
    // The weapon came back with its hand, the spine's renderer stayed on the spine.
    EXPECT_NE(nullptr, At("hips/spine/chest/hand/weapon/blade"));
    EXPECT_NE(nullptr, At("hips/spine")->GetGameObject().QueryComponentByType(ClassID_Renderer));
    DeoptimizeTransformHierarchy(*m_Unit); // the flag is set: nothing changes
    EXPECT_EQ(1, CountNamed("hips"));
}

// Bone hashes come back as the transforms at their nodes' paths: hash 0 is
// node 0, the avatar root itself; a hash the skeleton lacks gives no bone.
TEST_F(HierarchyOptimizerTest, DeoptimisingGivesTheSkinnedMeshItsBonesIncludingTheAvatarRoot)
{
    Mesh* mesh = Mesh::Create();
    mesh->SetBoneNameHashes(std::vector<uint32_t>{0u, Hash("hips"), Hash("hips/leg/foot"), Hash("nowhere")});
    mesh->SetRootBoneNameHash(Hash("hips"));
    m_Skin->SetMesh(mesh);
    OptimizeTransformHierarchy(*m_Unit, {});
    DeoptimizeTransformHierarchy(*m_Unit);
    const std::vector<PPtr<Transform> >& bones = m_Skin->GetBones();
    ASSERT_EQ(4u, bones.size());
    EXPECT_EQ(&m_Unit->GetTransform(), static_cast<Transform*>(bones[0])) << "the avatar root";
    EXPECT_EQ(At("hips"), static_cast<Transform*>(bones[1]));
    EXPECT_EQ(At("hips/leg/foot"), static_cast<Transform*>(bones[2]));
    EXPECT_EQ(nullptr, static_cast<Transform*>(bones[3]));
    EXPECT_EQ(At("hips"), static_cast<Transform*>(m_Skin->GetRootBone()));
    m_Skin->SetMesh(nullptr);
    DeleteObject(mesh);
}

TEST_F(HierarchyOptimizerTest, TheAvatarRootIsTheBestMatchingTransform)
{
    // Built on "unit", the avatar's paths start below it: the unit itself scores every node.
    EXPECT_EQ(&m_Unit->GetTransform(), m_Animator->GetAvatarRoot());
    const trovel::AvatarConstant& constant = *m_Avatar->GetAsset();
    const trovel::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    EXPECT_EQ(int(skeleton.m_Count) - 1, CountSkeletonMatches(m_Unit->GetTransform(), skeleton, 0, CRC32Init()));

    // Children in reverse order still match: the child search wraps around.
    At("hips/leg")->SetSiblingIndex(0);
    At("body")->SetSiblingIndex(0);
    EXPECT_EQ(int(skeleton.m_Count) - 1, CountSkeletonMatches(m_Unit->GetTransform(), skeleton, 0, CRC32Init()));

    // Flattened, the names of the direct children decide.
    OptimizeTransformHierarchy(*m_Unit, {"hips/leg", "hips/spine/chest"});
    EXPECT_EQ(&m_Unit->GetTransform(), m_Animator->GetAvatarRoot());
    EXPECT_GE(CountChildNameMatches(m_Unit->GetTransform(), skeleton, constant.m_SkeletonNameIDArray.Get(),
                                    constant.m_SkeletonNameIDCount), 4);
}

TEST(AvatarRootSearch, PathHashesAppendNamesWithSlashes)
{
    const uint32_t one = PathHashAppend(CRC32Init(), "hips");
    EXPECT_EQ(Hash("hips"), CRC32Finish(one));
    EXPECT_EQ(Hash("hips/spine"), CRC32Finish(PathHashAppend(one, "spine")));
    EXPECT_EQ(Hash("hips"), CRC32Finish(one)) << "the state passed in is unchanged";
}

TEST(AvatarRootSearch, ASkeletonOfOnlyItsRootMatchesNothing)
{
    AnimationTest::EnsureAnimationClassesReady();
    Orvix::GameObject* go = SceneTest::MakeGameObject("solo");
    SceneTest::MakeGameObject("child", &go->GetTransform());
    trovel::Skeleton* skeleton = AnimationTest::MakeSkeleton({-1});
    skeleton->m_ID[0] = 0;
    EXPECT_EQ(nullptr, FindAvatarRoot(*skeleton, nullptr, 0, go->GetTransform(), true));
    trovel::SkeletonDestroy(skeleton, AnimationTest::HeapAllocator());
    SceneTest::DeleteHierarchyNow(go);
}
}
