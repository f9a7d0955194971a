// Animators stepping a five-state controller on rigs of 20 bones, each state
// a clip of 20 position curves (Hermite keys, streamed as the data builder
// writes them), beside a plain loop that samples the same curves (each its
// own cubic segments, read per curve) into the same transforms. Target: the Animators
// within twice the plain loop; the heap allocations of the Animators' steady
// frames are counted beside the times. The same frames run once more with
// the job scheduler's workers, as the player starts them (one per processor
// the process may use, but for the main thread's), where a list of many
// Animators is split into ranges across them.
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
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "bench/AllocationReport.h"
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

// Curve c of state s (bone c / 3, axis c % 3) as cubic segments in the time
// since their start: rising from 0 at 0 to the peak at 0.5, falling back to
// 0 at 1, flat at every key; the last segment holds 0 for ever.
const int kSegments = 3;
const float kSegmentStarts[kSegments] = {0.0f, 0.5f, std::numeric_limits<float>::infinity()};
struct CubicSegment
{
    float start, c0, c1, c2, c3; // ((c0 d + c1) d + c2) d + c3, d = t - start
};
CubicSegment SegmentOf(int c, int s, int f)
{
    const float p = PeakOf(c / 3, s)[c % 3];
    const float a = f == 0 ? -16.0f * p : f == 1 ? 16.0f * p : 0.0f;
    const float b = f == 0 ? 12.0f * p : f == 1 ? -12.0f * p : 0.0f;
    return CubicSegment{kSegmentStarts[f], a, b, 0.0f, f == 1 ? p : 0.0f};
}

// State s's clip as the data builder writes it: per bone three curves (x, y,
// z) streamed as their cubic segments, frame by frame.
void MakeMuscleClip(AnimationClip& clip, int s)
{
    const uint32_t curves = 3 * kBones;
    std::vector<uint32_t> stream;
    for (int f = 0; f < kSegments; ++f)
    {
        stream.push_back(Word(kSegmentStarts[f]));
        stream.push_back(curves);
        for (uint32_t c = 0; c < curves; ++c)
        {
            const CubicSegment g = SegmentOf(int(c), s, f);
            for (uint32_t w : {c, Word(g.c0), Word(g.c1), Word(g.c2), Word(g.c3)})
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

// The plain loop's copy of the curves the first state plays: per curve its
// segments, as the clip holds them.
struct PlainCurve
{
    CubicSegment segments[kSegments];
};

const std::vector<PlainCurve>& PlainCurves()
{
    static std::vector<PlainCurve> curves;
    if (curves.empty())
        for (int c = 0; c < 3 * kBones; ++c)
            curves.push_back(PlainCurve{{SegmentOf(c, 0, 0), SegmentOf(c, 0, 1), SegmentOf(c, 0, 2)}});
    return curves;
}

// The curve at t: its last segment starting at or before t.
float SampleCurve(const PlainCurve& curve, float t)
{
    int k = 0;
    while (k + 1 < kSegments && curve.segments[k + 1].start <= t)
        ++k;
    const CubicSegment& g = curve.segments[k];
    const float d = t - g.start;
    return ((g.c0 * d + g.c1) * d + g.c2) * d + g.c3;
}

FrameAllocationReport s_Allocations("the Animators' frame");
FrameAllocationReport s_WorkerAllocations("the Animators' frame on the job workers");

void RunAnimatorFrames(benchmark::State& state, FrameAllocationReport& allocations)
{
    Scene& scene = Shared();
    const size_t count = static_cast<size_t>(state.range(0));
    MakeRigs(scene, count);
    // Rigs made for this count take their first evaluations before counting.
    for (int warm = 0; warm < 2; ++warm)
        AnimatorManager::UpdateAnimators(scene.animators.data(), count, kFrame, true, true, 0.0f);
    allocations.Begin();
    for (auto _ : state)
        AnimatorManager::UpdateAnimators(scene.animators.data(), count, kFrame, true, true, 0.0f);
    allocations.End(state, static_cast<long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_EngineAnimators(benchmark::State& state) { RunAnimatorFrames(state, s_Allocations); }

void BM_EngineAnimatorsOnWorkers(benchmark::State& state)
{
    Shared();
    const bool created = CreateJobScheduler();
    RunAnimatorFrames(state, s_WorkerAllocations);
    if (created)
        DestroyJobScheduler();
}

void BM_PlainHermiteSampling(benchmark::State& state)
{
    Scene& scene = Shared();
    const size_t count = static_cast<size_t>(state.range(0));
    MakeRigs(scene, count);
    const std::vector<PlainCurve>& curves = PlainCurves();
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kFrame;
        const float t = time - static_cast<float>(static_cast<int>(time));
        for (size_t r = 0; r < count; ++r)
            for (int b = 0; b < kBones; ++b)
            {
                const PlainCurve* xyz = &curves[3 * b];
                scene.bones[r][b]->SetLocalPosition(
                    Vector3f(SampleCurve(xyz[0], t), SampleCurve(xyz[1], t), SampleCurve(xyz[2], t)));
            }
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
BENCHMARK(BM_EngineAnimatorsOnWorkers)->Apply(RigCounts)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_EngineAnimators", "BM_PlainHermiteSampling", 2.0},
                                 {"BM_EngineAnimatorsOnWorkers", "BM_PlainHermiteSampling"}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    s_Allocations.Print();
    s_WorkerAllocations.Print();
    benchmark::Shutdown();
    return 0;
}
