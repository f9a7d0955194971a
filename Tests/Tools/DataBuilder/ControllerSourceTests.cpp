// AnimatorControllers made from "controller" sources: the blob with its path
// table and the clip list of the states' motions; bad sources fail the build
// naming the file and the object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace controller_source_tests
{
using namespace data_builder_test_support;

// Names the one level, which is why kScene is written beside it in every project here, and the
// resource folder. The controller is written to Resources/Unit.asset.json, and the tests look for
// the built object in "resources.assets".
const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";
// The clips have no curves, since the tests using them look only at identity. The id is what a
// motion's "ref" names, and the name is what GetName gives back, so "idle" and "Idle" differ on
// purpose in case.
const char kClips[] = R"({"objects": [{"class": "AnimationClip", "id": "idle", "name": "Idle"},
                                      {"class": "AnimationClip", "id": "move", "name": "Move"}]})";

// Splices text without parsing it, so bad controller JSON reaches the builder unchanged. `extra`
// lands after the controller's value but inside the same object, so it has to start with a comma,
// as in `, "fields": {...}`.
std::string ControllerAsset(const std::string& controller, const std::string& extra = "")
{
    return R"({"objects": [{"class": "AnimatorController", "name": "Unit", "controller": )" + controller + extra + "}]}";
}

// The order matters to the test below. States are found by index (Idle 0, Move 1, Attack 2), and
// "speed" and "hits" are the first Float and the first Int although they come third and fourth in
// the list.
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

    // Declared after the project, so it is destroyed first: the objects it loaded go before the
    // project's folder is removed.
    DataView view(project.Data());
    AnimatorController* controller =
        ObjectCast<AnimatorController>(view.ReadFirst("resources.assets", ClassID_AnimatorController));
    ASSERT_NE(nullptr, controller);
    const trovel::ControllerConstant* c = controller->GetControllerConstant();
    ASSERT_NE(nullptr, c);
    // The blob's size worked out from its contents must equal the size the controller stores. The
    // cast is needed because the controller hands out a const pointer.
    EXPECT_EQ(GetControllerConstantSize(const_cast<trovel::ControllerConstant*>(c)), controller->GetControllerSize());
    ASSERT_EQ(1u, c->m_LayerCount);
    const trovel::StateMachineConstant* machine = c->m_StateMachineArray[0].Get();
    ASSERT_EQ(3u, machine->m_StateConstantCount);
    const trovel::StateConstant* move = machine->m_StateConstantArray[1].Get();
    // A state carries two hashes, one of its bare name and one of the name with its layer in
    // front. The lookup by index below takes the second, "Base.Move".
    EXPECT_EQ(ControllerNameHash("Move"), move->m_NameID);
    EXPECT_EQ(ControllerNameHash("Base.Move"), move->m_PathID);
    EXPECT_EQ(2.0f, move->m_Speed);
    EXPECT_EQ(1, trovel::FindStateIndex(machine, ControllerNameHash("Base.Move")));
    // Goes the other way, from hash to text, which works only if the path table was built along
    // with the blob.
    EXPECT_STREQ("Base.Move", controller->StringFromID(move->m_PathID).c_str());
    // The transition from "Any" is kept on the state machine itself and not on one of its states.
    EXPECT_EQ(1u, machine->m_AnyStateTransitionConstantCount);
    // Attack is state 2 and has one transition, the one back to Idle, given an exit time and an
    // offset but no conditions.
    const trovel::TransitionConstant* back = machine->m_StateConstantArray[2]->m_TransitionConstantArray[0].Get();
    EXPECT_TRUE(back->m_HasExitTime);
    EXPECT_EQ(0.9f, back->m_ExitTime);
    EXPECT_EQ(0.1f, back->m_TransitionOffset);
    // One value for each of the four parameters. Defaults lie in an array per type, so "speed" is
    // Float 0 and "hits" is Int 0, whatever their places in the list.
    EXPECT_EQ(4u, c->m_Values->m_Count);
    EXPECT_EQ(1.5f, c->m_DefaultValues->m_FloatValues[0]);
    EXPECT_EQ(2, c->m_DefaultValues->m_IntValues[0]);

    // Two distinct motions, in order of first use; Attack reuses Idle's.
    const AnimationClipVector& clips = controller->GetAnimationClips();
    // Checked with ASSERT because clips[0] is read next.
    ASSERT_EQ(2u, clips.size());
    AnimationClip* idle = clips[0].Dereference();
    ASSERT_NE(nullptr, idle);
    EXPECT_STREQ("Idle", idle->GetName());
    // Attack's leaves start at entry 0 of the clip list, where Idle's clip is, so no third entry
    // was added for it.
    EXPECT_EQ(0u, machine->m_StateConstantArray[2]->m_LeafInfoArray[0].m_IndexOffset);
}

