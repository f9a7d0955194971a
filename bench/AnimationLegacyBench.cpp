// Legacy animation sampling: an Animation component blending 1, 4 and 33
// playing states (33 takes the general path past the 32-state masks) into the
// local positions and rotations of a 24-bone chain, beside a plain loop that
// evaluates the same curves with the same normalised weights and writes the
// same transforms.
//
// Humanoid passes: one retarget of a muscle pose plus a hand goal and look-at
// solved on a 55-node human (every human bone below an armature), beside the
// generic path on the same skeleton (values into the local pose, then global).
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
// One position and one rotation curve are made per bone, so a clip holds 48 curves. Eight keys at
// steps of 0.25 s run from 0 to 1.75 s.
const int kBones = 24;
const int kKeys = 8;

// Plain pointers without a destructor: a rig has to go through DestroyRig. Entry b of the bones
// belongs to curve b of every clip, and the plain loop relies on that match.
struct Rig
{
    Orvix::GameObject* root = nullptr;
    std::vector<Transform*> bones;
    std::vector<AnimationClip*> clips;
    Animation* animation = nullptr;
};

// Builds a legacy clip whose curves differ by clip and by bone, so that the blended states do not
// all give the same pose.
AnimationClip* MakeClip(int index, const std::vector<std::string>& paths)
{
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
    Object::AssignNewInstanceID(clip);
    // Starting at 100 keeps every number at three digits, clip100 to clip132 for 33 states, so
    // sorting by name gives the same order as the index.
    clip->SetName(("clip" + std::to_string(100 + index)).c_str());
    clip->SetLegacy(true);
    for (size_t b = 0; b < paths.size(); ++b)
    {
        Vector3Curve position;
        QuaternionCurve rotation;
        // Both curves carry the same path and are pushed together, which keeps position and
        // rotation curves at equal indices.
        position.path = rotation.path = paths[b].c_str();
        for (int k = 0; k < kKeys; ++k)
        {
            // For clip 2, bone 3 and key 4, t is 1.0 and the phase is 5 * 0.1 + 1.0 = 1.5.
            const float t = k * 0.25f, phase = float(index + b) * 0.1f + t;
            position.curve.AddKey(Vector3Keyframe(t, Vector3f(std::sin(phase), 0.1f * k, std::cos(phase))));
            rotation.curve.AddKey(
                QuaternionKeyframe(t, Normalize(Quaternionf(0.1f * std::sin(phase), 0.0f, 0.0f, 1.0f))));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
    }
    // Comes after the last curve is added, so that whatever the clip derives from its curves sees
    // the full set.
    clip->NotifyClipChanged(true);
    return clip;
}

// Builds the bone chain, then the clips addressed by its paths, then sets up the states. The order
// matters: the clips need finished paths, and the states come from the clips.
Rig* MakeRig(int states)
{
    Rig* rig = new Rig();
    rig->root = CreateGameObjectWithComponents("root", true, 0, "Transform", nullptr);
    std::vector<std::string> paths;
    Transform* parent = &rig->root->GetTransform();
    std::string path;
    for (int b = 0; b < kBones; ++b)
    {
        const std::string name = "b" + std::to_string(b);
        Orvix::GameObject* bone = CreateGameObjectWithComponents(name.c_str(), true, 0, "Transform", nullptr);
        // Each bone hangs below the one before it, which makes a chain 24 deep and not a flat
        // list.
        bone->GetTransform().SetParent(parent);
        parent = &bone->GetTransform();
        // Paths start below the root and leave out its name: b0, then b0/b1, then b0/b1/b2.
        path += (b == 0 ? "" : "/") + name;
        paths.push_back(path);
        rig->bones.push_back(parent);
    }
    rig->animation = NewObjectWithLabel<Animation>(kMemBaseObject);
    Object::AssignNewInstanceID(rig->animation);
    rig->root->AddComponentInternal(rig->animation);
    for (int s = 0; s < states; ++s)
    {
        rig->clips.push_back(MakeClip(s, paths));
        rig->animation->GetClips().push_back(PPtr<AnimationClip>(rig->clips.back()));
    }
    // Expects one state for each clip added above, reached by index.
    for (int s = 0; s < states; ++s)
    {
        AnimationState* state = rig->animation->GetStateAtIndex(s);
        state->SetEnabled(true);
        state->SetWeight(1.0f);
        state->SetWrapMode(kWrapLoop);
        // The offsets spread the states over the curves. State 32 starts at 0.3 + 1.6 = 1.9 s,
        // past the last key at 1.75 s, so the loop mode set above comes into play.
        state->SetTime(0.3 + 0.05 * s);
    }
    // One sample during setup keeps any first-time work out of the measured loop.
    rig->animation->Sample();
    return rig;
}

// Takes down the object carrying the Animation component before the clips that component refers
// to. The clip list lives in the rig, so the rig itself is deleted last.
void DestroyRig(Rig* rig)
{
    DestroyObjectWithChecks(rig->root);
    for (AnimationClip* clip : rig->clips)
        DestroyObjectWithChecks(clip);
    delete rig;
}

// The argument is the number of states. Their times are not advanced between iterations, so each
// one samples the same moment.
void BM_LegacyAnimationSample(benchmark::State& bench)
{
    Rig* rig = MakeRig(int(bench.range(0)));
    for (auto _ : bench)
        rig->animation->Sample();
    DestroyRig(rig);
}

// The same blend written by hand: every state at equal weight in one layer.
// One frame is a call of its own, as the component's is, so that profiles
// count both per frame alike.
__attribute__((noinline)) void PlainBlendFrame(Rig& rig, const std::vector<AnimationState*>& states, float weight)
{
    for (int b = 0; b < kBones; ++b)
    {
        Vector3f position = Vector3f::zero;
        // Starts at all zeros, not at identity, because it is a sum. The first dot product is
        // therefore 0 and the first rotation is added unflipped.
        Quaternionf rotation(0, 0, 0, 0);
        for (AnimationState* state : states)
        {
            AnimationClip* clip = state->GetClip();
            // Uses the state's own wrapped time, so both sides read the curves at the same place.
            const float t = state->GetWrappedTime();
            position = position + clip->GetPositionCurves()[b].curve.EvaluateClamp(t) * weight;
            Quaternionf q = clip->GetRotationCurves()[b].curve.EvaluateClamp(t);
            // q and -q are the same rotation, but summing them with opposite signs would cancel.
            // Flipping towards the sum so far avoids that.
            if (Dot(q, rotation) < 0.0f)
                q = q * -1.0f;
            rotation = rotation + q * weight;
        }
        // The deferred setters are paired with the single notification after the loop, so the
        // change is not announced bone by bone.
        rig.bones[b]->SetLocalPositionDeferred(position);
        // A weighted sum of differing unit quaternions is shorter than 1, so it has to be
        // normalised before it is a rotation again.
        rig.bones[b]->SetLocalRotationDeferred(Normalize(rotation));
    }
    // Sent once for the top bone, which has all the others below it, and only after every bone has
    // its new values.
    rig.bones[0]->NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

// Builds the same rig as the component benchmark, but collects the state pointers before timing
// starts, so the loop measures only the curve evaluation and the writes.
void BM_PlainCurveBlend(benchmark::State& bench)
{
    Rig* rig = MakeRig(int(bench.range(0)));
    std::vector<AnimationState*> states;
    for (int s = 0; s < rig->animation->GetStateCount(); ++s)
        states.push_back(rig->animation->GetStateAtIndex(s));
    // Every state was given weight 1, so the normalised share is 1 / n: 0.25 for four states. The
    // shares add up to 1, which makes the position a plain average.
    const float weight = 1.0f / float(states.size());
    for (auto _ : bench)
        PlainBlendFrame(*rig, states, weight);
    DestroyRig(rig);
}

// Both benchmarks need the same arguments, so that each state count has a counterpart to be
// compared with.
BENCHMARK(BM_LegacyAnimationSample)->Arg(1)->Arg(4)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCurveBlend)->Arg(1)->Arg(4)->Arg(33)->Unit(benchmark::kMicrosecond);

// Every human bone as a transform named after it, below "unit" / "Armature",
// built into a human avatar with its evaluation records.
struct HumanRig
{
    // The four evaluation records are allocated from the heap member, so they must be given back
    // before the rig, and the heap with it, is deleted.
    Orvix::GameObject* unit = nullptr;
    Avatar* avatar = nullptr;
    trovel::memory::TrovelAllocator heap{kMemAnimation};
    trovel::AvatarInput* input = nullptr;
    trovel::AvatarMemory* memory = nullptr;
    trovel::AvatarOutput* output = nullptr;
    trovel::AvatarWorkspace* workspace = nullptr;
    trovel::ControllerConstant controller;
};

HumanRig* MakeHumanRig()
{
    using namespace trovel;
    // The parent is an index into the same table, with -1 for the armature. The offsets are local
    // to that parent.
    struct Place
    {
        int parent;
        float x, y;
    };
    // Body bones 0-23 by their parent bone; fingers follow their hand.
    const Place body[kLastBodyBone] = {
        {-1, 0, 1},      {0, -0.1f, -0.05f}, {0, 0.1f, -0.05f}, {1, 0, -0.45f},  {2, 0, -0.45f},  {3, 0, -0.45f},
        {4, 0, -0.45f},  {0, 0, 0.1f},       {7, 0, 0.15f},     {8, 0, 0.25f},   {9, 0, 0.1f},    {8, -0.05f, 0.2f},
        {8, 0.05f, 0.2f}, {11, -0.15f, 0},   {12, 0.15f, 0},    {13, -0.3f, 0},  {14, 0.3f, 0},   {15, -0.25f, 0},
        {16, 0.25f, 0},  {5, 0, -0.05f},     {6, 0, -0.05f},    {10, -0.03f, 0.1f}, {10, 0.03f, 0.1f}, {10, 0, 0.05f},
    };
    HumanRig* rig = new HumanRig();
    rig->unit = CreateGameObject("unit", "Transform", nullptr);
    Orvix::GameObject* armature = CreateGameObject("Armature", "Transform", nullptr);
    armature->GetTransform().SetParent(&rig->unit->GetTransform());
    // Indexed by human bone. Each parent in the table has a lower index than its child, so a
    // parent's object already exists when the child is attached.
    std::vector<Orvix::GameObject*> made(kHumanBoneCount, nullptr);
    HumanDescription description;
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // Negative for body bones. The hand, phalanx and finger values derived from it matter only
        // from the first finger bone on, as the choices below pick the table for body bones.
        const int handBone = bone - kLastBodyBone;
        const bool left = handBone < kHandBoneCount;
        const int phalanx = (handBone % kHandBoneCount) % kPhalanxCount;
        // The first phalanx of a finger hangs on its hand and the others on the bone just before,
        // so the phalanges of a finger must have consecutive numbers.
        const int parent = bone < kLastBodyBone ? body[bone].parent : (phalanx == 0 ? (left ? kLeftHand : kRightHand) : bone - 1);
        const float x = bone < kLastBodyBone ? body[bone].x : (left ? -0.03f : 0.03f);
        // The integer division gives the finger's number within the hand, which spreads the
        // fingers sideways: finger 0 at -0.04, finger 2 at 0. Later phalanges keep to their
        // finger's line.
        const float y = bone < kLastBodyBone ? body[bone].y : (phalanx == 0 ? 0.02f * ((handBone % kHandBoneCount) / kPhalanxCount) - 0.04f : 0.0f);
        const char* name = GetHumanBoneName(bone);
        made[bone] = CreateGameObject(name, "Transform", nullptr);
        made[bone]->GetTransform().SetParent(parent < 0 ? &armature->GetTransform() : &made[parent]->GetTransform());
        made[bone]->GetTransform().SetLocalPosition(Vector3f(x, y, 0.0f));
        HumanBoneDescription human;
        // The transforms are named after the human bones, so one name serves both sides of the
        // mapping.
        human.boneName = human.humanName = name;
        description.human.push_back(human);
        // Repeats the transform's local position, with identity rotation and unit scale, so that
        // the description and the object hierarchy agree.
        description.skeleton.push_back(SkeletonBoneDescription{name, float4(x, y, 0, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1)});
    }
    // Each is inserted at the front, so the list ends up as unit, Armature, then the bones, with
    // parents ahead of their children.
    for (const char* name : {"Armature", "unit"})
        description.skeleton.insert(description.skeleton.begin(),
                                    SkeletonBoneDescription{name, float4(), float4(0, 0, 0, 1), float4(1, 1, 1, 1)});
    rig->avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
    Object::AssignNewInstanceID(rig->avatar);
    // A non-empty result is an error text. The run stops there, since there would be no usable
    // avatar to measure.
    if (!BuildHumanAvatar(*rig->avatar, *rig->unit, description).empty())
        abort();
    // The records below are sized and laid out from the avatar's constant, so the avatar has to be
    // built first.
    const AvatarConstant* constant = rig->avatar->GetAsset();
    rig->input = CreateAvatarInput(rig->heap);
    rig->memory = CreateAvatarMemory(constant, rig->heap);
    rig->output = CreateAvatarOutput(constant, true, rig->heap);
    rig->workspace = CreateAvatarWorkspace(constant, rig->heap);
    rig->controller.m_LayerCount = 1;
    return rig;
}

