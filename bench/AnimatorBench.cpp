// Animators stepping a five-state controller on rigs of 20 bones, each state
// a clip of 20 position curves (Hermite keys, streamed as the data builder
// writes them), beside a plain loop that samples the same curves into the
// same transforms. Target: the Animators within twice the plain loop.
#include <benchmark/benchmark.h>
#include <cstring>
#include <limits>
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
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Kernel/Clip.h"
#include "Runtime/Animation/Kernel/MuscleClip.h"
#include "Runtime/Animation/Kernel/ValueArray.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
const int kBones = 20;
const int kStates = 5;
const float kFrame = 1.0f / 60.0f;

// Bone b's position at the middle of state s's clip.
Vector3f PeakOf(int b, int s) { return Vector3f(float(b), float(s), 1.0f); }

struct Scene
{
    AnimatorController* controller = nullptr;
    std::vector<AnimationClip*> clips;
    std::vector<Animator*> animators;
    std::vector<std::vector<Transform*>> bones; // per rig
};

uint32_t Word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// State s's clip as the data builder writes it: per bone three curves (x, y,
// z) streamed as cubic segments in the time since their frame: rising from
// 0 at 0 to the peak at 0.5, falling back to 0 at 1, flat at every key.
void MakeMuscleClip(AnimationClip& clip, int s)
{
    const uint32_t curves = 3 * kBones;
    std::vector<uint32_t> stream;
    const float frames[] = {0.0f, 0.5f, std::numeric_limits<float>::infinity()};
    for (int f = 0; f < 3; ++f)
    {
        stream.push_back(Word(frames[f]));
        stream.push_back(curves);
        for (uint32_t c = 0; c < curves; ++c)
        {
            const float p = PeakOf(int(c / 3), s)[int(c % 3)];
            const float a = f == 0 ? -16.0f * p : f == 1 ? 16.0f * p : 0.0f;
            const float b = f == 0 ? 12.0f * p : f == 1 ? -12.0f * p : 0.0f;
            const float d = f == 1 ? p : 0.0f;
            for (uint32_t w : {c, Word(a), Word(b), Word(0.0f), Word(d)})
                stream.push_back(w);
        }
    }
    trovel::memory::ChainedAllocator& alloc = clip.GetBlobAllocator();
    trovel::ClipMuscleConstant* blob = trovel::CreateClipMuscleConstant(alloc);
    trovel::Clip* data = trovel::CreateEmptyClip(alloc);
    blob->m_Clip.Set(data);
    blob->m_LoopTime = true;
    data->m_StreamedClip.curveCount = curves;
    uint32_t* words = static_cast<uint32_t*>(alloc.Allocate(stream.size() * 4, 4));
    std::memcpy(words, stream.data(), stream.size() * 4);
    data->m_StreamedClip.data.Set(words);
    data->m_StreamedClip.dataSize = static_cast<uint32_t>(stream.size());
    data->m_Binding.Set(alloc.Construct<trovel::ValueArrayConstant>());
    clip.SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    for (int b = 0; b < kBones; ++b)
    {
        const std::string path = "b" + std::to_string(b);
        GenericBinding binding;
        binding.path = ComputeCRC32(path.data(), path.size());
        binding.attribute = kBindTransformPosition;
        binding.classID = ClassID_Transform;
        clip.GetBindingConstant().genericBindings.push_back(binding);
    }
}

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
        MakeMuscleClip(*clip, s);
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

// The same curves: from zero at 0 to the peak at 0.5 and back at 1, flat
// at every key; the cubic Hermite segment around t.
Vector3f SampleHermite(const Vector3f& peak, float t)
{
    const bool rising = t < 0.5f;
    const float u = (rising ? t : t - 0.5f) / 0.5f, u2 = u * u, u3 = u2 * u;
    const float h01 = -2 * u3 + 3 * u2;
    return peak * (rising ? h01 : 1.0f - h01);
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
        for (size_t r = 0; r < count; ++r)
            for (int b = 0; b < kBones; ++b)
                scene.bones[r][b]->SetLocalPosition(SampleHermite(PeakOf(b, 0), t));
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