// Clips holding "bone" at x 0, 10 and 20.
const char kPlaces[] = R"({"objects": [
  {"class": "AnimationClip", "id": "at0", "name": "At0",
   "clip": {"curves": [{"path": "bone", "property": "m_LocalPosition.x", "keys": [[0, 0, 0, 0], [1, 0, 0, 0]]}]}},
  {"class": "AnimationClip", "id": "at10", "name": "At10",
   "clip": {"curves": [{"path": "bone", "property": "m_LocalPosition.x", "keys": [[0, 10, 0, 0], [1, 10, 0, 0]]}]}},
  {"class": "AnimationClip", "id": "at20", "name": "At20",
   "clip": {"curves": [{"path": "bone", "property": "m_LocalPosition.x", "keys": [[0, 20, 0, 0], [1, 20, 0, 0]]}]}}]})";

// Gives a reference to one of the clips in kPlaces, so `id` has to be "at0", "at10" or "at20" for
// the build to find it.
std::string Place(const char* id)
{
    return std::string(R"({"asset": "Places.asset.json", "ref": ")") + id + "\"}";
}

// A controller of Float parameters "x" and "y" whose one state "Move" plays `motion`.
std::string TreeController(const std::string& motion)
{
    // "x" comes before "y" and both are Floats, so they are Float values 0 and 1, and
    // EvaluateFirstTree writes them by those indices. The closing text ends the state, the state
    // list, the layer, the layer list and the controller, in that order.
    return ControllerAsset(R"({"parameters": [{"name": "x", "type": "Float"}, {"name": "y", "type": "Float"}],
        "layers": [{"name": "Base", "states": [{"name": "Move", "motion": )" + motion + "}]}]}");
}

// A project whose controller is `controller`, built and read back.
struct BuiltController
{
    // Member order is part of the design: members are destroyed in reverse, so the view and what
    // it loaded go before the project deletes its folder.
    SourceProject project;
    // Held by pointer because the view can be made only after the build has written the data. It
    // stays empty when the build fails.
    std::unique_ptr<DataView> view;
    // Loaded through the view and destroyed with it, so it must not be used after this struct is
    // gone. Null when the build failed or the file holds no such object, which the callers check.
    AnimatorController* controller = nullptr;

    explicit BuiltController(const std::string& asset)
    {
        project.Write({{"ProjectSettings.json", kSettings},
                       {"Scenes/Main.scene.json", kScene},
                       {"Places.asset.json", kPlaces},
                       {"Resources/Unit.asset.json", asset}});
        EngineString error;
        if (!project.Build(error))
        {
            // ASSERT macros return from the function and cannot be used in a constructor, so the
            // failure is recorded here and the null controller tells the caller to stop.
            ADD_FAILURE() << error.c_str();
            return;
        }
        view.reset(new DataView(project.Data()));
        controller = ObjectCast<AnimatorController>(view->ReadFirst("resources.assets", ClassID_AnimatorController));
    }
    // Gives a state of the first state machine, or null when there is no controller, no blob, no
    // machine or no such index, so a caller needs just one null check.
    const trovel::StateConstant* State(uint32_t index) const
    {
        const trovel::ControllerConstant* c = controller != nullptr ? controller->GetControllerConstant() : nullptr;
        // The machine count is tested before element 0 is read, and the index last, as it needs
        // that machine's state count.
        if (c == nullptr || c->m_StateMachineCount == 0 || index >= c->m_StateMachineArray[0]->m_StateConstantCount)
            return nullptr;
        return c->m_StateMachineArray[0]->m_StateConstantArray[index].Get();
    }
};

