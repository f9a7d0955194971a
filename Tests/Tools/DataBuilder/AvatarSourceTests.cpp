// Avatars made from "avatar" sources: a described hierarchy built as a human
// or generic avatar, stored, and read back through the load check; bad
// sources fail the build naming the file and the object.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace avatar_source_tests
{
using namespace data_builder_test_support;

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

// A 15-bone human below "unit" / "Armature".
const char kHierarchy[] = R"({"name": "unit", "children": [{"name": "Armature", "children": [
  {"name": "Hips", "position": [0, 1, 0], "children": [
    {"name": "Spine", "position": [0, 0.2, 0], "children": [
      {"name": "Head", "position": [0, 0.5, 0]},
      {"name": "LeftUpperArm", "position": [-0.2, 0.4, 0], "children": [{"name": "LeftLowerArm", "position": [-0.3, 0, 0],
        "children": [{"name": "LeftHand", "position": [-0.25, 0, 0]}]}]},
      {"name": "RightUpperArm", "position": [0.2, 0.4, 0], "children": [{"name": "RightLowerArm", "position": [0.3, 0, 0],
        "children": [{"name": "RightHand", "position": [0.25, 0, 0]}]}]}]},
    {"name": "LeftUpperLeg", "position": [-0.1, -0.05, 0], "children": [{"name": "LeftLowerLeg", "position": [0, -0.45, 0],
      "children": [{"name": "LeftFoot", "position": [0, -0.45, 0]}]}]},
    {"name": "RightUpperLeg", "position": [0.1, -0.05, 0], "children": [{"name": "RightLowerLeg", "position": [0, -0.45, 0],
      "children": [{"name": "RightFoot", "position": [0, -0.45, 0]}]}]}]}]}]})";

std::string HumanList(const char* skip)
{
    std::string list;
    for (int bone = 0; bone < trovel::kLastBodyBone; ++bone)
    {
        const std::string name = trovel::GetBodyBoneName(bone);
        if (!trovel::IsRequiredBodyBone(bone) || name == skip)
            continue;
        list += (list.empty() ? "" : ", ") + std::string(R"({"bone": ")") + name + R"(", "human": ")" + name + R"("})";
    }
    return "[" + list + "]";
}

std::string AvatarAsset(const std::string& avatar)
{
    return R"({"objects": [{"class": "Avatar", "name": "Unit", "avatar": )" + avatar + "}]}";
}

// Read through `view`, which owns it.
const Avatar* BuiltAvatar(DataView& view)
{
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        if (entry.second == ClassID_Avatar)
            return ObjectCast<Avatar>(view.Read("resources.assets", entry.first));
    return nullptr;
}

TEST(AvatarSources, AHumanHierarchyBuildsAHumanAvatar)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", kScene},
                   {"Resources/Unit.asset.json",
                    AvatarAsset(std::string(R"({"root": )") + kHierarchy + R"(, "human": )" + HumanList("") + "}")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    const Avatar* avatar = BuiltAvatar(view);
    ASSERT_NE(nullptr, avatar);
    ASSERT_TRUE(avatar->IsHuman()) << "read back through the load check";
    EXPECT_STREQ("Unit", avatar->GetName());
    const trovel::AvatarConstant& constant = *avatar->GetAsset();
    EXPECT_EQ(17u, constant.m_AvatarSkeleton->m_Count);
    const trovel::Human& human = *constant.m_Human;
    const std::string head = "Armature/Hips/Spine/Head";
    EXPECT_EQ(ComputeCRC32(head.data(), head.size()), human.m_Skeleton->m_ID[human.m_HumanBoneIndex[trovel::kHead]]);
    EXPECT_STREQ(head.c_str(), avatar->GetTOS().at(ComputeCRC32(head.data(), head.size())).c_str());
    EXPECT_NEAR(0.05f, avatar->GetAxisLength(trovel::kLeftFoot), 1e-5f) << "built from the described reference pose";
}

TEST(AvatarSources, AHierarchyWithoutHumanBuildsAGenericAvatarWithRootMotion)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", kScene},
                   {"Resources/Unit.asset.json", AvatarAsset(std::string(R"({"root": )") + kHierarchy + R"(, "rootMotion": "Hips"})")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    const Avatar* avatar = BuiltAvatar(view);
    ASSERT_NE(nullptr, avatar);
    EXPECT_TRUE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_EQ(2, avatar->GetAsset()->m_RootMotionBoneIndex);
}

TEST(AvatarSources, BadAvatarsFailTheBuildNamingTheFile)
{
    const struct
    {
        const char* label;
        std::string avatar;
        const char* problem;
    } cases[] = {
        {"missing head", std::string(R"({"root": )") + kHierarchy + R"(, "human": )" + HumanList("Head") + "}",
         "AvatarBuilder 'unit': Required human bone 'Head' not found"},
        {"no root", R"({"human": []})", "\"avatar\" expects a \"root\" node"},
        {"unknown key", R"({"root": {"name": "a"}, "skin": 1})", "unknown key \"skin\""},
        {"bad position", R"({"root": {"name": "a", "position": [1, 2]}})", "expects a list of 3 numbers"},
        {"nameless child", R"({"root": {"name": "a", "children": [{"position": [0, 0, 0]}]}})",
         "an avatar node expects a \"name\""},
        {"missing root motion", R"({"root": {"name": "a"}, "rootMotion": "tail"})",
         "AvatarBuilder 'a': Cannot find root motion transform 'tail'"},
        {"both kinds", R"({"root": {"name": "a"}, "rootMotion": "a", "human": []})", "not with \"human\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings},
                       {"Scenes/Main.scene.json", kScene},
                       {"Resources/Unit.asset.json", AvatarAsset(c.avatar)}});
        EngineString error;
        EXPECT_FALSE(project.Build(error));
        const std::string line = error.c_str();
        EXPECT_EQ(0u, line.find("Resources/Unit.asset.json: object 0 ")) << line;
        EXPECT_NE(std::string::npos, line.find(c.problem)) << line;
    }
}
}