// Frees the records in the reverse order of their creation, while the heap and the avatar whose
// constant they were made from still exist.
void DestroyHumanRig(HumanRig* rig)
{
    trovel::DestroyAvatarWorkspace(rig->workspace, rig->heap);
    trovel::DestroyAvatarOutput(rig->output, rig->heap);
    trovel::DestroyAvatarMemory(rig->memory, rig->heap);
    trovel::DestroyAvatarInput(rig->input, rig->heap);
    DestroyObjectWithChecks(rig->unit);
    DestroyObjectWithChecks(rig->avatar);
    delete rig;
}

void BM_HumanoidRetargetIK(benchmark::State& bench)
{
    using namespace trovel;
    HumanRig* rig = MakeHumanRig();
    const AvatarConstant* constant = rig->avatar->GetAsset();
    HumanPose pose;
    // A fixed sine pattern within plus or minus 0.3 gives the muscles varied values that are the
    // same on every run.
    for (int muscle = 0; muscle < kBodyMuscleCount; ++muscle)
        pose.m_DoFArray[muscle] = 0.3f * std::sin(float(muscle));
    pose.m_RootX.t = float4(0, 1, 0, 0);
    for (auto _ : bench)
    {
        // Put back on each iteration, so that every frame starts from the same pose and not from
        // the result of the last one.
        CopyHumanPose(rig->output->m_HumanPoseBaseOutput, &pose, false);
        RetargetPass(constant, rig->input, rig->output, rig->memory, rig->workspace, &rig->controller);
        // The goal and look-at are filled in after the retarget and before the solve: the retarget
        // works on this same output record, and the solve needs them in place.
        HumanGoal& hand = rig->output->m_HumanPoseOutput->m_GoalArray[kLeftHandGoal];
        hand.m_X.t = float4(-0.5f, 1.3f, 0.2f, 0);
        hand.m_WeightT = 1.0f;
        rig->output->m_HumanPoseOutput->m_LookAtPosition = float4(0, 1.7f, 2, 0);
        rig->output->m_HumanPoseOutput->m_LookAtWeight = float4(0.5f, 0.5f, 1, 1);
        IKPass(constant, rig->input, rig->output, rig->memory, rig->workspace, &rig->controller, false);
        HumanToAvatarSkeletonPose(constant, rig->input, rig->output, rig->memory, rig->workspace);
        // Marks a result as used, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(rig->output->m_SkeletonPoseOutput->m_X[5]);
    }
    DestroyHumanRig(rig);
}