// Evaluates the first state's tree with the parameters x and y, as the
// state machine does; gives each leaf's weight and time scale, in node order.
struct LeafWeights
{
    // Both lists run parallel to the state's leaf IDs: entry k belongs to leaf k of the tree, not
    // to clip k of the controller's clip list.
    std::vector<float> weights;
    std::vector<float> timeScales;
};

// Runs the blend tree alone, without an Animator: it builds the input, output and workspace by
// hand, evaluates once, then sorts the output records back into leaf order. On a bad state it
// records a failure and returns empty lists, so a caller that indexes the result should check its
// size first.
LeafWeights EvaluateFirstTree(const BuiltController& built, float x, float y)
{
    LeafWeights result;
    const trovel::StateConstant* state = built.State(0);
    if (state == nullptr || state->m_BlendTreeConstantCount != 1)
    {
        ADD_FAILURE() << "no state with one blend tree";
        return result;
    }
    // The controller cannot be null here, because State(0) gave a state.
    const trovel::ControllerConstant* c = built.controller->GetControllerConstant();
    const trovel::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[0].Get();
    const trovel::LeafInfoConstant& leaves = state->m_LeafInfoArray[0];
    trovel::memory::TrovelAllocator allocator(kMemAnimation);
    // The value array is laid out from the controller's own parameter table, so the same table is
    // set as the input's constant below. The two have to agree for the tree to find its
    // parameters.
    trovel::ValueArray* values = trovel::CreateValueArray(c->m_Values.Get(), allocator);
    // Float slots 0 and 1 are "x" and "y" only for controllers that declare these two Floats first
    // and in this order.
    values->m_FloatValues[0] = x;
    values->m_FloatValues[1] = y;
    trovel::BlendTreeInput* input = trovel::CreateBlendTreeInput(allocator);
    input->m_Constant.Set(c->m_Values.Get());
    input->m_Values.Set(values);
    // The output is sized by the most leaves the tree can give, the workspace by its node count.
    // Both come from this tree and would not fit a larger one.
    trovel::BlendTreeOutput* output = trovel::CreateBlendTreeOutput(trovel::GetBlendTreeMaxLeafCount(tree), allocator);
    trovel::BlendTreeWorkspace* workspace = trovel::CreateBlendTreeWorkspace(tree->m_NodeCount, allocator);
    trovel::EvaluateBlendTree(tree, input, output, workspace, nullptr, 0, leaves.m_IndexOffset);
    // Every leaf starts at 0, so a leaf with no output record reads as weight 0 instead of being
    // missing.
    result.weights.assign(leaves.m_IDCount, 0.0f);
    result.timeScales.assign(leaves.m_IDCount, 0.0f);
    // The records end at the first one with no clip, or at the array's capacity when it is full.
    for (uint32_t r = 0; r < output->m_MaxBlendedClip && output->m_OutputBlendArray[r].m_ID != trovel::kBlendTreeNoClip; ++r)
    {
        const trovel::BlendTreeNodeOutput& record = output->m_OutputBlendArray[r];
        // Records are matched to leaves by ID, not by position. The star trees below play At10 as
        // both child 1 and child 3 and expect different weights for them, so this works only while
        // two leaves of one clip have different IDs.
        for (uint32_t k = 0; k < leaves.m_IDCount; ++k)
            if (leaves.m_IDArray[k] == record.m_ID)
            {
                result.weights[k] = record.m_BlendValue;
                result.timeScales[k] = record.m_TimeScale;
            }
    }
    // Each object goes back to the allocator that made it, in reverse order of creation; the input
    // refers to the value array, so the array goes last.
    trovel::DestroyBlendTreeWorkspace(workspace, allocator);
    trovel::DestroyBlendTreeOutput(output, allocator);
    trovel::DestroyBlendTreeInput(input, allocator);
    trovel::DestroyValueArray(values, allocator);
    return result;
}

