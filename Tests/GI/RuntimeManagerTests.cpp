#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/GIDebugTextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/HeapAllocationChecks.h"
#include "Tests/GI/GIFileFixtures.h"
#include "Tests/GI/ScopedLightmapSettings.h"

namespace runtime_manager_tests
{
using namespace GIFileFixtures;

Hash128 KitGuid()
{
    return StringToHash128("77000000000000000000000000000001");
}

class RuntimeManagerTest : public GIFolderTest
{
protected:
    void SetUp() override
    {
        GIFolderTest::SetUp();
        EnsureClassesAndMessagesReady();
        scoped.reset(new ScopedLightmapSettings());
        settings = scoped->Get();
        ASSERT_NE(nullptr, settings);
        EnlightenSystemInformation system;
        system.inputSystemHash = KitGuid();
        system.radiositySystemHash = TestGuid();
        settings->GetEnlightenSceneMapping().m_Systems.push_back(system);
    }
    void TearDown() override
    {
        delete runtime;
        scoped.reset();
        GIFolderTest::TearDown();
    }
    // Every file of the test system, its core made for that environment resolution.
    void WriteSystem(int environmentResolution = 8)
    {
        WriteSystemFiles(root, TestGuid(), SystemCore(4, 2, environmentResolution, KitGuid()));
    }
    // The two-point system, its points of materials "aa" (the wall's) and
    // "bb"; the wall is a new object in the scene mapping.
    Orvix::GameObject* WriteWallSystem()
    {
        const Hash128 wallMaterial = StringToHash128("aa");
        const Bytes table = TwoPointTable();
        WriteSystem();
        WriteGIFile(root, TestGuid(), "rsc", true, SystemCore(2, 1, 8, KitGuid(), &table));
        WriteGIFile(root, TestGuid(), "taw", false, TwoMaterials(wallMaterial, StringToHash128("bb")));
        Orvix::GameObject* wall = CreateGameObjectWithComponents("wall", true, 0, "Transform", nullptr);
        EnlightenRendererInformation renderer;
        renderer.renderer.SetInstanceID(wall->GetInstanceID());
        renderer.instanceHash = wallMaterial;
        settings->GetEnlightenSceneMapping().m_Renderers.push_back(renderer);
        settings->GetEnlightenSceneMapping().BuildRendererLookup();
        return wall;
    }
    // The wall system loaded with white albedo, converging every frame.
    Orvix::GameObject* LoadWhiteWallSystem()
    {
        Orvix::GameObject* wall = WriteWallSystem();
        settings->GetGISettings().m_TemporalCoherenceThreshold = 0.0001f;
        runtime->OnSceneLoaded("Scenes/Level1");
        EXPECT_TRUE(MakeAlbedoWhite(runtime->GetDataStore(), TestGuid()));
        runtime->SetSynchronousMode(true);
        return wall;
    }
    const std::vector<float>& WallExitance()
    {
        return static_cast<const Enlighten::CpuSystem*>(KitSystem())->GetSolver().GetExitance();
    }
    // A 4 x 4 atlas "a7" for the test system, which settles to 0.001.
    EnlightenSystemAtlasInformation AddAtlas()
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 4;
        atlas.atlasHash = StringToHash128("a7");
        settings->GetEnlightenSceneMapping().m_SystemAtlases.push_back(atlas);
        settings->GetGISettings().m_TemporalCoherenceThreshold = 0.001f;
        return atlas;
    }
    // A terrain whose chunks are the mapping's systems from the first on.
    void AddTerrainChunks(int numChunksInX, int numChunksInY)
    {
        EnlightenTerrainChunksInformation chunks;
        chunks.firstSystemId = 0;
        chunks.numChunksInX = numChunksInX;
        chunks.numChunksInY = numChunksInY;
        settings->GetEnlightenSceneMapping().m_TerrainChunks.push_back(chunks);
    }
    // White albedo and, on the first point, red emission (RGBM 1.0) for
    // the test system, sent to the kit.
    void SendRedEmission()
    {
        Enlighten::SystemAlbedoData data;
        data.albedo = whiteAlbedo.data();
        data.emission = redEmission.data();
        PostSetParameterCommand(*runtime->GetUpdateManager(), ToGeoGuid(KitGuid()), &Enlighten::BaseSystem::SetAlbedoData,
                                data);
    }
    // The scene's light probes: two, below the wall's points, in one probe
    // set; null when they could not be made.
    LightProbes* MakeSceneLightProbes(const Hash128& probeSetGuid)
    {
        LightProbes* probes = static_cast<LightProbes*>(
            Object::CreateByClassID(ClassID_LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
        LightProbeData probeData;
        probeData.m_Positions = {Vector3f(0.0f, -1.0f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f)};
        ProbeSetIndex set;
        set.m_Hash = probeSetGuid;
        set.m_Size = 2;
        probeData.m_ProbeSets.push_back(set);
        SphericalHarmonicsL2 zero;
        zero.SetZero();
        if (!probes->SetData(probeData, std::vector<SphericalHarmonicsL2>(2, zero)))
        {
            DestroySingleObject(probes);
            return nullptr;
        }
        settings->SetLightProbes(probes);
        return probes;
    }
    Enlighten::BaseSystem* KitSystem()
    {
        return runtime->GetUpdateManager()->GetWorker().FindSystem(ToGeoGuid(KitGuid()));
    }

    std::unique_ptr<ScopedLightmapSettings> scoped;
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* runtime = new EnlightenRuntimeManager();
    std::vector<uint8_t> whiteAlbedo = std::vector<uint8_t>(8, 255);
    std::vector<uint8_t> redEmission = {255, 0, 0, 51, 0, 0, 0, 0};
};

TEST_F(RuntimeManagerTest, ASceneLoadAddsItsSystemsToTheKit)
{
    WriteSystem();
    CapturedConsole console;
    runtime->OnSceneLoaded("Scenes/Level1");
    EXPECT_EQ("", console.Text());
    ASSERT_NE(nullptr, KitSystem());
    EXPECT_EQ(ToGeoGuid(runtime->GetEnvironmentGuid()), KitSystem()->GetEnvironmentGuid());
    ASSERT_EQ(1u, runtime->GetLoadedSystems().size());
    EXPECT_EQ(KitGuid(), runtime->GetLoadedSystems()[0].kitGuid);
    // The same scene again keeps the kit's system.
    Enlighten::BaseSystem* first = KitSystem();
    runtime->OnSceneLoaded("Scenes/Level1");
    EXPECT_EQ(first, KitSystem());
}

// A level name that would lead out of the data folder has no GI folder: its
// files are not found, though they lie where the name points.
TEST_F(RuntimeManagerTest, ALevelNameLeavingItsFolderFindsNoData)
{
    WriteSystem();
    CapturedConsole console;
    runtime->OnSceneLoaded("Scenes/../Scenes/Level1");
    EXPECT_EQ(1, console.Count("Failed opening GI file: '3f/3f0a1122334455667788990011223344.iws.neo'.\n"))
        << console.Text();
    EXPECT_EQ(1, console.Count("Failed loading system data for hash: 0x3f0a1122334455667788990011223344"));
    EXPECT_EQ(nullptr, runtime->GetDataStore().FindSystemData(TestGuid()));
    EXPECT_EQ(nullptr, KitSystem());
}

TEST_F(RuntimeManagerTest, MissingDataIsReportedAndNothingIsAdded)
{
    CapturedConsole console;
    runtime->OnSceneLoaded("Scenes/Level1");
    EXPECT_EQ(1, console.Count("Failed loading system data for hash: 0x3f0a1122334455667788990011223344")) << console.Text();
    EXPECT_EQ(nullptr, KitSystem());
}

TEST_F(RuntimeManagerTest, TurningRealtimeLightmapsOffRemovesTheSystemsNextFrame)
{
    WriteSystem();
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    EXPECT_EQ(120, runtime->GetUpdateFlags());
    settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    EXPECT_EQ(kGIUpdateFrame, runtime->GetUpdateFlags()); // until the systems are gone
    runtime->Update();
    EXPECT_EQ(nullptr, KitSystem());
    EXPECT_TRUE(runtime->GetLoadedSystems().empty());
    EXPECT_EQ(0, runtime->GetUpdateFlags());
    settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    runtime->Update();
    EXPECT_NE(nullptr, KitSystem());
}

TEST_F(RuntimeManagerTest, AnotherEnvironmentResolutionIsReportedEveryFrame)
{
    WriteSystem(16);
    CapturedConsole console;
    runtime->OnSceneLoaded("Scenes/Level1");
    runtime->Update();
    runtime->Update();
    EXPECT_EQ(3, console.Count("Error adding system: Environment resolution is not matching.")) << console.Text();
    EXPECT_EQ(nullptr, KitSystem());
}

TEST_F(RuntimeManagerTest, ANewWorkerCountRecreatesTheUpdateManager)
{
    WriteSystem();
    settings->SetRuntimeCPUUsage(25);
    runtime->OnSceneLoaded("Scenes/Level1");
    const int generation = runtime->GetUpdateManagerGeneration();
    EXPECT_EQ(ComputeGIWorkerThreadCount(25, GetProcessorCount()), runtime->GetWorkerThreadCount());
    runtime->Update();
    EXPECT_EQ(generation, runtime->GetUpdateManagerGeneration());
    settings->SetRuntimeCPUUsage(100);
    runtime->Update();
    const bool changes = ComputeGIWorkerThreadCount(100, GetProcessorCount()) != ComputeGIWorkerThreadCount(25, GetProcessorCount());
    EXPECT_EQ(generation + (changes ? 1 : 0), runtime->GetUpdateManagerGeneration());
    EXPECT_EQ(ComputeGIWorkerThreadCount(100, GetProcessorCount()), runtime->GetWorkerThreadCount());
    EXPECT_NE(nullptr, KitSystem()); // added again to the new manager
}

TEST_F(RuntimeManagerTest, FlagsMaskAndWorkerPropertiesFollowTheSettings)
{
    GISettings& gi = settings->GetGISettings();
    const struct
    {
        bool baked, realtime;
        int mask;
    } cases[] = {{true, true, kGILightRealtime}, {false, true, 7}, {false, false, 7}, {true, false, 0}};
    for (const auto& c : cases)
    {
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        EXPECT_EQ(c.mask, runtime->GetLightMask()) << c.baked << c.realtime;
    }
    gi.m_BounceScale = 0.5f;
    gi.m_TemporalCoherenceThreshold = 0.25f;
    runtime->Update();
    const Enlighten::WorkerProperties& properties = runtime->GetUpdateManager()->GetWorkerProperties();
    EXPECT_EQ(0.5f, properties.bounceScale);
    EXPECT_EQ(0.25f, properties.temporalCoherenceThreshold);
    EXPECT_EQ(1.0f, properties.indirectOutputScale);
    EXPECT_EQ(3, runtime->GetOrder());
}

TEST_F(RuntimeManagerTest, LightsReachTheKitAndLeaveIt)
{
    Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
    Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
    light.SetType(kLightTypeSpot);
    GILightDiff diff;
    const GILightRecord live{StringToHash128("01"), light.GetInstanceID()};
    const GILightRecord gone{StringToHash128("02"), 987654321};
    diff.added.push_back(live);
    diff.added.push_back(gone);
    runtime->UpdateLights(diff, 2);
    Enlighten::MultithreadCpuWorker& worker = runtime->GetUpdateManager()->GetWorker();
    ASSERT_NE(nullptr, worker.FindLight(ToGeoGuid(live.guid)));
    EXPECT_EQ(Enlighten::kInputLightTypeSpot, worker.FindLight(ToGeoGuid(live.guid))->type);
    EXPECT_EQ(nullptr, worker.FindLight(ToGeoGuid(gone.guid))); // no such light any more
    EXPECT_EQ(2u, runtime->GetLightSet().size());               // but it is in the set

    GILightDiff removal;
    removal.removed.push_back(live);
    runtime->UpdateLights(removal, 1);
    EXPECT_EQ(0, worker.GetLightCount());
    EXPECT_EQ(1u, runtime->GetLightSet().size());
    DestroyGameObjectHierarchy(*go);
}

// A light that changes every frame comes back under a new GUID each time:
// once warm, the kit takes it without allocating.
TEST_F(RuntimeManagerTest, ALightChangingEveryFrameReachesTheKitWithoutAllocatingOnceWarm)
{
    Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
    Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
    light.SetType(kLightTypePoint);
    const GILightRecord looks[] = {{StringToHash128("01"), light.GetInstanceID()}, {StringToHash128("02"), light.GetInstanceID()}};
    GILightDiff first;
    first.added.push_back(looks[0]);
    runtime->UpdateLights(first, 1);
    GILightDiff changes[2]; // to the second look, and back
    for (int i = 0; i < 2; ++i)
    {
        changes[i].removed.push_back(looks[i]);
        changes[i].added.push_back(looks[1 - i]);
    }
    runtime->UpdateLights(changes[0], 1);
    runtime->UpdateLights(changes[1], 1);

    SetAllocationCounting(true);
    for (int frame = 0; frame < 6; ++frame)
        runtime->UpdateLights(changes[frame % 2], 1);
    SetAllocationCounting(false);

    Enlighten::MultithreadCpuWorker& worker = runtime->GetUpdateManager()->GetWorker();
    EXPECT_EQ(1, worker.GetLightCount());
    ASSERT_NE(nullptr, worker.FindLight(ToGeoGuid(looks[0].guid)));
    EXPECT_EQ(Enlighten::kInputLightTypePoint, worker.FindLight(ToGeoGuid(looks[0].guid))->type);
    EXPECT_EQ(nullptr, worker.FindLight(ToGeoGuid(looks[1].guid)));
    ExpectNoHeapAllocationsCounted();
    DestroyGameObjectHierarchy(*go);
}

TEST_F(RuntimeManagerTest, AFlatEnvironmentIsSentAndAZeroHashOnlyMarksItChanged)
{
    GameManager* previous = GetManagerPtrFromContext(kRenderSettingsIndex);
    RenderSettings* render = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, render);
    render->m_AmbientMode = 3;
    render->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    render->m_AmbientIntensity = 1.0f;
    SetManagerInContext(kRenderSettingsIndex, render);

    Hash128 hash;
    hash.hashData.u32[0] = 5;
    runtime->SetEnvironment(hash);
    Enlighten::MultithreadCpuWorker& worker = runtime->GetUpdateManager()->GetWorker();
    ASSERT_EQ(6u * 8 * 8 * 4, worker.GetEnvironment().size());
    EXPECT_EQ(1.0f, worker.GetEnvironment()[4 * 100]);
    EXPECT_EQ(0.0f, worker.GetEnvironment()[4 * 100 + 1]);
    EXPECT_EQ(1, worker.GetEnvironmentChangeCount());
    EXPECT_EQ(1, worker.GetInvalidationCount());
    EXPECT_EQ(hash, runtime->GetCurrentEnvironmentHash());

    runtime->SetEnvironment(Hash128());
    EXPECT_EQ(2, worker.GetEnvironmentChangeCount());
    EXPECT_EQ(2, worker.GetInvalidationCount());
    EXPECT_EQ(6u * 8 * 8 * 4, worker.GetEnvironment().size()); // only marked changed
    EXPECT_FALSE(runtime->GetCurrentEnvironmentHash().IsValid());

    SetManagerInContext(kRenderSettingsIndex, previous);
    DestroySingleObject(render);
}

TEST_F(RuntimeManagerTest, MaterialUpdatesQueueTheRenderersSystemOnce)
{
    Orvix::GameObject* inside = CreateGameObjectWithComponents("inside", true, 0, "Transform", nullptr);
    Orvix::GameObject* outside = CreateGameObjectWithComponents("outside", true, 0, "Transform", nullptr);
    EnlightenRendererInformation renderer;
    renderer.renderer.SetInstanceID(inside->GetInstanceID());
    renderer.systemId = 0;
    settings->GetEnlightenSceneMapping().m_Renderers.push_back(renderer);
    settings->GetEnlightenSceneMapping().BuildRendererLookup();
    EXPECT_FALSE(runtime->UpdateMaterials(outside->GetInstanceID()));
    EXPECT_TRUE(runtime->GetMaterialUpdateList().empty());
    EXPECT_TRUE(runtime->UpdateMaterials(inside->GetInstanceID()));
    EXPECT_TRUE(runtime->UpdateMaterials(inside->GetInstanceID()));
    ASSERT_EQ(1u, runtime->GetMaterialUpdateList().size());
    EXPECT_EQ(KitGuid(), runtime->GetMaterialUpdateList()[0]);
    DestroyGameObjectHierarchy(*inside);
    DestroyGameObjectHierarchy(*outside);
}

TEST_F(RuntimeManagerTest, ATerrainRectangleQueuesTheChunksUnderIt)
{
    Orvix::GameObject* terrain = CreateGameObjectWithComponents("terrain", true, 0, "Transform", nullptr);
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    mapping.m_Systems.clear();
    EnlightenRendererInformation renderer;
    renderer.renderer.SetInstanceID(terrain->GetInstanceID());
    mapping.m_Renderers.push_back(renderer);
    for (int i = 0; i < 16; ++i)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = 0;
        system.inputSystemHash.hashData.u32[0] = static_cast<uint32_t>(100 + i);
        mapping.m_Systems.push_back(system);
    }
    AddTerrainChunks(4, 4);