// The generic path on the same skeleton: every node's position and rotation from values, then global.
void BM_GenericSkeletonPose(benchmark::State& bench)
{
    using namespace trovel;
    HumanRig* rig = MakeHumanRig();
    const AvatarConstant* constant = rig->avatar->GetAsset();
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    const uint32_t count = skeleton->m_Count;
    std::vector<float4> positions(count), rotations(count);
    // Three slots per node, all -1 at first. Only the first two are filled: node 2 puts 2 into
    // slots 6 and 7 and leaves slot 8 at -1, since the values hold positions and rotations alone.
    std::vector<int32_t> indices(3 * count, -1);
    for (uint32_t n = 0; n < count; ++n)
    {
        positions[n] = float4(0.01f * float(n), 0.1f, 0, 0);
        rotations[n] = QuatNormalize(float4(0.05f * std::sin(float(n)), 0, 0, 1));
        indices[3 * n] = indices[3 * n + 1] = int32_t(n);
    }
    ValueArray values{};
    values.m_PositionCount = values.m_QuaternionCount = count;
    // Points at the vectors' storage without copying, so they must neither grow nor go away while
    // the loop runs.
    values.m_PositionValues.Set(positions.data());
    values.m_QuaternionValues.Set(rotations.data());
    SkeletonPose* local = SkeletonPoseCreate(skeleton, rig->heap);
    SkeletonPose* global = SkeletonPoseCreate(skeleton, rig->heap);
    for (auto _ : bench)
    {
        SkeletonPoseFromValues(skeleton, constant->m_DefaultPose.Get(), &values, indices.data(), local, nullptr, 0);
        // Reads the local pose that the line above has just written, so the two calls cannot
        // change places.
        SkeletonPoseLocalToGlobal(skeleton, local, global);
        benchmark::DoNotOptimize(global->m_X[5]);
    }
    // Both poses came from the rig's heap and have to go back to it before the rig is destroyed.
    SkeletonPoseDestroy(global, rig->heap);
    SkeletonPoseDestroy(local, rig->heap);
    DestroyHumanRig(rig);
}

BENCHMARK(BM_HumanoidRetargetIK)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericSkeletonPose)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Comes before any benchmark runs, because each one creates game objects and clips.
    StartEngineForScenes();
    benchmark::Initialize(&argc, argv);
    // The names must equal the registered benchmark names, engine side first. Only the first pair
    // is given a figure, 1.5.
    BenchRatioReporter reporter({{"BM_LegacyAnimationSample", "BM_PlainCurveBlend", 1.5},
                                 {"BM_HumanoidRetargetIK", "BM_GenericSkeletonPose"}});
    PeerTable::RunRounds(reporter);
    // Needs the results gathered during the rounds, so it follows them.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
