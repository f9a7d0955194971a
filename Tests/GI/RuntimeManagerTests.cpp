#include <gtest/gtest.h>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/SceneRendering/LightmapSettings.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GI/GIFileFixtures.h"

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
        previousSettings = GetManagerPtrFromContext(kLightmapSettingsIndex);
        settings = static_cast<LightmapSettings*>(
            Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, settings);
        SetManagerInContext(kLightmapSettingsIndex, settings);
        EnlightenSystemInformation system;
        system.inputSystemHash = KitGuid();
        system.radiositySystemHash = TestGuid();
        settings->GetEnlightenSceneMapping().m_Systems.push_back(system);
    }
    void TearDown() override
    {
        delete runtime;
        SetManagerInContext(kLightmapSettingsIndex, previousSettings);
        DestroySingleObject(settings);
        GIFolderTest::TearDown();
    }
    // Every file of the test system, its core made for that environment resolution.
    void WriteSystem(int environmentResolution = 8)
    {
        const Hash128 guid = TestGuid();
        WriteGIFile(root, guid, "iws", true, Bytes().Header(15, 16).Block(4).Block(0).Block(0).Block(2).Block(0).Block(0));
        WriteGIFile(root, guid, "vis", false, Bytes().U32(4).U32(1));
        WriteGIFile(root, guid, "rsc", true, SystemCore(4, 2, environmentResolution, KitGuid()));
        WriteGIFile(root, guid, "rnt", false, Bytes().U32(1).U32(1).U32(3));
        WriteGIFile(root, guid, "ecm", false, Bytes().U32(0).U32(0));
        WriteGIFile(root, guid, "taw", false, Bytes().Header(3, 16).Block(4).Block(4));
    }
    Enlighten::BaseSystem* KitSystem()
    {
        return runtime->GetUpdateManager()->GetWorker().FindSystem(ToGeoGuid(KitGuid()));
    }

    GameManager* previousSettings = nullptr;
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* runtime = new EnlightenRuntimeManager();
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

// The module made one runtime manager and put it in the registry.
TEST(GIRuntime, TheModuleMakesOneRuntimeManager)
{
    EXPECT_TRUE(HasGIRuntime());
    EXPECT_NE(nullptr, GetGIRuntime());
    EXPECT_FALSE(GetGIRuntime()->GetSynchronousMode());
}
}
