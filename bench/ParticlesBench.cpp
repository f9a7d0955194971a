// Particle systems beside plain loops doing the same work:
//   - one simulation step of 1,000 and 10,000 particles (gravity, ageing,
//     integration) beside a structure-of-arrays loop with the same
//     integration (target: at most 1.5x);
//   - the billboards of 5,333 particles (one full chunk) beside a loop that
//     writes the same four vertices per particle (target: at most 1.3x);
//   - a 2 s simulation rebuilt from emission records beside the same
//     simulation stepped (target: at most 0.5x);
//   - the frame's update of 100 and 1,000 playing systems of 100 particles
//     beside the step loop over as many plain systems, with the growth of
//     the cost per system from 100 to 1,000 (target: at most 1.3).
// The table at the end prints the ratios (best of the repetitions).
//
//   taskset -c 2-5 orvix_bench_particles --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "bench/EngineSetup.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const float kStep = 0.02f;

ParticleSystemParticle BenchParticle(int i)
{
    ParticleSystemParticle p;
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.position = Vector3f(float(i % 17), float(i % 13), -10.0f - float(i % 7));
    p.velocity = Vector3f(0.1f * float(i % 5), 1.0f, 0.2f);
    p.size = 0.5f + 0.01f * float(i % 11);
    p.rotation = 0.01f * float(i % 31);
    p.color = ColorRGBA32(255, 200, 100, 255);
    p.lifetime = p.startLifetime = 1.0e6f; // none dies while timed
    return p;
}

std::vector<Orvix::GameObject*> s_Made; // every system's object

ParticleSystem* MakeSystem(int count)
{
    Orvix::GameObject* go = CreateGameObjectWithComponents("Bench", true, 0, "Transform", "ParticleSystem", nullptr);
    s_Made.push_back(go);
    ParticleSystem* system = static_cast<ParticleSystem*>(go->QueryComponentExactClassID(ClassID_ParticleSystem));
    system->Stop();
    system->Clear(true);
    system->GetMainState().randomSeed = 99;
    system->GetInitialModule().gravityModifier = 1.0f;
    std::vector<ParticleSystemParticle> particles;
    for (int i = 0; i < count; ++i)
        particles.push_back(BenchParticle(i));
    system->SetParticles(particles.data(), count);
    return system;
}

