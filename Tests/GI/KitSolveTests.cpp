#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include "Platform/GIKit/KitObjects.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/OrvixGeoStream.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/NoRoomForThreads.h"
#include "Tests/GI/GIFileFixtures.h"

namespace kit_solve_tests
{
using namespace GIFileFixtures;

// Reads a core from bytes through a file, as the store does.
class KitSolveTest : public GIFolderTest
{
protected:
    Enlighten::RadSystemCore* ReadCore(const Bytes& bytes)
    {
        WriteGIFile(root, TestGuid(), "rsc", true, bytes);
        FileAccessor file;
        if (!OpenGIFile(folder, GetGIFileName(TestGuid(), "rsc", true), file))
            return nullptr;
        OrvixGeoStream stream(file);
        return Enlighten::ReadRadSystemCore(stream, 0);
    }
    // A system of the two-point table (or `given`) lit by the lights,
    // albedo 1 everywhere.
    void Light(const std::vector<Enlighten::InputLight>& list, std::vector<float>& exitance,
               const Enlighten::EnvironmentUpdate& environment = Enlighten::EnvironmentUpdate(),
               const Bytes* given = nullptr)
    {
        const Bytes table = given != nullptr ? *given : TwoPointTable();
        std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
        ASSERT_NE(nullptr, core);
        Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
        ASSERT_TRUE(system.LoadSolver(*core));
        Enlighten::SystemAlbedoData data;
        std::vector<uint8_t> white(8, 255);
        data.albedo = white.data();
        system.SetAlbedoData(data);
        std::map<Geo::GeoGuid, Enlighten::InputLight> lights;
        for (size_t i = 0; i < list.size(); ++i)
            lights[Geo::GeoGuid{i + 1, 0}] = list[i];
        Enlighten::WorkerProperties properties;
        properties.bounceScale = 0.0f;
        system.Solve(properties, lights, environment);
        exitance = system.GetSolver().GetExitance();
    }
};

TEST_F(KitSolveTest, SolverTablesAreCheckedAgainstTheirBlock)
{
    const Bytes good = TwoPointTable();
    Bytes tooMany;
    tooMany.U32(1000).Zeros(28);
    Bytes badSource = TwoPointTable();
    badSource.data[4 + 2 * 24 + 4] = 9; // the first point's factor names point 9
    const struct
    {
        const Bytes* table;
        bool loads;
    } cases[] = {{&good, true}, {&tooMany, false}, {&badSource, false}};
    for (const auto& c : cases)
    {
        std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), c.table)));
        ASSERT_NE(nullptr, core);
        Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
        EXPECT_EQ(c.loads, system.LoadSolver(*core));
        EXPECT_EQ(c.loads, system.HasSolver());
    }
}

TEST_F(KitSolveTest, DirectLightFollowsTypeRangeAndCone)
{
    Enlighten::InputLight sun;
    sun.type = Enlighten::kInputLightTypeDirectional;
    sun.direction[1] = -1.0f; // straight down onto points facing up
    sun.color[0] = sun.color[1] = sun.color[2] = 1.0f;
    std::vector<float> exitance;
    Light({sun}, exitance);
    EXPECT_FLOAT_EQ(1.0f, exitance[0]);
    EXPECT_FLOAT_EQ(1.0f, exitance[3]);

    Enlighten::InputLight point;
    point.type = Enlighten::kInputLightTypePoint;
    point.position[1] = 1.0f; // above the first point, out of the second's range
    point.range = 1.2f;
    point.color[0] = 2.0f;
    Light({point}, exitance);
    EXPECT_GT(exitance[0], 0.0f);
    EXPECT_EQ(0.0f, exitance[3]);

    Enlighten::InputLight spot = point;
    spot.type = Enlighten::kInputLightTypeSpot;
    spot.range = 10.0f;
    spot.direction[1] = -1.0f;
    spot.spotAngle = 2.0f; // a cone of about 115 degrees: the second point, 45 degrees off axis, is inside
    spot.spotInnerAngle = 1.0f;
    Light({spot}, exitance);
    EXPECT_GT(exitance[0], exitance[3]);
    EXPECT_GT(exitance[3], 0.0f);
    spot.spotAngle = 1.0f; // about 57 degrees: now it is outside
    spot.spotInnerAngle = 0.5f;
    Light({spot}, exitance);
    EXPECT_EQ(0.0f, exitance[3]);
}

