// Animators stepping a five-state controller on rigs of 20 bones, each state
// a clip of 20 position curves (Hermite keys), beside a plain loop that
// samples the same curves into the same transforms. Target: the Animators
// within twice the plain loop.
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectCreation.h"
#include "Runtime/Scene/Transform.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
const int kBones = 20;
const int kStates = 5;
const float kFrame = 1.0f / 60.0f;

struct Scene
{
    AnimatorController* controller = nullptr;
    std::vector<AnimationClip*> clips;
    std::vector<Animator*> animators;
    std::vector<std::vector<Transform*>> bones; // per rig
};

Scene& Shared()
{
    static Scene scene;
    static bool made = false;
    if (made)
        return scene;
    made = true;
    StartEngineForScenes();
    ControllerDescription d;
    ControllerDescription::Layer layer;
    layer.name = "Base Layer";
    AnimationClipVector clipList(kMemAnimation);
    for (int s = 0; s < kStates; ++s)
    {
        AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
        Object::AssignNewInstanceID(clip);
        for (int b = 0; b < kBones; ++b)
        {
            Vector3Curve curve;
            curve.path = "b" + std::to_string(b);
            curve.curve.AddKey(Vector3Keyframe(0.0f, Vector3f(0, 0, 0)));
            curve.curve.AddKey(Vector3Keyframe(0.5f, Vector3f(float(b), float(s), 1)));
            curve.curve.AddKey(Vector3Keyframe(1.0f, Vector3f(0, 0, 0)));
            clip->GetPositionCurves().push_back(curve);
        }
        clip->NotifyClipChanged(false);
        scene.clips.push_back(clip);
        clipList.push_back(PPtr<AnimationClip>(clip));
        ControllerDescription::State state;
        state.name = "S" + std::to_string(s);
        state.motion = s;
        layer.states.push_back(state);
    }
    d.layers.push_back(layer);
    scene.controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    Object::AssignNewInstanceID(scene.controller);
    std::map<uint32_t, EngineString> paths;
    std::string error;
    trovel::ControllerConstant* blob = BuildControllerConstant(d, scene.controller->GetBlobAllocator(), paths, error);
    if (blob == nullptr || !scene.controller->SetControllerConstant(blob, 0))
        abort();
    scene.controller->SetAnimationClips(clipList);
    return scene;
}

void MakeRigs(Scene& scene, size_t count)
{
    while (scene.animators.size() < count)
    {
        Orvix::GameObject* root = CreateGameObjectWithComponents("unit", true, 0, "Transform", "Animator", nullptr);
        std::vector<Transform*> bones;
        for (int b = 0; b < kBones; ++b)
        {
            Orvix::GameObject* bone =
                CreateGameObjectWithComponents(("b" + std::to_string(b)).c_str(), true, 0, "Transform", nullptr);
            bone->GetTransform().SetParent(&root->GetTransform(), kLocalPositionStays);
            bones.push_back(&bone->GetTransform());
        }
        Animator* animator = static_cast<Animator*>(root->QueryComponentExactClassID(ClassID_Animator));
        animator->SetRuntimeAnimatorController(scene.controller);
        scene.animators.push_back(animator);
        scene.bones.push_back(bones);
    }
}

// The cubic Hermite segment of the keys around t (keys sorted, t inside).
Vector3f SampleHermite(const AnimationCurveTpl<Vector3f>& curve, float t)
{
    int i = 0;
    while (i + 2 < curve.GetKeyCount() && curve.GetKey(i + 1).time <= t)
        ++i;
    const KeyframeTpl<Vector3f>& a = curve.GetKey(i);
    const KeyframeTpl<Vector3f>& b = curve.GetKey(i + 1);
    const float dt = b.time - a.time;
    const float u = (t - a.time) / dt, u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return a.value * h00 + a.outSlope * (h10 * dt) + b.value * h01 + b.inSlope * (h11 * dt);
}

void BM_EngineAnimators(benchmark::State& state)
{
    Scene& scene = Shared();
    const size_t count = static_cast<size_t>(state.range(0));
    MakeRigs(scene, count);
    for (auto _ : state)
        AnimatorManager::UpdateAnimators(scene.animators.data(), count, kFrame, true, true, 0.0f);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_PlainHermiteSampling(benchmark::State& state)
{
    Scene& scene = Shared();
    const size_t count = static_cast<size_t>(state.range(0));
    MakeRigs(scene, count);
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kFrame;
        const float t = time - static_cast<float>(static_cast<int>(time));
        AnimationClip& clip = *scene.clips[0];
        for (size_t r = 0; r < count; ++r)
            for (int b = 0; b < kBones; ++b)
                scene.bones[r][b]->SetLocalPosition(SampleHermite(clip.GetPositionCurves()[b].curve, t));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void RigCounts(benchmark::internal::Benchmark* b)
{
    for (int n : {1, 20, 124, 125, 1000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}
}

BENCHMARK(BM_EngineAnimators)->Apply(RigCounts);
BENCHMARK(BM_PlainHermiteSampling)->Apply(RigCounts);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_EngineAnimators", "BM_PlainHermiteSampling", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