TEST(ControllerSources, OneDimensionalTreeBlendsTheBoneByTheParameter)
{
    BuiltController built(TreeController(R"({"blend": "1D", "parameter": "x", "children": [
        {"motion": )" + Place("at0") + R"(, "threshold": 0}, {"motion": )" + Place("at10") + R"(, "threshold": 1}]})"));
    ASSERT_NE(nullptr, built.controller);
    ASSERT_EQ(2u, built.controller->GetAnimationClips().size());

    // The component names are a variable argument list that ends at the null pointer.
    Orvix::GameObject* unit = CreateGameObjectWithComponents("unit", true, 0, "Transform", "Animator", nullptr);
    Orvix::GameObject* bone = CreateGameObjectWithComponents("bone", true, 0, "Transform", nullptr);
    // The clips' curves name the path "bone", so the child's name and its parent together let the
    // animator on "unit" find what to move.
    bone->GetTransform().SetParent(&unit->GetTransform());
    Animator* animator = static_cast<Animator*>(unit->QueryComponentExactClassID(ClassID_Animator));
    ASSERT_NE(nullptr, animator);
    animator->SetRuntimeAnimatorController(built.controller);
    ASSERT_TRUE(animator->IsBound());
    // The clips hold x at 0 and 10 with thresholds 0 and 1, so the bone belongs at ten times the
    // parameter: 0.25 gives 0.75 * 0 + 0.25 * 10 = 2.5. The last point steps back down, so a
    // result that could only rise would fail.
    const struct { float parameter, x; } points[] = {{0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {0.25f, 2.5f}};
    for (const auto& point : points)
    {
        SetParameterFloat(animator->GetParameterView(), StringToHash("x"), point.parameter);
        // Both keys of each clip have the same value, so the time that passes does not change the
        // expected position.
        animator->Update(0.1f);
        EXPECT_NEAR(point.x, bone->GetTransform().GetLocalPosition().x, 1e-4f) << "at " << point.parameter;
    }
    // The view destroys only persistent objects, so the test removes its own, the bone going with
    // its parent. This happens while the controller the animator uses is still alive.
    DestroyObjectWithChecks(unit);
}