    const struct
    {
        float x, y, width, height;
        size_t queued;
    } cases[] = {{0.5f, 0.0f, 0.0f, 1.0f, 0}, {0.0f, 0.0f, 1.0f, 1.0f, 16}, {0.3f, 0.6f, 0.1f, 0.1f, 1},
                 {-0.1f, 0.0f, 0.3f, 0.25f, 1}};
    for (const auto& c : cases)
    {
        runtime->Reset();
        EXPECT_TRUE(runtime->UpdateMaterialsForTerrain(terrain->GetInstanceID(), c.x, c.y, c.width, c.height));
        EXPECT_EQ(c.queued, runtime->GetMaterialUpdateList().size()) << c.x << "," << c.y;
    }
    // (0.3, 0.6) lies in chunk column 1, row 2: system 1 + 2 * 4.
    runtime->Reset();
    runtime->UpdateMaterialsForTerrain(terrain->GetInstanceID(), 0.3f, 0.6f, 0.1f, 0.1f);
    EXPECT_EQ(109u, runtime->GetMaterialUpdateList()[0].hashData.u32[0]);
    // The same chunk's rectangle of the terrain; a system of no chunk has none.
    float st[4] = {};
    ASSERT_TRUE(mapping.GetTerrainChunkLightmapST(terrain->GetInstanceID(), mapping.m_Systems[9].inputSystemHash, st));
    EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 0.25f, 0.5f}), std::vector<float>(st, st + 4));
    Hash128 other;
    other.hashData.u32[0] = 99;
    EXPECT_FALSE(mapping.GetTerrainChunkLightmapST(terrain->GetInstanceID(), other, st));
    EXPECT_FALSE(mapping.GetTerrainChunkLightmapST(terrain->GetInstanceID() + 1, mapping.m_Systems[9].inputSystemHash, st));
    DestroyGameObjectHierarchy(*terrain);
}

