// CPU skinning of 16k vertices: the vector kernels beside the scalar
// reference, for 1, 2 and 4 bones over positions, + normals, + tangents.
// Each result also shows nanoseconds per vertex; the ratios printed last are
// scalar time over vector time.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const int kVertexCount = 16384;
const int kBoneCount = 32;

// The info member holds raw pointers into the vectors beside it. Once MakeInput has run, the
// vectors must not be resized, and a copied SkinInput would still point at the original's data.
struct SkinInput
{
    std::vector<Matrix4x4f> palette;
    std::vector<BoneInfluence> skin;
    std::vector<unsigned char> influences;
    std::vector<float> source;
    std::vector<float> output;
    SkinMeshInfo info;
};

// The stride is in bytes: 12, 24 or 40. The seed is fixed, so the scalar and vector runs of one
// bone count and layout skin the same input.
void MakeInput(SkinInput& input, int bones, int stride)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    input.palette.resize(kBoneCount);
    for (Matrix4x4f& m : input.palette)
        m.SetTRS(Vector3f(value(random), value(random), value(random)),
                 AxisAngleToQuaternion(Vector3f(0, 1, 0), value(random)), Vector3f(1, 1, 1));
    input.skin.resize(kVertexCount);
    for (BoneInfluence& influence : input.skin)
    {
        // Four weights of 0.25 sum to 1, and the remainder keeps each bone index inside the
        // 32-entry palette.
        for (int k = 0; k < 4; ++k)
        {
            influence.weight[k] = 0.25f;
            influence.boneIndex[k] = static_cast<int>(random() % kBoneCount);
        }
    }
    input.influences.resize(static_cast<size_t>(kVertexCount) * sizeof(BoneInfluence));
    BuildSkinInfluences(input.skin.data(), kVertexCount, kVertexCount, bones, input.influences.data());
    // Dividing the stride by 4 turns bytes into floats: 40 bytes are 10 floats a vertex, or
    // 163,840 in all.
    input.source.resize(static_cast<size_t>(kVertexCount) * stride / 4);
    for (float& f : input.source)
        f = value(random);
    input.output.assign(input.source.size(), 0.0f);
    input.info = SkinMeshInfo();
    input.info.bonesPerVertex = bones;
    input.info.influences = input.influences.data();
    input.info.boneCount = kBoneCount;
    // The addresses are taken only after source and output have reached their final size, since a
    // later resize could move them.
    input.info.inVertices = input.source.data();
    input.info.outVertices = input.output.data();
    input.info.inStride = input.info.outStride = stride;
    input.info.normalOffset = 12;
    input.info.tangentOffset = 24;
    // The stride alone selects the attributes: 12 has positions only, 24 adds normals, and 40 adds
    // four-float tangents starting at byte 24.
    input.info.skinNormals = stride >= 24;
    input.info.skinTangents = stride >= 40;
    input.info.vertexCount = kVertexCount;
    input.info.cachedPose = input.palette.data();
}

// Items per second, and the loop's wall-clock nanoseconds per vertex.
void SetPerVertex(benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    state.SetItemsProcessed(state.iterations() * kVertexCount);
    const double nanoseconds = std::chrono::duration<double, std::nano>(elapsed).count();
    // The check avoids dividing by zero when no iteration ran. As an example, 100 iterations cover
    // 1,638,400 vertices, so 1,638,400 nanoseconds give 1.0.
    state.counters["ns_per_vertex"] =
        state.iterations() > 0 ? nanoseconds / (static_cast<double>(state.iterations()) * kVertexCount) : 0.0;
}

void SkinScalar(benchmark::State& state, int bones, int stride)
{
    SkinInput input;
    MakeInput(input, bones, stride);
    // The clock starts after MakeInput, so preparing the input stays out of the nanoseconds per
    // vertex.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        SkinVerticesScalar(input.info);
        // Makes the compiler treat the skinned output as read, so the writes of each pass cannot
        // be dropped.
        benchmark::ClobberMemory();
    }
    SetPerVertex(state, std::chrono::steady_clock::now() - start);
}

void SkinVector(benchmark::State& state, int bones, int stride, SkinningKernelSet set)
{
    SkinInput input;
    MakeInput(input, bones, stride);
    // One untimed call finds out whether the kernel set can run. On failure the benchmark is
    // marked as skipped and returns before the loop, so no time is reported for it.
    if (!SkinVerticesWithKernelSet(input.info, set))
    {
        state.SkipWithError("the processor lacks this kernel set");
        return;
    }
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        SkinVerticesWithKernelSet(input.info, set);
        benchmark::ClobberMemory();
    }
    SetPerVertex(state, std::chrono::steady_clock::now() - start);
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    benchmark::Initialize(&argc, argv);
    std::vector<BenchRatioReporter::Pair> pairs;
    const struct
    {
        const char* name;
        int stride;
    } layouts[] = {{"Pos", 12}, {"PosNormal", 24}, {"PosNormalTangent", 40}};
    // Three bone counts, three layouts and three variants register 27 benchmarks and 18 pairs.
    for (int bones : {1, 2, 4})
    {
        for (const auto& layout : layouts)
        {
            // The stem ties a benchmark to its pair below: 2 bones with PosNormal give
            // Skin2BonesPosNormal, followed by the variant's suffix.
            const std::string stem = "Skin" + std::to_string(bones) + (bones == 1 ? "Bone" : "Bones") + layout.name;
            const int stride = layout.stride;
            // The lambdas capture by value because they run later, from RunRounds, when the loop
            // variables bones and stride no longer exist.
            benchmark::RegisterBenchmark((stem + "_Scalar").c_str(),
                                         [=](benchmark::State& state) { SkinScalar(state, bones, stride); });
            benchmark::RegisterBenchmark((stem + "_SSE41").c_str(), [=](benchmark::State& state) {
                SkinVector(state, bones, stride, kSkinningKernelsSSE41);
            });
            benchmark::RegisterBenchmark((stem + "_AVX2").c_str(), [=](benchmark::State& state) {
                SkinVector(state, bones, stride, kSkinningKernelsAVX2);
            });
            // Ours is the vector kernel, its peer the scalar reference: the
            // four-bone tangent case must take at most half the time.
            const double goal = bones == 4 && stride == 40 ? 0.5 : 0.0;
            // The vector name goes first and the scalar name second, and both vector variants
            // share the same scalar peer and goal.
            pairs.emplace_back(stem + "_SSE41", stem + "_Scalar", goal);
            pairs.emplace_back(stem + "_AVX2", stem + "_Scalar", goal);
        }
    }
    // Created after the loops, when the list of pairs is complete.
    BenchRatioReporter reporter(pairs);
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
