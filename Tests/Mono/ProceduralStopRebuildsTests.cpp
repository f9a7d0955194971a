// ProceduralMaterial.StopRebuilds, whose native body does nothing: a
// generation queued behind a linking pass still runs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Tests/ProceduralMaterials/ProceduralMaterialFixture.h"

void ProceduralMaterial_CUSTOM_StopRebuilds();

namespace procedural_stop_rebuilds_tests
{
std::atomic<bool> s_InPass{false};
std::atomic<bool> s_Release{false};

// Holds the worker inside its linking pass until the test lets it go.
void HoldTheLinkingPass(ProceduralMaterial*)
{
    s_InPass = true;
    for (int tries = 0; tries < 5000 && !s_Release; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class ProceduralStopRebuildsTest : public ProceduralMaterialFixture
{
protected:
    void SetUp() override { SetUpWithPackage(ProceduralKit::WritePackage(MakeBlackWhiteCheckerPackage())); }
    void TearDown() override
    {
        ProceduralMaterial::SetLinkingPushHook(nullptr);
        DestroySubstanceSystem();
        ProceduralMaterialFixture::TearDown();
    }
};

TEST_F(ProceduralStopRebuildsTest, AQueuedGenerationStillRuns)
{
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* linked = MakeMaterialWith("Linked", MixInput());
    ProceduralMaterial::PackSubstances({linked});
    ASSERT_NE(nullptr, linked->GetSubstanceHandle());
    ProceduralMaterial* unlinked = MakeMaterialWith("Unlinked", MixInput());

    s_InPass = false;
    s_Release = false;
    ProceduralMaterial::SetLinkingPushHook(&HoldTheLinkingPass);
    system.QueueSubstance(unlinked);
    for (int tries = 0; tries < 5000 && !s_InPass; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(s_InPass);
    // The worker is held in the linking pass: this request waits in the queue.
    system.QueueSubstance(linked);
    ProceduralMaterial_CUSTOM_StopRebuilds();
    s_Release = true;

    // The frame's update uploads what finished (mode 1, the module's stop,
    // would drop the request if the worker had not taken it yet).
    ProceduralTexture* output = linked->GetTextureOutputs()[0];
    for (int tries = 0; tries < 5000 && !output->HasBeenGenerated(); ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        system.Update(0);
    }
    EXPECT_TRUE(output->HasBeenGenerated());
}
}