// Output tables must cover their texels with points that exist.
TEST_F(KitSolveTest, OutputTablesAreCheckedAgainstTheirBlock)
{
    const Bytes good = TwoPointTableWithOutput();
    Bytes badPoint = TwoPointTableWithOutput();
    badPoint.data[badPoint.data.size() - 8] = 7; // the last texel names point 7
    Bytes shortTable = TwoPointTableWithOutput();
    shortTable.data.resize(shortTable.data.size() - 4);
    Bytes longTable = TwoPointTableWithOutput();
    longTable.U32(0);
    Bytes huge = TwoPointTable();
    huge.U32(100000).U32(100000);
    const struct
    {
        const Bytes* table;
        bool loads;
    } cases[] = {{&good, true}, {&badPoint, false}, {&shortTable, false}, {&longTable, false}, {&huge, false}};
    for (const auto& c : cases)
    {
        std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), c.table)));
        ASSERT_NE(nullptr, core);
        Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
        EXPECT_EQ(c.loads, system.LoadSolver(*core));
        EXPECT_EQ(c.loads ? 2 : 0, system.GetOutputWidth());
    }
}

// Probe tables must hold the samples they count.
TEST_F(KitSolveTest, ProbeTablesAreCheckedAgainstTheirBlock)
{
    const Bytes good = ProbeSetCore(Hash128(), Hash128(), 2);
    Bytes tooMany = good;
    tooMany.data[8 + 128 + 8] = 200; // the table's probe count
    Bytes manySamples = good;
    manySamples.data[8 + 128 + 8 + 4] = 9; // probe 0 counts 9 samples
    const struct
    {
        const Bytes* core;
        int probes; // -1: refused
    } cases[] = {{&good, 2}, {&tooMany, -1}, {&manySamples, -1}};
    for (const auto& c : cases)
    {
        WriteGIFile(root, TestGuid(), "rpc", true, *c.core);
        FileAccessor file;
        ASSERT_TRUE(OpenGIFile(folder, GetGIFileName(TestGuid(), "rpc", true), file));
        OrvixGeoStream stream(file);
        std::unique_ptr<Enlighten::RadProbeSetCore> core(
            Enlighten::ReadRadProbeSetCore(stream, Enlighten::kRadProbeSetCoreLoadedSections));
        ASSERT_NE(nullptr, core);
        Enlighten::CpuProbeSet probeSet(Geo::GeoGuid{1, 0});
        EXPECT_EQ(c.probes >= 0, probeSet.Load(*core));
        EXPECT_EQ(c.probes >= 0 ? c.probes : 0, probeSet.GetProbeCount());
    }
}

// A host that gives the kit one output row of its own and counts the calls.
class RowHost : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
    void* GetOutputAddress(int slot) override { return slot == 0 ? row : nullptr; }
    int GetOutputPitch(int slot) const override { return slot == 0 ? 8 : 0; }
    void SetOutputUpdated(int slot) override { updated |= 1 << slot; }
    void EndUpdate() override { ++ends; }
    uint8_t row[8] = {};
    int updated = 0;
    int ends = 0;
};