void EngineStep(benchmark::State& state)
{
    ParticleSystem* system = MakeSystem(int(state.range(0)));
    for (auto _ : state)
    {
        system->UpdateStep(system->GetParticles(), 0, kStep);
        benchmark::DoNotOptimize(system->GetParticles().position.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the same per-step work on plain arrays.
void PeerStep(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<float> px(n), py(n), pz(n), vx(n), vy(n), vz(n), life(n, 1.0e6f);
    for (size_t i = 0; i < n; ++i)
    {
        const ParticleSystemParticle p = BenchParticle(int(i));
        px[i] = p.position.x, py[i] = p.position.y, pz[i] = p.position.z;
        vx[i] = p.velocity.x, vy[i] = p.velocity.y, vz[i] = p.velocity.z;
    }
    const float g = -9.81f * kStep;
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
            vy[i] += g;
        for (size_t i = 0; i < n; ++i)
        {
            life[i] -= kStep;
            px[i] += vx[i] * kStep;
            py[i] += vy[i] * kStep;
            pz[i] += vz[i] * kStep;
        }
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

const int kChunk = kMaxParticlesPerChunk;

void EngineBillboards(benchmark::State& state)
{
    ParticleSystem* system = MakeSystem(kChunk);
    ParticleStorage& storage = system->GetParticles();
    ParticleRenderValues values;
    system->ComputeRenderValues(storage, values, 0, storage.array_size());
    ParticleDrawParameters p;
    p.SetupAxesAndNormals(Matrix4x4f(), 1.0f);
    std::vector<ParticleVertex> out(size_t(kChunk) * 4);
    for (auto _ : state)
    {
        WriteParticleQuads(p, storage, values, 0, storage.array_size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}

// The peer: four corners of a rotated square per particle, colour and
// texture coordinates, no sheet and no size limit.
void PeerBillboards(benchmark::State& state)
{
    std::vector<ParticleSystemParticle> particles;
    for (int i = 0; i < kChunk; ++i)
        particles.push_back(BenchParticle(i));
    std::vector<ParticleVertex> out(size_t(kChunk) * 4);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        ParticleVertex* v = out.data();
        for (const ParticleSystemParticle& p : particles)
        {
            const float h = p.size * 0.5f, sn = std::sin(p.rotation), cs = std::cos(p.rotation);
            const float dx[4] = {sn - cs, sn + cs, cs - sn, -sn - cs};
            const float dy[4] = {sn + cs, cs - sn, -sn - cs, sn - cs};
            for (int k = 0; k < 4; ++k, ++v)
            {
                v->position = Vector3f(p.position.x + h * dx[k], p.position.y + h * dy[k], p.position.z);
                v->normal = Vector3f(0.0f, 0.0f, 1.0f);
                v->color = p.color;
                v->uv[0] = v->tangent[0] = uv[k][0];
                v->uv[1] = v->tangent[1] = uv[k][1];
                v->tangent[2] = v->tangent[3] = 0.0f;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}

ParticleSystem* MakeEmitter(bool stepped)
{
    ParticleSystem* system = MakeSystem(0);
    system->GetInitialModule().gravityModifier = 0.0f;
    system->GetEmissionModule().rate.SetScalar(500.0f);
    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    // Stretched drawing makes a system unpredictable: it is stepped.
    if (stepped)
        system->GetRenderer()->m_RenderMode = kParticleRenderStretched;
    return system;
}

void EngineSimulateAnalytic(benchmark::State& state)
{
    ParticleSystem* system = MakeEmitter(false);
    for (auto _ : state)
        system->Simulate(2.0f, true);
    state.SetItemsProcessed(state.iterations() * system->GetParticleCount());
}

void EngineSimulateStepped(benchmark::State& state)
{
    ParticleSystem* system = MakeEmitter(true);
    for (auto _ : state)
        system->Simulate(2.0f, true);
    state.SetItemsProcessed(state.iterations() * system->GetParticleCount());
}

const int kSystemParticles = 100;

// The frame's pass over the playing systems (ParticleSystem::BeginUpdateAll
// and EndUpdateAll) with `count` systems of 100 long-lived particles that
// emit nothing; the systems of the other benchmarks are off meanwhile.
void EngineSystems(benchmark::State& state)
{
    std::vector<Orvix::GameObject*> others = s_Made;
    for (Orvix::GameObject* go : others)
        go->SetActive(false);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < state.range(0); ++i)
    {
        ParticleSystem* system = MakeSystem(kSystemParticles);
        system->GetEmissionModule().rate.SetScalar(0.0f);
        system->Play(true);
        systems.push_back(system);
    }
    // The player's frame ends with the heap's maintenance, which moves the
    // systems' dense memory onto huge pages over the first frames.
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        GetHeapManager().FrameMaintenance(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (ParticleSystem* system : systems)
        DestroyGameObjectHierarchy(system->GetGameObject());
    s_Made = others;
    for (Orvix::GameObject* go : others)
        go->SetActive(true);
}

// The peer: the plain step loop over as many systems, each its own arrays.
void PeerSystems(benchmark::State& state)
{
    struct Plain
    {
        std::vector<float> px, py, pz, vx, vy, vz, life;
    };
    std::vector<Plain> systems(static_cast<size_t>(state.range(0)));
    for (Plain& p : systems)
    {
        for (int i = 0; i < kSystemParticles; ++i)
        {
            const ParticleSystemParticle b = BenchParticle(i);
            p.px.push_back(b.position.x), p.py.push_back(b.position.y), p.pz.push_back(b.position.z);
            p.vx.push_back(b.velocity.x), p.vy.push_back(b.velocity.y), p.vz.push_back(b.velocity.z);
            p.life.push_back(1.0e6f);
        }
    }
    const float g = -9.81f * kStep;
    for (auto _ : state)
    {
        for (Plain& p : systems)
        {
            for (size_t i = 0; i < p.px.size(); ++i)
            {
                p.vy[i] += g;
                p.life[i] -= kStep;
                p.px[i] += p.vx[i] * kStep;
                p.py[i] += p.vy[i] * kStep;
                p.pz[i] += p.vz[i] * kStep;
            }
            benchmark::DoNotOptimize(p.px.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

int main(int argc, char** argv)
{
    StartEngineForScenes();
    // A scheduler without workers: the engine's jobs run on this thread when
    // their fences are synced, as the plain loops' work does.
    if (!CreateJobScheduler(0))
        return 1;
    TimeManager* time = static_cast<TimeManager*>(CreateManagerFromCode(ClassID_TimeManager));
    SetManagerInContext(kTimeManagerIndex, time);
    time->SetFixedDeltaTime(kStep);
    // Frames of a fixed 20 ms for the frame's particle update.
    time->SetCaptureFramerate(50);
    time->Update();
    time->Update();
    benchmark::RegisterBenchmark("Step/Plain", PeerStep)->Arg(1000)->Arg(10000);
    benchmark::RegisterBenchmark("Step/Engine", EngineStep)->Arg(1000)->Arg(10000);
    benchmark::RegisterBenchmark("Billboards/Plain", PeerBillboards);
    benchmark::RegisterBenchmark("Billboards/Engine", EngineBillboards);
    benchmark::RegisterBenchmark("Simulate2s/Stepped", EngineSimulateStepped);
    benchmark::RegisterBenchmark("Simulate2s/Analytic", EngineSimulateAnalytic);
    benchmark::RegisterBenchmark("Systems/Engine", EngineSystems)->ArgName("systems")->Arg(100)->Arg(1000);
    benchmark::RegisterBenchmark("Systems/Plain", PeerSystems)->ArgName("systems")->Arg(100)->Arg(1000);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"Step/Engine", "Step/Plain", 1.5},
                                 {"Billboards/Engine", "Billboards/Plain", 1.3},
                                 {"Simulate2s/Analytic", "Simulate2s/Stepped", 0.5},
                                 {"Systems/Engine", "Systems/Plain"}});
    reporter.AddGrowth({{"Systems/Engine", "systems:100", "systems:1000", 100, 1000, 1.3},
                        {"Systems/Plain", "systems:100", "systems:1000", 100, 1000, 0.0}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