TEST_F(RuntimeManagerTest, SynchronousModeStepsUntilTheSystemsSettle)
{
    const Bytes table = TwoPointTable();
    WriteSystem();
    WriteGIFile(root, TestGuid(), "rsc", true, SystemCore(2, 1, 8, KitGuid(), &table));
    settings->GetGISettings().m_TemporalCoherenceThreshold = 0.001f;
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    SendRedEmission();

    runtime->Update(); // not synchronous: one step
    EXPECT_EQ(1u, runtime->GetUpdateStepCount());
    runtime->SetSynchronousMode(true);
    runtime->Update();
    const uint64_t steps = runtime->GetUpdateStepCount() - 1;
    EXPECT_GT(steps, 3u);
    EXPECT_LT(steps, static_cast<uint64_t>(EnlightenRuntimeManager::kMaxSynchronousSteps));
    EXPECT_EQ(0, runtime->GetUpdateManager()->GetWorker().GetPendingWorkCount());
    const auto* system = static_cast<const Enlighten::CpuSystem*>(KitSystem());
    // Red bounces to the second point: 0.4 of the first point's 1 / (1 - 0.16).
    EXPECT_NEAR(0.4f / 0.84f, system->GetSolver().GetExitance()[3], 0.01f);
    EXPECT_EQ(0.0f, system->GetSolver().GetExitance()[4]);
}