// The output texels hold the bounced light arriving at their points, times
// the indirect output scale, as RGBM of range 5; a point lit only directly
// shows nothing.
TEST_F(KitSolveTest, OutputTexelsHoldTheIncidentBounceInRGBM)
{
    const Bytes table = TwoPointTableWithOutput(0.5f);
    std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
    ASSERT_NE(nullptr, core);
    RowHost system(Geo::GeoGuid{1, 0});
    ASSERT_TRUE(system.LoadSolver(*core));
    Enlighten::SystemAlbedoData data;
    std::vector<uint8_t> albedo(8, 255);
    std::vector<uint8_t> emission = {255, 0, 0, 51, 0, 0, 0, 0}; // point 0 emits red 1.0
    data.albedo = albedo.data();
    data.emission = emission.data();
    system.SetAlbedoData(data);
    Enlighten::WorkerProperties properties;
    properties.bounceScale = 0.0f; // no light comes back to point 0
    properties.indirectOutputScale = 3.0f;
    properties.temporalCoherenceThreshold = 0.0f;
    system.Solve(properties, {}, Enlighten::EnvironmentUpdate());
    EXPECT_EQ(1, system.ends);
    EXPECT_EQ(1, system.updated);
    system.Solve(properties, {}, Enlighten::EnvironmentUpdate());
    // Texel 1: point 1 gathers 0.4 of point 0's 1.0, weighted 0.5, scaled 3.
    float decoded[3];
    Enlighten::DecodeRGBM(system.row + 4, 5.0f, decoded);
    EXPECT_NEAR(0.6f, decoded[0], 5.0f / 255.0f);
    EXPECT_EQ(0, system.row[5]);
    Enlighten::DecodeRGBM(system.row, 5.0f, decoded);
    EXPECT_NEAR(0.0f, decoded[0], 1e-6f);
    EXPECT_EQ(2, system.ends);
}

// The kit's writes reach the main thread only through EndUpdate, and each
// published output is taken once.
TEST_F(KitSolveTest, AnAtlasedSystemPublishesItsOutputAtTheEndOfAnUpdate)
{
    const Bytes table = TwoPointTableWithOutput();
    std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
    ASSERT_NE(nullptr, core);
    HLRTManager* manager = HLRTManager::Create(Enlighten::UpdateManagerProperties());
    ASSERT_NE(nullptr, manager);
    std::unique_ptr<AtlasedSystem> system(
        static_cast<AtlasedSystem*>(manager->AllocateSystem(Geo::GeoGuid{1, 0}, core.get())));
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(8, system->GetOutputPitch(0));
    uint8_t* back = static_cast<uint8_t*>(system->GetOutputAddress(0));
    ASSERT_NE(nullptr, back);
    back[0] = 200;
    system->SetOutputUpdated(0);
    std::vector<uint8_t> taken;
    EXPECT_FALSE(system->TakeOutput(0, taken)); // written, not yet ended
    system->EndUpdate();
    back[0] = 7; // the next update's writes do not reach what was published
    ASSERT_TRUE(system->TakeOutput(0, taken));
    ASSERT_EQ(8u, taken.size());
    EXPECT_EQ(200, taken[0]);
    EXPECT_FALSE(system->TakeOutput(0, taken));
    EXPECT_FALSE(system->TakeOutput(Enlighten::kOutputSlotCount, taken));
    system.reset();
    manager->Release();
}

// Points facing up see the +Y face of the environment.
TEST_F(KitSolveTest, TheEnvironmentLightsPointsByTheirNormal)
{
    std::vector<float> faces(6 * 2 * 2 * 4, 0.0f);
    for (int texel = 0; texel < 4; ++texel)
    {
        faces[(2 * 4 + texel) * 4 + 1] = 0.5f; // +Y: green
        faces[(3 * 4 + texel) * 4 + 0] = 9.0f; // -Y: red, behind the points
    }
    Enlighten::EnvironmentUpdate environment;
    environment.resolution = 2;
    environment.buffer = faces.data();
    std::vector<float> exitance;
    Light({}, exitance, environment);
    EXPECT_FLOAT_EQ(0.0f, exitance[0]);
    EXPECT_FLOAT_EQ(0.5f, exitance[1]);
    EXPECT_FLOAT_EQ(0.5f, exitance[4]);
}

