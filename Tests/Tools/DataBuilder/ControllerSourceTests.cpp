// AnimatorControllers made from "controller" sources: the blob with its path
// table and the clip list of the states' motions; bad sources fail the build
// naming the file and the object.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace controller_source_tests
{
using namespace data_builder_test_support;

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";
const char kClips[] = R"({"objects": [{"class": "AnimationClip", "id": "idle", "name": "Idle"},
                                      {"class": "AnimationClip", "id": "move", "name": "Move"}]})";

std::string ControllerAsset(const std::string& controller, const std::string& extra = "")
{
    return R"({"objects": [{"class": "AnimatorController", "name": "Unit", "controller": )" + controller + extra + "}]}";
}

const char kUnit[] = R"({
  "parameters": [{"name": "move", "type": "Bool"}, {"name": "attack", "type": "Trigger"},
                 {"name": "speed", "type": "Float", "default": 1.5}, {"name": "hits", "type": "Int", "default": 2}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "motion": {"asset": "Clips.asset.json", "ref": "idle"}},
               {"name": "Move", "motion": {"asset": "Clips.asset.json", "ref": "move"}, "speed": 2},
               {"name": "Attack", "motion": {"asset": "Clips.asset.json", "ref": "idle"}}],
    "transitions": [
      {"from": "Idle", "to": "Move", "duration": 0.25, "conditions": [{"parameter": "move", "mode": "If"}]},
      {"from": "Move", "to": "Idle", "conditions": [{"parameter": "move", "mode": "IfNot"}]},
      {"from": "Any", "to": "Attack", "conditions": [{"parameter": "attack", "mode": "If"}]},
      {"from": "Attack", "to": "Idle", "exitTime": 0.9, "offset": 0.1}]}]})";

TEST(ControllerSources, ControllerIsBuiltWithItsPathsAndClips)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings},
                   {"Scenes/Main.scene.json", kScene},
                   {"Clips.asset.json", kClips},
                   {"Resources/Unit.asset.json", ControllerAsset(kUnit)}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    AnimatorController* controller = nullptr;
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        if (entry.second == ClassID_AnimatorController)
            controller = ObjectCast<AnimatorController>(view.Read("resources.assets", entry.first));
    ASSERT_NE(nullptr, controller);
    const trovel::ControllerConstant* c = controller->GetControllerConstant();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(GetControllerConstantSize(const_cast<trovel::ControllerConstant*>(c)), controller->GetControllerSize());
    ASSERT_EQ(1u, c->m_LayerCount);
    const trovel::StateMachineConstant* machine = c->m_StateMachineArray[0].Get();
    ASSERT_EQ(3u, machine->m_StateConstantCount);
    const trovel::StateConstant* move = machine->m_StateConstantArray[1].Get();
    EXPECT_EQ(ControllerNameHash("Move"), move->m_NameID);
    EXPECT_EQ(ControllerNameHash("Base.Move"), move->m_PathID);
    EXPECT_EQ(2.0f, move->m_Speed);
    EXPECT_EQ(1, trovel::FindStateIndex(machine, ControllerNameHash("Base.Move")));
    EXPECT_STREQ("Base.Move", controller->StringFromID(move->m_PathID).c_str());
    EXPECT_EQ(1u, machine->m_AnyStateTransitionConstantCount);
    const trovel::TransitionConstant* back = machine->m_StateConstantArray[2]->m_TransitionConstantArray[0].Get();
    EXPECT_TRUE(back->m_HasExitTime);
    EXPECT_EQ(0.9f, back->m_ExitTime);
    EXPECT_EQ(0.1f, back->m_TransitionOffset);
    EXPECT_EQ(4u, c->m_Values->m_Count);
    EXPECT_EQ(1.5f, c->m_DefaultValues->m_FloatValues[0]);
    EXPECT_EQ(2, c->m_DefaultValues->m_IntValues[0]);

    // Two distinct motions, in order of first use; Attack reuses Idle's.
    const AnimationClipVector& clips = controller->GetAnimationClips();
    ASSERT_EQ(2u, clips.size());
    AnimationClip* idle = clips[0].Dereference();
    ASSERT_NE(nullptr, idle);
    EXPECT_STREQ("Idle", idle->GetName());
    EXPECT_EQ(0u, machine->m_StateConstantArray[2]->m_LeafInfoArray[0].m_IndexOffset);
}

TEST(ControllerSources, BadControllersFailTheBuildNamingTheFile)
{
    const struct
    {
        const char* label;
        std::string asset;
        const char* problem;
    } cases[] = {
        {"unknown state", ControllerAsset(R"({"layers": [{"name": "L", "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})"), "layer \"L\" has no state \"B\""},
        {"unknown parameter", ControllerAsset(R"({"layers": [{"name": "L", "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "p", "mode": "If"}]}]}]})"),
         "unknown parameter \"p\""},
        {"unknown mode", ControllerAsset(R"({"parameters": [{"name": "p", "type": "Bool"}], "layers": [{"name": "L",
             "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "conditions": [{"parameter": "p", "mode": "Maybe"}]}]}]})"), "not \"Maybe\""},
        {"unknown type", ControllerAsset(R"({"parameters": [{"name": "p", "type": "Vector"}]})"), "not \"Vector\""},
        {"never taken", ControllerAsset(R"({"layers": [{"name": "L", "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A"}]}]})"), "could never be taken"},
        {"unknown key", ControllerAsset(R"({"layer": []})"), "unknown key \"layer\""},
        {"clip list given too", ControllerAsset("{}", R"(, "fields": {"m_AnimationClips": []})"),
         "\"m_AnimationClips\" comes from \"controller\""},
        {"not a controller", R"({"objects": [{"class": "Material", "controller": {}}]})",
         "\"controller\" is only for an AnimatorController"},
        {"motion not a clip", ControllerAsset(R"({"layers": [{"name": "L", "states": [{"name": "A",
             "motion": {"asset": "Scenes/Main.scene.json"}}]}]})"), "m_AnimationClips"},
        {"behaviours not a list", ControllerAsset(R"({"layers": [{"name": "L", "states": [{"name": "A",
             "behaviours": {"ref": "x"}}]}]})"), "\"behaviours\" of state 0 of layer 0 expects a list"},
        {"a behaviour that is no reference", ControllerAsset(R"({"layers": [{"name": "L", "states": [{"name": "A",
             "behaviours": ["x"]}]}]})"), "expects references to script objects, got a string"},
        {"behaviours given as a field", ControllerAsset("{}", R"(, "fields": {"m_StateMachineBehaviours": []})"),
         "\"m_StateMachineBehaviours\" comes from \"controller\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings},
                       {"Scenes/Main.scene.json", kScene},
                       {"Resources/Unit.asset.json", c.asset}});
        EngineString error;
        EXPECT_FALSE(project.Build(error));
        const std::string line = error.c_str();
        EXPECT_EQ(0u, line.find("Resources/Unit.asset.json: object 0 ")) << line;
        EXPECT_NE(std::string::npos, line.find(c.problem)) << line;
    }
}
}