TEST(ControllerSources, TwoDimensionalTreesWeighTheirChildrenByPosition)
{
    // Children in order: centre, +x, +y, -x, -y. The expected weights below follow this order.
    const std::string star = R"([{"motion": )" + Place("at0") + R"(, "position": [0, 0]},
        {"motion": )" + Place("at10") + R"(, "position": [1, 0]}, {"motion": )" + Place("at20") + R"(, "position": [0, 1]},
        {"motion": )" + Place("at10") + R"(, "position": [-1, 0]}, {"motion": )" + Place("at20") + R"(, "position": [0, -1]}])";
    const std::string corner = R"([{"motion": )" + Place("at0") + R"(, "position": [0, 0]},
        {"motion": )" + Place("at10") + R"(, "position": [1, 0]}, {"motion": )" + Place("at20") + R"(, "position": [0, 1]}])";
    const struct
    {
        const char* blend;
        const std::string* children;
        float x, y;
        // One weight per child. The last case can be worked by hand with gradient bands: at (0.25,
        // 0.25) the centre scores 0.75 and the two others 0.25 each, and dividing by their sum
        // 1.25 gives 0.6, 0.2 and 0.2.
        std::vector<float> weights;
    } cases[] = {
        {"SimpleDirectional2D", &star, 0.5f, 0.5f, {0, 0.5f, 0.5f, 0, 0}},
        {"SimpleDirectional2D", &star, 0, 0, {1, 0, 0, 0, 0}},
        {"SimpleDirectional2D", &star, 0, -0.5f, {0.5f, 0, 0, 0, 0.5f}},
        {"FreeformDirectional2D", &star, 1, 0, {0, 1, 0, 0, 0}},
        {"FreeformDirectional2D", &star, 0.5f, 0, {0.5f, 0.5f, 0, 0, 0}},
        {"FreeformDirectional2D", &star, 0, 0, {1, 0, 0, 0, 0}},
        {"FreeformCartesian2D", &corner, 1, 0, {0, 1, 0}},
        {"FreeformCartesian2D", &corner, 0.5f, 0, {0.5f, 0.5f, 0}},
        {"FreeformCartesian2D", &corner, 0.25f, 0.25f, {0.6f, 0.2f, 0.2f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.blend) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        // Built inside the loop so that each project and its view are gone before the next one is
        // read.
        BuiltController built(TreeController(std::string(R"({"blend": ")") + c.blend +
                                             R"(", "parameter": "x", "parameterY": "y", "children": )" + *c.children + "}"));
        ASSERT_NE(nullptr, built.controller);
        const LeafWeights leaves = EvaluateFirstTree(built, c.x, c.y);
        // Stops here when evaluation failed and gave empty lists, as the loop below indexes them
        // by child.
        ASSERT_EQ(c.weights.size(), leaves.weights.size());
        for (size_t k = 0; k < c.weights.size(); ++k)
            EXPECT_NEAR(c.weights[k], leaves.weights[k], 1e-5f) << "child " << k;
    }
}

// `depth` 1D trees, each the one child of the one above it, over `clip`.
std::string NestedTree(int depth, const std::string& clip)
{
    // Wraps from the inside out, so depth 0 gives the clip itself and depth 2 a tree in a tree.
    // The result has depth + 1 nodes, the clip being the last.
    std::string motion = clip;
    for (int level = 0; level < depth; ++level)
        motion = R"({"blend": "1D", "parameter": "x", "children": [{"motion": )" + motion + R"(, "threshold": 0}]})";
    return motion;
}