// With an environment table each point takes every face's mean radiance by
// its share: the first point all of +Y, the second a quarter of -Y; a
// table of the wrong size or a share above 1 is refused.
TEST_F(KitSolveTest, EnvironmentSharesWeighEachFacesMeanRadiance)
{
    std::vector<float> faces(6 * 2 * 2 * 4, 0.0f);
    faces[(2 * 4 + 0) * 4 + 1] = 2.0f; // +Y: one green texel of four
    for (int texel = 0; texel < 4; ++texel)
        faces[(3 * 4 + texel) * 4 + 0] = 8.0f; // -Y: red
    Enlighten::EnvironmentUpdate environment;
    environment.resolution = 2;
    environment.buffer = faces.data();
    const auto withShares = [](const std::vector<float>& shares) {
        Bytes table = TwoPointTableWithOutput();
        table.U32(6);
        for (float share : shares)
        {
            uint32_t bits;
            memcpy(&bits, &share, 4);
            table.U32(bits);
        }
        return table;
    };
    const Bytes shared = withShares({0, 0, 1, 0, 0, 0, 0, 0, 0, 0.25f, 0, 0});
    std::vector<float> exitance;
    Light({}, exitance, environment, &shared);
    ASSERT_EQ(6u, exitance.size());
    EXPECT_FLOAT_EQ(0.0f, exitance[0]);
    EXPECT_FLOAT_EQ(0.5f, exitance[1]); // the mean of +Y
    EXPECT_FLOAT_EQ(2.0f, exitance[3]); // a quarter of -Y's red, behind the normal
    EXPECT_FLOAT_EQ(0.0f, exitance[4]);

    const Bytes tooShort = withShares({0, 0, 1, 0, 0, 0, 0, 0, 0, 0.25f, 0});
    const Bytes tooLarge = withShares({0, 0, 1.5f, 0, 0, 0, 0, 0, 0, 0.25f, 0, 0});
    for (const Bytes* table : {&tooShort, &tooLarge})
    {
        std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), table)));
        ASSERT_NE(nullptr, core);
        Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
        EXPECT_FALSE(system.LoadSolver(*core));
        EXPECT_EQ(0, system.GetOutputWidth());
    }
}

// Visibility data holding triangles of these corners.
Bytes Occluders(const std::vector<std::array<float, 3>>& corners)
{
    Bytes table;
    table.U32(Enlighten::kOccluderTableMark).U32(static_cast<uint32_t>(corners.size() / 3));
    for (const auto& corner : corners)
        for (float v : corner)
        {
            uint32_t bits;
            memcpy(&bits, &v, 4);
            table.U32(bits);
        }
    return table;
}

// A wall at x 0.5 between the two points (y 0 to 2, z -1 to 1).
Bytes WallOccluders()
{
    return Occluders({{0.5f, 0, -1}, {0.5f, 2, -1}, {0.5f, 2, 1}, {0.5f, 0, -1}, {0.5f, 2, 1}, {0.5f, 0, 1}});
}

Enlighten::VisibilityData Visibility(Bytes& bytes)
{
    Enlighten::VisibilityData visibility;
    visibility.length = static_cast<uint32_t>(bytes.data.size());
    visibility.data = bytes.data.data();
    return visibility;
}