TEST_F(RuntimeManagerTest, AnEmissiveColourLightsItsPointsAndBlackTakesItBack)
{
    Orvix::GameObject* wall = LoadWhiteWallSystem();
    ASSERT_NE(nullptr, KitSystem());
    const auto exitance = [&]() { return WallExitance(); };

    Orvix::GameObject* other = CreateGameObjectWithComponents("other", true, 0, "Transform", nullptr);
    EXPECT_FALSE(runtime->SetEmissive(other->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.5f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(1u, runtime->GetAlbedoUpdateList().size());
    runtime->Update();
    EXPECT_TRUE(runtime->GetAlbedoUpdateList().empty());
    EXPECT_EQ(1, runtime->GetAlbedoSendCount());
    const float emitted = std::pow(1.5f, 2.2f);
    EXPECT_NEAR(emitted / 0.84f, exitance()[0], 5.0f / 255.0f * 2.0f); // its own light and what comes back
    EXPECT_GT(exitance()[3], 0.5f);                                     // the other point, lit by the bounce
    EXPECT_EQ(0.0f, exitance()[1]);

    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    EXPECT_NEAR(0.0f, exitance()[0], 1.0f / 255.0f);
    EXPECT_NEAR(0.0f, exitance()[3], 1.0f / 255.0f);
    DestroyGameObjectHierarchy(*wall);
    DestroyGameObjectHierarchy(*other);
}

// The debug view's release of the input textures frees the runtime's
// buffers, not the kit's: a system solved again keeps its albedo and
// emission.
TEST_F(RuntimeManagerTest, ReleasedInputTexturesLeaveTheKitItsAlbedoAndEmission)
{
    Orvix::GameObject* wall = LoadWhiteWallSystem();
    ASSERT_NE(nullptr, KitSystem());
    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.5f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    const std::vector<float> lit = WallExitance();
    ASSERT_EQ(6u, lit.size());
    ASSERT_GT(lit[0], 1.0f);

    runtime->ResetRuntimeInputTextures();
    EXPECT_EQ(nullptr, runtime->GetDataStore().FindSystemData(TestGuid())->albedoTextureData);
    // Whatever reuses the freed memory must not reach the kit.
    std::vector<std::unique_ptr<uint8_t[]>> reuse;
    for (int i = 0; i < 64; ++i)
        reuse.emplace_back(new uint8_t[8]());
    runtime->Update(); // synchronous: every system reads its inputs again
    for (size_t i = 0; i < lit.size(); ++i)
        EXPECT_NEAR(lit[i], WallExitance()[i], 1e-5f) << i;
    DestroyGameObjectHierarchy(*wall);
}

// The kit's output lands in the atlas's RGBM texture at the system's
// offset, is uploaded once, and the texture is published as the atlas's
// realtime lightmap; a reset destroys it.
TEST_F(RuntimeManagerTest, OutputsFillTheAtlasTextureAtTheSystemsOffset)
{
    const Bytes table = TwoPointTableWithOutput();
    WriteSystem();
    WriteGIFile(root, TestGuid(), "rsc", true, SystemCore(2, 1, 8, KitGuid(), &table));
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    mapping.m_Systems[0].atlasOffsetX = 1;
    mapping.m_Systems[0].atlasOffsetY = 2;
    const EnlightenSystemAtlasInformation atlas = AddAtlas();
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    EXPECT_EQ(nullptr, runtime->FindSystemTextures(atlas.atlasHash)); // made with the first output
    SendRedEmission();
    runtime->SetSynchronousMode(true);
    runtime->Update();

    const GISystemTextures* record = runtime->FindSystemTextures(atlas.atlasHash);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->textures[1]);
    EXPECT_FALSE(record->dirty[0]);
    EXPECT_EQ(1, runtime->GetOutputUploadCount());
    Texture2D* texture = ObjectCast<Texture2D>(Object::IDToPointer(record->textures[0]));
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("Orvix GI SystemTex RGBM", texture->GetName());
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_EQ(2, texture->GetUsageMode());
    std::vector<ColorRGBA32> texels(16);
    ASSERT_TRUE(texture->GetPixels32(0, texels.data(), 16));
    // Both points light each other: both texels of the system are red, the rest of the atlas black.
    for (int i = 0; i < 16; ++i)
    {
        const bool inside = i == 2 * 4 + 1 || i == 2 * 4 + 2;
        EXPECT_EQ(inside, texels[i].r > 0 && texels[i].a > 0) << i;
        EXPECT_EQ(0, texels[i].g) << i;
    }
    TextureID published[3];
    settings->GetRealtimeLightmapTextureIDs(0, published);
    EXPECT_EQ(texture->GetTextureID(), published[0]);
    EXPECT_EQ(BuiltinTextures::GetDefaultTextureID(kTexDim2D), published[1]);

    runtime->SetSynchronousMode(false);
    runtime->Update(); // settled: nothing new to upload
    runtime->Update();
    EXPECT_EQ(1, runtime->GetOutputUploadCount());

    const int id = record->textures[0];
    runtime->Reset();
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    settings->GetRealtimeLightmapTextureIDs(0, published);
    EXPECT_FALSE(published[0].IsValid());
}

// The debug textures of the two-point system: its albedo as stored, its
// output rectangle, its input lighting a texel a point; keys that move only
// with new albedo or new outputs; no texture for kinds 0, 5, 6 or an unknown
// system.
TEST_F(RuntimeManagerTest, DebugTexturesShowTheSystemsBuffersAndOutputs)
{
    Orvix::GameObject* wall = WriteWallSystem();
    const Bytes table = TwoPointTableWithOutput();
    WriteGIFile(root, TestGuid(), "rsc", true, SystemCore(2, 1, 8, KitGuid(), &table));
    AddAtlas();
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    EXPECT_EQ(TestGuid(), runtime->LookupSystemDataKey(KitGuid()));
    EXPECT_EQ(Hash128(), runtime->LookupSystemDataKey(TestGuid()));
    RadiosityData* data = runtime->GetDataStore().FindSystemData(TestGuid());
    ASSERT_NE(nullptr, data);
    uint8_t* albedo = static_cast<uint8_t*>(runtime->GetDataStore().GetAlbedoBuffer(*data));
    ASSERT_NE(nullptr, albedo);
    const uint8_t albedoTexels[8] = {255, 128, 0, 255, 10, 20, 30, 255};
    std::copy(albedoTexels, albedoTexels + 8, albedo);

    std::vector<Object*> made;
    const auto build = [&](int kind) {
        Texture2D* texture = BuildGIDebugTexture(*runtime, KitGuid(), kind);
        if (texture != nullptr)
            made.push_back(texture);
        return texture;
    };
    for (int kind : {0, 5, 6})
        EXPECT_EQ(nullptr, build(kind)) << kind;
    EXPECT_EQ(nullptr, BuildGIDebugTexture(*runtime, TestGuid(), 1));
    Texture2D* albedoTexture = build(1);
    ASSERT_NE(nullptr, albedoTexture);
    EXPECT_STREQ("Orvix GI textype:1 (2x1)", albedoTexture->GetName());
    std::vector<ColorRGBA32> texels(2);
    ASSERT_TRUE(albedoTexture->GetPixels32(0, texels.data(), 2));
    EXPECT_EQ(128, texels[0].g);
    EXPECT_EQ(30, texels[1].b);
    EXPECT_EQ(0, albedoTexture->GetUsageMode());

    const Hash128 albedoKey = GetGIDebugTextureKey(*runtime, KitGuid(), 1);
    const Hash128 outputKey = GetGIDebugTextureKey(*runtime, KitGuid(), 3);
    EXPECT_EQ(albedoKey, GetGIDebugTextureKey(*runtime, KitGuid(), 1));
    EXPECT_NE(albedoKey, outputKey);
    EXPECT_NE(albedoKey, GetGIDebugTextureKey(*runtime, TestGuid(), 1));
    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    runtime->SetSynchronousMode(true);
    runtime->Update();
    EXPECT_NE(albedoKey, GetGIDebugTextureKey(*runtime, KitGuid(), 1));
    EXPECT_NE(outputKey, GetGIDebugTextureKey(*runtime, KitGuid(), 3));
    runtime->SetSynchronousMode(false);
    const Hash128 settled = GetGIDebugTextureKey(*runtime, KitGuid(), 3);
    runtime->Update(); // settled: nothing new
    runtime->Update();
    EXPECT_EQ(settled, GetGIDebugTextureKey(*runtime, KitGuid(), 3));

    // The lit points' output, alone out of the 4 x 4 atlas.
    Texture2D* output = build(3);
    ASSERT_NE(nullptr, output);
    EXPECT_STREQ("Orvix GI textype:3 (2x1)", output->GetName());
    EXPECT_EQ(2, output->GetUsageMode());
    ASSERT_TRUE(output->GetPixels32(0, texels.data(), 2));
    EXPECT_GT(texels[0].r, 0);
    EXPECT_EQ(0, texels[0].g);
    EXPECT_EQ(nullptr, build(4)); // no directional output
    // Two points: 1 x 3 texels, the points' lighting in the first two.
    Texture2D* lighting = build(7);
    ASSERT_NE(nullptr, lighting);
    EXPECT_STREQ("Orvix GI textype:7 (1x3)", lighting->GetName());

    int width = 0, height = 0;
    GetGIInputLightingTextureSize(10, width, height);
    EXPECT_EQ(3, width);
    EXPECT_EQ(4, height);
    GetGIInputLightingTextureSize(1, width, height);
    EXPECT_EQ(1, width);
    EXPECT_EQ(2, height);
    for (Object* texture : made)
        DestroySingleObject(texture);
    DestroyGameObjectHierarchy(*wall);
}

// A terrain of two chunks side by side, each a 2 x 1 system: the albedo,
// emission and input lighting of either chunk's system show both chunks,
// each at its place (a chunk with nothing to show stays black); the output
// rectangle spans both chunks, which share their edge texel.
TEST_F(RuntimeManagerTest, DebugTexturesOfATerrainSystemShowEveryChunk)
{
    const Hash128 secondData = StringToHash128("3f0b1122334455667788990011223344");
    const Hash128 secondKit = StringToHash128("77000000000000000000000000000002");
    const Bytes table = TwoPointTableWithOutput();
    WriteSystemFiles(root, TestGuid(), SystemCore(2, 1, 8, KitGuid(), &table));
    WriteSystemFiles(root, secondData, SystemCore(2, 1, 8, secondKit));
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenSystemInformation second;
    second.inputSystemHash = secondKit;
    second.radiositySystemHash = secondData;
    second.atlasOffsetX = 1;
    mapping.m_Systems.push_back(second);
    AddTerrainChunks(2, 1);
    AddAtlas();
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    SendRedEmission();
    runtime->SetSynchronousMode(true);
    runtime->Update();

    RadiosityDataStore& store = runtime->GetDataStore();
    RadiosityData* firstChunk = store.FindSystemData(TestGuid());
    RadiosityData* secondChunk = store.FindSystemData(secondData);
    ASSERT_NE(nullptr, firstChunk);
    ASSERT_NE(nullptr, secondChunk);
    const struct
    {
        RadiosityData* chunk;
        bool emission;
        uint8_t first;
    } fills[] = {{firstChunk, false, 10}, {secondChunk, false, 20}, {firstChunk, true, 30}, {secondChunk, true, 40}};
    for (const auto& fill : fills)
    {
        uint8_t* bytes = static_cast<uint8_t*>(fill.emission ? store.GetEmissionBuffer(*fill.chunk)
                                                              : store.GetAlbedoBuffer(*fill.chunk));
        ASSERT_NE(nullptr, bytes);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(fill.first + i);
    }

    const struct
    {
        Hash128 system;
        int kind;
        const char* name;
        int width, height;
        std::vector<uint8_t> reds; // of the first row, a texel each
    } cases[] = {
        {KitGuid(), 1, "Orvix GI textype:1 (4x1)", 4, 1, {10, 14, 20, 24}},
        {secondKit, 1, "Orvix GI textype:1 (4x1)", 4, 1, {10, 14, 20, 24}},
        {KitGuid(), 2, "Orvix GI textype:2 (4x1)", 4, 1, {30, 34, 40, 44}},
        {KitGuid(), 3, "Orvix GI textype:3 (3x1)", 3, 1, {}},
        {KitGuid(), 7, "Orvix GI textype:7 (2x3)", 2, 3, {}},
    };
    for (const auto& c : cases)
    {
        Texture2D* texture = BuildGIDebugTexture(*runtime, c.system, c.kind);
        ASSERT_NE(nullptr, texture) << c.name;
        EXPECT_STREQ(c.name, texture->GetName());
        const bool sized = texture->GetDataWidth() == c.width && texture->GetDataHeight() == c.height;
        EXPECT_TRUE(sized) << c.name << ": " << texture->GetDataWidth() << " x " << texture->GetDataHeight();
        std::vector<ColorRGBA32> texels(static_cast<size_t>(c.width) * c.height);
        EXPECT_TRUE(sized && texture->GetPixels32(0, texels.data(), static_cast<int>(texels.size()))) << c.name;
        for (size_t i = 0; i < c.reds.size(); ++i)
            EXPECT_EQ(c.reds[i], texels[i].r) << c.name << " texel " << i;
        if (c.kind == 7)
        {
            // The first chunk's two points down its 1 x 3 cell; the second chunk has none.
            EXPECT_EQ(255, texels[0].a);
            EXPECT_EQ(255, texels[2].a);
            EXPECT_EQ(0, texels[1].a + texels[3].a + texels[4].a + texels[5].a);
        }
        DestroySingleObject(texture);
    }

    // A chunk count no texture can hold is reported, and nothing is built.
    mapping.m_TerrainChunks[0].numChunksInX = 1 << 20;
    CapturedConsole console;
    EXPECT_EQ(nullptr, BuildGIDebugTexture(*runtime, KitGuid(), 1));
    EXPECT_EQ(1, console.Count("Texture has out of range width / height")) << console.Text();
}

// Ten input points make an input-lighting texture of 3 x 4 texels, named
// by its kind and size, one texel a point row by row and the rest black.
TEST_F(RuntimeManagerTest, TenInputPointsMakeAThreeByFourInputLightingTexture)
{
    Bytes table;
    table.U32(10);
    for (int i = 0; i < 10; ++i)
        table.U32(0).U32(0).U32(0).U32(0).U32(0x3F800000u).U32(0); // at the origin, facing up
    for (int i = 0; i < 10; ++i)
        table.U32(0); // no form factors
    WriteSystem();
    WriteGIFile(root, TestGuid(), "rsc", true, SystemCore(10, 1, 8, KitGuid(), &table));
    settings->GetEnlightenSceneMapping().m_Renderers.clear();
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    runtime->Update();
    ASSERT_EQ(30u, KitSystem()->GetInputLighting().size());
    Texture2D* lighting = BuildGIDebugTexture(*runtime, KitGuid(), 7);
    ASSERT_NE(nullptr, lighting);
    EXPECT_STREQ("Orvix GI textype:7 (3x4)", lighting->GetName());
    EXPECT_EQ(3, lighting->GetDataWidth());
    EXPECT_EQ(4, lighting->GetDataHeight());
    DestroySingleObject(lighting);
}

// Two probes of one probe set sample the two points: red emission on the
// first point reaches both probes' red coefficients (the light probes see
// them as their realtime part), black takes it back.
TEST_F(RuntimeManagerTest, ProbesFollowTheEmissionOfThePointsTheySample)
{
    const Hash128 probeSetGuid = StringToHash128("5e7");
    Orvix::GameObject* wall = WriteWallSystem();
    WriteGIFile(root, probeSetGuid, "rpc", true, ProbeSetCore(StringToHash128("5e8"), KitGuid(), 2));
    settings->GetGISettings().m_TemporalCoherenceThreshold = 0.01f;

    LightProbes* probes = MakeSceneLightProbes(probeSetGuid);
    ASSERT_NE(nullptr, probes);

    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_EQ(24u, runtime->GetProbeOutput().size());
    ASSERT_NE(nullptr, runtime->GetUpdateManager()->GetWorker().FindProbeSet(ToGeoGuid(StringToHash128("5e8"))));
    ASSERT_TRUE(MakeAlbedoWhite(runtime->GetDataStore(), TestGuid()));
    runtime->SetSynchronousMode(true);
    runtime->Update();
    const std::vector<float> baseline = runtime->GetProbeOutput();
    EXPECT_EQ(std::vector<float>(24, 0.0f), baseline);

    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    const std::vector<float>& lit = runtime->GetProbeOutput();
    const float kY0 = 0.282095f;
    EXPECT_NEAR(kY0 / 0.84f, lit[0], 0.01f);         // probe 0, red constant: point 0 with what comes back
    EXPECT_NEAR(kY0 * 0.4f / 0.84f, lit[12], 0.01f); // probe 1: point 1, lit by the bounce
    EXPECT_EQ(0.0f, lit[4]);                         // no green
    SphericalHarmonicsL2 sh;
    probes->GetProbeSH(0, 1.0f, sh);
    EXPECT_GT(sh.sh[0], 0.1f);

    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    for (size_t i = 0; i < baseline.size(); ++i)
        EXPECT_NEAR(baseline[i], runtime->GetProbeOutput()[i], 1.0f / 255.0f) << i;

    delete runtime; // detaches the output from the probes
    runtime = nullptr;
    probes->GetProbeSH(0, 1.0f, sh);
    EXPECT_EQ(0.0f, sh.sh[0]);
    settings->SetLightProbes(nullptr);
    DestroySingleObject(probes);
    DestroyGameObjectHierarchy(*wall);
}

TEST_F(RuntimeManagerTest, SynchronousModeWithoutSystemsRunsOneStep)
{
    runtime->SetSynchronousMode(true);
    runtime->Update();
    EXPECT_EQ(1u, runtime->GetUpdateStepCount());
}

// The module made one runtime manager and put it in the registry.
TEST(GIRuntime, TheModuleMakesOneRuntimeManager)
{
    EXPECT_TRUE(HasGIRuntime());
    EXPECT_NE(nullptr, GetGIRuntime());
    EXPECT_FALSE(GetGIRuntime()->GetSynchronousMode());
}

// A cube-map core for that environment resolution whose table has faces of
// 2 x 2 texels: texel 0 of face 0 sees point `point` of the kit system
// whole, every other texel sees only the environment.
Enlighten::RadCubeMapCore* CubeMapCore(const Hash128& kitGuid, int environmentResolution, uint32_t point)
{
    Bytes table;
    table.U32(2);
    const float one = 1.0f;
    uint32_t oneBits;
    memcpy(&oneBits, &one, 4);
    for (int texel = 0; texel < 6 * 4; ++texel)
    {
        if (texel != 0)
        {
            table.U32(0);
            continue;
        }
        const Hash128 system = KitGuid();
        table.U32(1);
        table.data.insert(table.data.end(), system.hashData.u8, system.hashData.u8 + 16);
        table.U32(point).U32(oneBits);
    }
    Enlighten::RadCubeMapCore* core = new Enlighten::RadCubeMapCore();
    Bytes header;
    header.U32(0).U32(0).U32(static_cast<uint32_t>(environmentResolution)).U32(0);
    header.data.insert(header.data.end(), kitGuid.hashData.u8, kitGuid.hashData.u8 + 16);
    core->header = header.data;
    Enlighten::DataBlock block;
    block.length = static_cast<uint32_t>(table.data.size());
    block.data = Geo::GeoAlignedMalloc(block.length, 16, "test cube map");
    memcpy(block.data, table.data.data(), block.length);
    core->blocks.push_back(block);
    return core;
}

// Texel (x, y) of a face of the cube map's level 0, decoded from RGBM.
std::vector<float> CubeTexel(const Cubemap& cube, int face, int texel)
{
    const Orvix::SharedTextureData* data = cube.GetTextureData();
    const uint8_t* at = data->GetData() + data->GetImageSize() * face + texel * 4;
    std::vector<float> rgb(3);
    Enlighten::DecodeRGBM(at, static_cast<float>(Enlighten::kOutputRGBMRange), rgb.data());
    return rgb;
}

// A cube map of the data store joins the kit with a texture of its own:
// the texel that sees the wall shows the wall's light, the others the red
// sky; when the data goes, the kit's cube map and its texture go too.
TEST_F(RuntimeManagerTest, CubeMapsShowTheLightTheySeeAndGoWithTheirData)
{
    Orvix::GameObject* wall = WriteWallSystem();
    GameManager* previous = GetManagerPtrFromContext(kRenderSettingsIndex);
    RenderSettings* render = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    render->m_AmbientMode = 3;
    render->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    render->m_AmbientIntensity = 1.0f;
    SetManagerInContext(kRenderSettingsIndex, render);

    const Hash128 cubeGuid = StringToHash128("c0");
    const Hash128 cubeKitGuid = StringToHash128("c1");
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_TRUE(runtime->GetDataStore().AddCubeMapCore(cubeGuid, CubeMapCore(cubeKitGuid, 8, 0)));
    ASSERT_TRUE(MakeAlbedoWhite(runtime->GetDataStore(), TestGuid()));
    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    Hash128 sky;
    sky.hashData.u32[0] = 5;
    runtime->SetEnvironment(sky);
    runtime->SetSynchronousMode(true);
    CapturedConsole console;
    runtime->Update();
    EXPECT_EQ("", console.Text());

    Enlighten::MultithreadCpuWorker& worker = runtime->GetUpdateManager()->GetWorker();
    ASSERT_NE(nullptr, worker.FindCubeMap(ToGeoGuid(cubeKitGuid)));
    EXPECT_EQ(ToGeoGuid(runtime->GetEnvironmentGuid()), worker.FindCubeMap(ToGeoGuid(cubeKitGuid))->GetEnvironmentGuid());
    const int textureID = runtime->GetCubeMapTexture(cubeGuid);
    const Cubemap* cube = ObjectCast<Cubemap>(Object::IDToPointer(textureID));
    ASSERT_NE(nullptr, cube);
    EXPECT_STREQ("Orvix GI cubemap", cube->GetName());

    const std::vector<float>& exitance = static_cast<const Enlighten::CpuSystem*>(KitSystem())->GetSolver().GetExitance();
    ASSERT_GT(exitance[0], 0.5f);
    const std::vector<float> wallTexel = CubeTexel(*cube, 0, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(exitance[c], wallTexel[c], 0.03f) << c;
    for (int face : {0, 3, 5})
    {
        const std::vector<float> skyTexel = CubeTexel(*cube, face, 3);
        EXPECT_NEAR(1.0f, skyTexel[0], 0.03f) << face;
        EXPECT_EQ(0.0f, skyTexel[1]) << face;
    }
    // The next level averages the four: three of sky and the wall's.
    const Orvix::SharedTextureData* data = cube->GetTextureData();
    const uint8_t* level1 = data->GetData() + data->GetImageSize() * 5 + 2 * 2 * 4;
    EXPECT_EQ(data->GetData()[data->GetImageSize() * 5], level1[0]);

    // A frame without changes keeps the cube map and its texture.
    runtime->SetSynchronousMode(false);
    runtime->Update();
    EXPECT_EQ(textureID, runtime->GetCubeMapTexture(cubeGuid));

    runtime->GetDataStore().ClearCubeMaps();
    runtime->Update();
    EXPECT_EQ(nullptr, worker.FindCubeMap(ToGeoGuid(cubeKitGuid)));
    EXPECT_EQ(0, runtime->GetCubeMapTexture(cubeGuid));
    EXPECT_EQ(nullptr, Object::IDToPointer(textureID));

    SetManagerInContext(kRenderSettingsIndex, previous);
    DestroySingleObject(render);
    DestroyGameObjectHierarchy(*wall);
}

// A cube map made for another environment resolution is refused every
// frame and makes no texture; one whose table is short is refused too.
TEST_F(RuntimeManagerTest, CubeMapsThatCannotBeAddedAreReportedEveryFrame)
{
    const struct
    {
        Enlighten::RadCubeMapCore* core;
        const char* error;
    } cases[] = {
        {CubeMapCore(StringToHash128("c1"), 16, 0), "Error adding cube map: Environment resolution is not matching."},
        {CubeMapCore(StringToHash128("c2"), 8, 0), nullptr},
    };
    // The second's table loses its last byte.
    cases[1].core->blocks[0].length -= 1;
    for (const auto& c : cases)
    {
        runtime->GetDataStore().ClearCubeMaps();
        ASSERT_TRUE(runtime->GetDataStore().AddCubeMapCore(StringToHash128("c0"), c.core));
        CapturedConsole console;
        runtime->Update();
        runtime->Update();
        if (c.error != nullptr)
        {
            EXPECT_EQ(2, console.Count(c.error)) << console.Text();
        }
        EXPECT_EQ(2, console.Count("EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps.")) << console.Text();
        EXPECT_EQ(0, runtime->GetUpdateManager()->GetWorker().GetCubeMapCount());
        EXPECT_EQ(0, runtime->GetCubeMapTexture(StringToHash128("c0")));
    }
}

// The kit refuses objects named by the zero GUID, which stands for none:
// each refused add is reported, nothing of it stays in the kit or in the
// manager's sets, and the refused object is released (no texture is left).
TEST_F(RuntimeManagerTest, AnAddTheKitRefusesIsReported)
{
    const Hash128 none;
    WriteSystemFiles(root, TestGuid(), SystemCore(4, 2, 8, none));
    const Hash128 probeSetGuid = StringToHash128("5e7");
    WriteGIFile(root, probeSetGuid, "rpc", true, ProbeSetCore(none, KitGuid(), 2));
    LightProbes* probes = MakeSceneLightProbes(probeSetGuid);
    ASSERT_NE(nullptr, probes);

    CapturedConsole console;
    runtime->OnSceneLoaded("Scenes/Level1");
    // A scene load starts the store afresh: the cube map comes after it.
    ASSERT_TRUE(runtime->GetDataStore().AddCubeMapCore(StringToHash128("c0"), CubeMapCore(none, 8, 0)));
    runtime->Update();
    const char* const reports[] = {
        "Error adding system: Failed to add system to manager.",
        "EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.",
        "Error adding probe set: Failed to add probe set to manager.",
        "EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.",
        "Error adding cube map: Failed to add cube map to manager.",
        "EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps.",
    };
    for (const char* report : reports)
        EXPECT_GE(console.Count(report), 1) << report << "\n" << console.Text();
    const Enlighten::MultithreadCpuWorker& worker = runtime->GetUpdateManager()->GetWorker();
    EXPECT_EQ(0, worker.GetSystemCount());
    EXPECT_EQ(nullptr, worker.FindProbeSet(ToGeoGuid(none)));
    EXPECT_EQ(0, worker.GetCubeMapCount());
    EXPECT_TRUE(runtime->GetLoadedSystems().empty());
    EXPECT_EQ(0, runtime->GetCubeMapTexture(StringToHash128("c0")));

    delete runtime;
    runtime = nullptr;
    settings->SetLightProbes(nullptr);
    DestroySingleObject(probes);
}

// The debug view keeps its texture while the content key holds: the same
// kind again keeps it, another kind or newly sent albedo builds it anew and
// destroys the old one.
TEST_F(RuntimeManagerTest, TheDebugViewRebuildsItsTextureOnlyWhenItsContentChanged)
{
    Orvix::GameObject* wall = WriteWallSystem();
    settings->GetEnlightenSceneMapping().m_Renderers[0].systemId = 0;
    runtime->OnSceneLoaded("Scenes/Level1");
    ASSERT_NE(nullptr, KitSystem());
    GIDebugVisualisationState state;
    state.CycleSkipInstances(0);
    ASSERT_EQ(wall->GetInstanceID(), state.GetObject());
    ASSERT_EQ(KitGuid(), state.GetSystem());

    state.SetTextureKind(1);
    Texture2D* first = state.RefreshTexture(*runtime);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Orvix GI textype:1 (2x1)", first->GetName());
    const int firstID = first->GetInstanceID();
    EXPECT_EQ(first, state.RefreshTexture(*runtime));

    state.SetTextureKind(2);
    Texture2D* emission = state.RefreshTexture(*runtime);
    ASSERT_NE(nullptr, emission);
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
    const int emissionID = emission->GetInstanceID();
    EXPECT_EQ(emission, state.RefreshTexture(*runtime));

    // New emission sent to the kit changes the key.
    ASSERT_TRUE(runtime->SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    runtime->Update();
    Texture2D* rebuilt = state.RefreshTexture(*runtime);
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ(nullptr, Object::IDToPointer(emissionID));

    state.SetTextureKind(5);
    EXPECT_EQ(nullptr, state.RefreshTexture(*runtime));
    state.ForgetTexture();
    DestroyGameObjectHierarchy(*wall);
}
}