// A 1D tree over a clip and a 2D tree; the leaves' clips are one run of the
// clip list, in node order, that a state playing the same clips reuses.
// Trees nest 64 deep. (One project is read at a time: a second one's files
// have the same names.)
TEST(ControllerSources, NestedTreesKeepTheirLeavesInNodeOrder)
{
    {
        const std::string inner = R"({"blend": "FreeformCartesian2D", "parameter": "x", "parameterY": "y", "children": [
            {"motion": )" + Place("at10") + R"(, "position": [0, 0], "timeScale": 2},
            {"motion": )" + Place("at20") + R"(, "position": [0, 1]}]})";
        const std::string tree = R"({"blend": "1D", "parameter": "x", "children": [
            {"motion": )" + Place("at0") + R"(, "threshold": 0}, {"motion": )" + inner + R"(, "threshold": 1}]})";
        // "Again" repeats the tree of "Move", and "Still" plays a clip from the middle of it, to
        // try both ways of reusing a run.
        BuiltController built(ControllerAsset(R"({"parameters": [{"name": "x", "type": "Float"}, {"name": "y", "type": "Float"}],
            "layers": [{"name": "Base", "states": [{"name": "Move", "motion": )" + tree + R"(},
              {"name": "Again", "motion": )" + tree + R"(}, {"name": "Still", "motion": )" + Place("at10") + "}]}]}"));
        ASSERT_NE(nullptr, built.controller);
        const AnimationClipVector& clips = built.controller->GetAnimationClips();
        // The three states have seven motion leaves (3 + 3 + 1) but need only three list entries.
        ASSERT_EQ(3u, clips.size());
        const char* names[] = {"At0", "At10", "At20"};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_STREQ(names[i], clips[i].Dereference()->GetName());
        EXPECT_EQ(0u, built.State(1)->m_LeafInfoArray[0].m_IndexOffset);
        // At10 is entry 1 of the first tree's run, so a run may be reused from its middle and not
        // only from its start.
        EXPECT_EQ(1u, built.State(2)->m_LeafInfoArray[0].m_IndexOffset);

        // The parameter "x" drives both trees. At x 0.5 the outer tree splits evenly between At0
        // and the inner tree; at (0.5, 1) the inner tree gives everything to At20, so the leaves
        // get 0.5, 0.5 * 0 and 0.5 * 1.
        LeafWeights half = EvaluateFirstTree(built, 0.5f, 1.0f);
        EXPECT_NEAR(0.5f, half.weights[0], 1e-6f);
        EXPECT_NEAR(0.0f, half.weights[1], 1e-6f);
        EXPECT_NEAR(0.5f, half.weights[2], 1e-6f);
        // At x 1 the outer tree plays only the inner one, and at (1, 0) that gives everything to
        // At10. Its time scale of 2 must then come through the outer tree unchanged.
        LeafWeights inside = EvaluateFirstTree(built, 1.0f, 0.0f);
        EXPECT_NEAR(1.0f, inside.weights[1], 1e-6f);
        EXPECT_EQ(2.0f, inside.timeScales[1]);
    }
    BuiltController deepest(TreeController(NestedTree(64, Place("at10"))));
    ASSERT_NE(nullptr, deepest.State(0));
    // 64 trees and one clip. This is the deepest nesting that builds; the table of bad controllers
    // below tries 65.
    EXPECT_EQ(65u, deepest.State(0)->m_BlendTreeConstantArray[0]->m_NodeCount);
    // An only child takes the full weight at each level, so the product is exactly 1 and needs no
    // tolerance.
    EXPECT_EQ(1.0f, EvaluateFirstTree(deepest, 0.0f, 0.0f).weights[0]);
}

