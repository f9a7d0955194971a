// Legacy animation sampling: an Animation component blending 1, 4 and 33
// playing states (33 takes the general path past the 32-state masks) into the
// local positions and rotations of a 24-bone chain, beside a plain loop that
// evaluates the same curves with the same normalised weights and writes the
// same transforms.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectCreation.h"
#include "Runtime/Scene/Transform.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
const int kBones = 24;
const int kKeys = 8;

struct Rig
{
    Orvix::GameObject* root = nullptr;
    std::vector<Transform*> bones;
    std::vector<AnimationClip*> clips;
    Animation* animation = nullptr;
};

AnimationClip* MakeClip(int index, const std::vector<std::string>& paths)
{
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
    Object::AssignNewInstanceID(clip);
    clip->SetName(("clip" + std::to_string(100 + index)).c_str());
    clip->SetLegacy(true);
    for (size_t b = 0; b < paths.size(); ++b)
    {
        Vector3Curve position;
        QuaternionCurve rotation;
        position.path = rotation.path = paths[b].c_str();
        for (int k = 0; k < kKeys; ++k)
        {
            const float t = k * 0.25f, phase = float(index + b) * 0.1f + t;
            position.curve.AddKey(Vector3Keyframe(t, Vector3f(std::sin(phase), 0.1f * k, std::cos(phase))));
            rotation.curve.AddKey(
                QuaternionKeyframe(t, Normalize(Quaternionf(0.1f * std::sin(phase), 0.0f, 0.0f, 1.0f))));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
    }
    clip->NotifyClipChanged(true);
    return clip;
}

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
        bone->GetTransform().SetParent(parent);
        parent = &bone->GetTransform();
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
    for (int s = 0; s < states; ++s)
    {
        AnimationState* state = rig->animation->GetStateAtIndex(s);
        state->SetEnabled(true);
        state->SetWeight(1.0f);
        state->SetWrapMode(kWrapLoop);
        state->SetTime(0.3 + 0.05 * s);
    }
    rig->animation->Sample();
    return rig;
}

void DestroyRig(Rig* rig)
{
    DestroyObjectWithChecks(rig->root);
    for (AnimationClip* clip : rig->clips)
        DestroyObjectWithChecks(clip);
    delete rig;
}

void BM_LegacyAnimationSample(benchmark::State& bench)
{
    Rig* rig = MakeRig(int(bench.range(0)));
    for (auto _ : bench)
        rig->animation->Sample();
    DestroyRig(rig);
}

// The same blend written by hand: every state at equal weight in one layer.
void BM_PlainCurveBlend(benchmark::State& bench)
{
    Rig* rig = MakeRig(int(bench.range(0)));
    std::vector<AnimationState*> states;
    for (int s = 0; s < rig->animation->GetStateCount(); ++s)
        states.push_back(rig->animation->GetStateAtIndex(s));
    const float weight = 1.0f / float(states.size());
    for (auto _ : bench)
    {
        for (int b = 0; b < kBones; ++b)
        {
            Vector3f position = Vector3f::zero;
            Quaternionf rotation(0, 0, 0, 0);
            for (AnimationState* state : states)
            {
                AnimationClip* clip = state->GetClip();
                const float t = state->GetWrappedTime();
                position = position + clip->GetPositionCurves()[b].curve.EvaluateClamp(t) * weight;
                Quaternionf q = clip->GetRotationCurves()[b].curve.EvaluateClamp(t);
                if (Dot(q, rotation) < 0.0f)
                    q = q * -1.0f;
                rotation = rotation + q * weight;
            }
            rig->bones[b]->SetLocalPositionDeferred(position);
            rig->bones[b]->SetLocalRotationDeferred(Normalize(rotation));
        }
        rig->bones[0]->NotifyTransformChanged(kPositionChanged | kRotationChanged);
    }
    DestroyRig(rig);
}

BENCHMARK(BM_LegacyAnimationSample)->Arg(1)->Arg(4)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCurveBlend)->Arg(1)->Arg(4)->Arg(33)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    StartEngineForScenes();
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_LegacyAnimationSample", "BM_PlainCurveBlend", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