// A wall between a light and a point leaves the point without direct light;
// the point on the light's side takes its Lambert share. Moving the light
// casts the rays again, and visibility data without occluders (what older
// bakes wrote) lets every light through.
TEST_F(KitSolveTest, OccludersShadeTheDirectLight)
{
    const Bytes table = TwoPointTable();
    std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
    ASSERT_NE(nullptr, core);
    Bytes wall = WallOccluders();
    Bytes older;
    older.U32(1);
    std::vector<uint8_t> white(8, 255);
    Enlighten::SystemAlbedoData data;
    data.albedo = white.data();
    Enlighten::WorkerProperties properties;
    properties.bounceScale = 0.0f;
    const auto inputLighting = [&](Enlighten::CpuSystem& system, const Enlighten::InputLight& light) {
        std::map<Geo::GeoGuid, Enlighten::InputLight> lights;
        lights[Geo::GeoGuid{7, 0}] = light;
        system.ForceUpdate();
        system.Solve(properties, lights, Enlighten::EnvironmentUpdate());
        return system.GetInputLighting();
    };

    Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
    const Enlighten::VisibilityData walled = Visibility(wall);
    ASSERT_TRUE(system.LoadPrecomputed(core.get(), &walled));
    EXPECT_EQ(2u, system.GetOccluders().GetTriangleCount());
    system.SetAlbedoData(data);
    Enlighten::InputLight lamp;
    lamp.type = Enlighten::kInputLightTypePoint;
    lamp.position[0] = -0.5f; // left of the wall, a metre up
    lamp.position[1] = 1.0f;
    lamp.range = 10.0f;
    lamp.color[0] = 2.0f;
    std::vector<float> lit = inputLighting(system, lamp);
    ASSERT_EQ(6u, lit.size());
    EXPECT_FLOAT_EQ(2.0f / std::sqrt(1.25f), lit[0]); // cos = 1 / |(-0.5, 1, 0)|
    EXPECT_EQ(0.0f, lit[3]);

    lamp.position[0] = 1.0f; // over the second point: now the wall hides the first
    lamp.position[1] = 3.0f;
    lit = inputLighting(system, lamp);
    EXPECT_EQ(0.0f, lit[0]);
    EXPECT_FLOAT_EQ(2.0f, lit[3]);

    Enlighten::InputLight sun;
    sun.type = Enlighten::kInputLightTypeDirectional;
    sun.direction[0] = std::sqrt(0.5f); // falling towards +x, so arriving from the left
    sun.direction[1] = -std::sqrt(0.5f);
    sun.color[1] = 1.0f;
    lit = inputLighting(system, sun);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), lit[1]);
    EXPECT_EQ(0.0f, lit[4]);

    Enlighten::CpuSystem open(Geo::GeoGuid{2, 0});
    const Enlighten::VisibilityData unwalled = Visibility(older);
    ASSERT_TRUE(open.LoadPrecomputed(core.get(), &unwalled));
    EXPECT_TRUE(open.GetOccluders().IsEmpty());
    open.SetAlbedoData(data);
    lit = inputLighting(open, sun);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), lit[1]);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), lit[4]);
}

// A shelf 5 cm over the first point shades it from the sun even where the
// occluders reach far (a triangle 200 m away makes the sun's rays long).
TEST_F(KitSolveTest, AShelfJustOverAPointShadesItFromTheSun)
{
    const Bytes table = TwoPointTable();
    std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
    ASSERT_NE(nullptr, core);
    Bytes shelf = Occluders({{-0.25f, 0.05f, -0.25f}, {-0.25f, 0.05f, 0.25f}, {0.25f, 0.05f, 0.25f},
                             {200, 0, 0}, {200, 1, 0}, {200, 0, 1}});
    const Enlighten::VisibilityData visibility = Visibility(shelf);
    Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
    ASSERT_TRUE(system.LoadPrecomputed(core.get(), &visibility));
    std::vector<uint8_t> white(8, 255);
    Enlighten::SystemAlbedoData data;
    data.albedo = white.data();
    system.SetAlbedoData(data);
    Enlighten::InputLight sun;
    sun.type = Enlighten::kInputLightTypeDirectional;
    sun.direction[1] = -1.0f;
    sun.color[2] = 1.0f;
    std::map<Geo::GeoGuid, Enlighten::InputLight> lights;
    lights[Geo::GeoGuid{7, 0}] = sun;
    Enlighten::WorkerProperties properties;
    properties.bounceScale = 0.0f;
    system.Solve(properties, lights, Enlighten::EnvironmentUpdate());
    const std::vector<float>& lit = system.GetInputLighting();
    ASSERT_EQ(6u, lit.size());
    EXPECT_EQ(0.0f, lit[2]);
    EXPECT_FLOAT_EQ(1.0f, lit[5]);
}

// A marked table whose count does not match its bytes, or with a corner
// that is not finite, refuses the system; the update manager makes none.
TEST_F(KitSolveTest, DamagedOccludersRefuseTheSystem)
{
    Bytes countTooLarge = WallOccluders();
    countTooLarge.data[4] = 3;
    Bytes cut = WallOccluders();
    cut.data.resize(cut.data.size() - 4);
    Bytes notFinite = WallOccluders();
    const float nan = std::nanf("");
    memcpy(&notFinite.data[8 + 4], &nan, 4);
    Bytes markOnly;
    markOnly.U32(Enlighten::kOccluderTableMark);
    const Bytes table = TwoPointTable();
    std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
    ASSERT_NE(nullptr, core);
    Enlighten::UpdateManagerProperties properties;
    HLRTManager* manager = HLRTManager::Create(properties);
    ASSERT_NE(nullptr, manager);
    for (Bytes* bytes : {&countTooLarge, &cut, &notFinite, &markOnly})
    {
        const Enlighten::VisibilityData visibility = Visibility(*bytes);
        Enlighten::CpuSystem system(Geo::GeoGuid{1, 0});
        EXPECT_FALSE(system.LoadOccluders(visibility));
        EXPECT_TRUE(system.GetOccluders().IsEmpty());
        EXPECT_EQ(nullptr, manager->AllocateSystem(Geo::GeoGuid{1, 0}, core.get(), &visibility));
    }
    manager->Release();
}