TEST(ControllerSources, BadControllersFailTheBuildNamingTheFile)
{
    const struct
    {
        const char* label;
        // A string and not a literal, because the helpers put the source together at run time.
        std::string asset;
        // Only a part of the message, which has to appear somewhere in the error. The start of the
        // line is checked separately.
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
        {"blend by an unknown parameter", TreeController(R"({"blend": "1D", "parameter": "speed", "children": [
             {"motion": {"ref": "c"}, "threshold": 0}]})"),
         "\"parameter\" of the blend tree of state \"Move\" of layer \"Base\" names the unknown parameter \"speed\""},
        {"blend by a parameter that is no Float", ControllerAsset(R"({"parameters": [{"name": "x", "type": "Float"},
             {"name": "y", "type": "Int"}], "layers": [{"name": "Base", "states": [{"name": "Move", "motion":
             {"blend": "FreeformCartesian2D", "parameter": "x", "parameterY": "y", "children": [
             {"motion": {"ref": "c"}, "position": [0, 0]}]}}]}]})"),
         "\"parameterY\" of the blend tree of state \"Move\" of layer \"Base\" names \"y\", which is not a Float parameter"},
        {"a tree without children", TreeController(R"({"blend": "1D", "parameter": "x", "children": []})"),
         "\"children\" of the blend tree of state \"Move\" of layer \"Base\" is empty"},
        {"thresholds out of order", TreeController(R"({"blend": "1D", "parameter": "x", "children": [
             {"motion": {"ref": "c"}, "threshold": 1}, {"motion": {"ref": "c"}, "threshold": 0.5}]})"),
         "\"threshold\" of child 1 of the blend tree of state \"Move\" of layer \"Base\" is below the one before it"},
        {"a child without its clip", TreeController(R"({"blend": "1D", "parameter": "x", "children": [
             {"motion": {"ref": "c"}, "threshold": 0}, {"threshold": 1}]})"),
         "child 1 of the blend tree of state \"Move\" of layer \"Base\" needs a \"motion\""},
        {"a 1D child without a threshold", TreeController(R"({"blend": "1D", "parameter": "x", "children": [
             {"motion": {"ref": "c"}}]})"),
         "child 0 of the blend tree of state \"Move\" of layer \"Base\" needs a \"threshold\""},
        {"a 2D child given a threshold", TreeController(R"({"blend": "SimpleDirectional2D", "parameter": "x",
             "parameterY": "y", "children": [{"motion": {"ref": "c"}, "threshold": 0}]})"),
         "unknown key \"threshold\" in child 0 of the blend tree of state \"Move\" of layer \"Base\""},
        {"two 2D children in one place", TreeController(R"({"blend": "FreeformDirectional2D", "parameter": "x",
             "parameterY": "y", "children": [{"motion": {"ref": "c"}, "position": [1, 0]},
             {"motion": {"ref": "c"}, "position": [1, 0]}]})"),
         "\"position\" of child 1 of the blend tree of state \"Move\" of layer \"Base\" is that of child 0"},
        {"a 2D tree without its y", TreeController(R"({"blend": "FreeformCartesian2D", "parameter": "x", "children": [
             {"motion": {"ref": "c"}, "position": [0, 0]}]})"),
         "the blend tree of state \"Move\" of layer \"Base\" needs \"parameterY\""},
        {"an unknown kind of tree", TreeController(R"({"blend": "2D", "parameter": "x", "children": []})"),
         "\"blend\" of the blend tree of state \"Move\" of layer \"Base\" is 1D, SimpleDirectional2D"},
        {"a time scale of 0", TreeController(R"({"blend": "1D", "parameter": "x", "children": [
             {"motion": {"ref": "c"}, "threshold": 0, "timeScale": 0}]})"),
         "\"timeScale\" of child 0 of the blend tree of state \"Move\" of layer \"Base\" is not a finite number other than 0"},
        {"a fault in a nested tree", TreeController(R"({"blend": "1D", "parameter": "x", "children": [
             {"motion": {"blend": "1D", "parameter": "y", "children": [{"motion": {"ref": "c"}, "threshold": 2},
             {"motion": {"ref": "c"}, "threshold": 1}]}, "threshold": 0}]})"),
         "\"threshold\" of child 1 of the blend tree of child 0 of the blend tree of state \"Move\" of layer \"Base\" is below"},
        {"trees nested too deep", TreeController(NestedTree(65, R"({"ref": "c"})")),
         "blend trees nest at most 64 deep; the blend tree of child 0"},
        {"a tree's clip that is not there", TreeController(R"({"blend": "1D", "parameter": "x", "children": [
             {"motion": {"ref": "missing"}, "threshold": 0}]})"),
         "dangling reference: Resources/Unit.asset.json has no object \"missing\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        SourceProject project;
        // No clip file is written, and the trees' {"ref": "c"} names nothing in the controller's
        // own file. The cases that expect a tree's own fault therefore also need it reported ahead
        // of the dangling reference, which only the "missing" case expects.
        project.Write({{"ProjectSettings.json", kSettings},
                       {"Scenes/Main.scene.json", kScene},
                       {"Resources/Unit.asset.json", c.asset}});
        EngineString error;
        // EXPECT and not ASSERT, so one case that builds by mistake does not hide the results of
        // those after it.
        EXPECT_FALSE(project.Build(error));
        const std::string line = error.c_str();
        // A find result of 0 means the error starts with the file and the object's index. Text
        // found later in the line, or not at all, gives another value and fails.
        EXPECT_EQ(0u, line.find("Resources/Unit.asset.json: object 0 ")) << line;
        EXPECT_NE(std::string::npos, line.find(c.problem)) << line;
    }
}
}