// Started, the update thread runs each step's systems on the worker threads.
TEST_F(KitSolveTest, TheUpdateThreadSolvesThroughTheThreadGroup)
{
    const Bytes table = TwoPointTable();
    std::unique_ptr<Enlighten::RadSystemCore> core(ReadCore(SystemCore(2, 1, 8, Hash128(), &table)));
    ASSERT_NE(nullptr, core);
    HLRTThreadGroup group(2);
    Enlighten::UpdateManagerProperties properties;
    properties.threadGroup = &group;
    HLRTManager* manager = HLRTManager::Create(properties);
    ASSERT_NE(nullptr, manager);
    Enlighten::BaseSystem* system = manager->AllocateSystem(Geo::GeoGuid{3, 0}, core.get());
    manager->GetWorker().AddSystem(system);
    std::vector<uint8_t> albedo(8, 255);
    std::vector<uint8_t> emission = {0, 255, 0, 51, 0, 0, 0, 0}; // RGBM: green 1.0
    Enlighten::SystemAlbedoData data;
    data.albedo = albedo.data();
    data.emission = emission.data();
    system->SetAlbedoData(data);
    {
        CapturedConsole console; // the worker threads announce themselves
        ASSERT_TRUE(manager->StartUpdateThread());
        manager->Update();
        manager->Update();
        manager->FlushCommands();
        manager->StopUpdateThread();
    }
    EXPECT_EQ(2u, manager->GetWorker().GetUpdateStepCount());
    const std::vector<float>& exitance = static_cast<Enlighten::CpuSystem*>(system)->GetSolver().GetExitance();
    EXPECT_FLOAT_EQ(1.0f, exitance[1]);
    // One bounce, at the default bounce scale, reached the second point.
    EXPECT_FLOAT_EQ(0.4f * manager->GetWorkerProperties().bounceScale, exitance[4]);
    manager->Release();
}

// Hands out a fixed number of tasks to whichever thread asks.
struct CountedTasks : Enlighten::TaskProcessor
{
    explicit CountedTasks(int count) : left(count) {}
    bool ProcessNextTask(int) override
    {
        if (left.fetch_sub(1) <= 0)
            return false;
        done.fetch_add(1);
        return true;
    }
    std::atomic<int> left;
    std::atomic<int> done{0};
};

// With no room for a thread's stack, no worker starts: the caller runs their
// records, so the phase ends with every task done instead of waiting forever
// for workers that are not there.
TEST(HLRTThreadGroupTest, TheTasksOfWorkersWhoseThreadsCouldNotStartStillRun)
{
#if defined(ORVIX_SANITIZE) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's reservations do not fit under an address-space cap";
#endif
    const ChildResult child = RunInChild([] {
        alarm(60); // ends a phase that never returns
        if (const int refused = CapAddressSpaceSoNoThreadStarts())
            return refused;
        HLRTThreadGroup group(3);
        group.StartThreads();
        CountedTasks processor(12);
        Enlighten::ThreadGroupTask tasks[3];
        for (int i = 0; i < 3; ++i)
        {
            tasks[i].processor = &processor;
            tasks[i].threadIndex = i;
        }
        group.ExecuteTasks(tasks, "test");
        group.StopThreads();
        return processor.done.load() == 12 ? 0 : 1;
    });
    EXPECT_FALSE(child.signalled) << child.output;
    EXPECT_EQ(0, child.exitCode) << child.output;
}
}
