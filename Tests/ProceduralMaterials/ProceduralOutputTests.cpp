// How finished outputs reach their textures: the kit's output callback, the
// output map of the computation under way, and the results it fills.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Tests/ProceduralMaterials/ProceduralMaterialFixture.h"

namespace proceduraloutput_tests
{
namespace
{
class ProceduralOutputTest : public ProceduralMaterialFixture
{
protected:
    void SetUp() override { SetUpWithPackage(ProceduralKit::WritePackage(MakeBlackWhiteCheckerPackage())); }

    // Pushes the texture's current output and starts the kit on this thread.
    static void Compute(SubstanceHandle_* handle, unsigned uid)
    {
        ASSERT_EQ(0, substanceHandlePushOutputs(handle, kProceduralPushByUID, &uid, 1, 0));
        ASSERT_EQ(0, substanceHandleStart(handle, 0));
        ASSERT_EQ(0, substanceHandleFlush(handle));
    }
};

TEST_F(ProceduralOutputTest, EachFinishedOutputGoesToTheTextureTheComputationWaitsForItWith)
{
    ProceduralMaterial* material = MakeMaterialWith("Bricks", MixInput());
    ProceduralMaterial::PackSubstances({material});
    SubstanceHandle_* handle = material->GetSubstanceHandle();
    ASSERT_NE(nullptr, handle);
    ProceduralTexture* texture = material->GetTextureOutputs()[0];
    const unsigned uid = texture->GetCurrentUID();

    std::vector<ProceduralMaterial::OutputResult> results;
    SubstanceComputation computation;
    computation.material = material;
    computation.handle = handle;
    computation.results = &results;
    {
        SubstanceComputationScope scope(computation);
        EXPECT_EQ(&computation, SubstanceComputationScope::Current());

        // An output the map does not hold is left alone, silently.
        CapturedConsole quiet;
        Compute(handle, uid);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ("", quiet.Text());

        // Mapped, it is fetched while the kit runs: the start returns with the result in place.
        computation.outputMap[uid] = texture;
        Compute(handle, uid);
        ASSERT_EQ(1u, results.size());
        EXPECT_EQ(texture, results[0].texture);
        ASSERT_NE(nullptr, results[0].pixels);
        EXPECT_EQ(4, results[0].width);
        EXPECT_EQ(4, results[0].height);
        EXPECT_EQ(255, static_cast<const uint8_t*>(results[0].pixels)[2 * 4]); // the white cell

        // Computed again, the texture keeps one result, with the new pixels.
        Compute(handle, uid);
        ASSERT_EQ(1u, results.size());
        EXPECT_NE(nullptr, results[0].pixels);

        // A mapped texture that no longer has that output UID (relinked meanwhile) takes nothing.
        texture->SetCurrentUID(uid + 1000);
        CapturedConsole console;
        Compute(handle, uid);
        char expected[80];
        std::snprintf(expected, sizeof(expected), "Received Substance output %08x with no associated texture", uid);
        EXPECT_TRUE(console.Contains(expected)) << console.Text();
        texture->SetCurrentUID(uid);
        EXPECT_EQ(1u, results.size());
        EXPECT_FALSE(computation.fetchFailed);
    }
    EXPECT_EQ(nullptr, SubstanceComputationScope::Current());
    ProceduralMaterial::FreeResults(results);

    // Outside a computation, or for another handle, the callback delivers nowhere.
    ProceduralMaterial* other = MakeMaterialWith("Tiles", MixInput());
    ProceduralMaterial::PackSubstances({other});
    ASSERT_NE(nullptr, other->GetSubstanceHandle());
    Compute(handle, uid);
    computation.outputMap[uid] = texture;
    {
        SubstanceComputationScope scope(computation);
        Compute(other->GetSubstanceHandle(), other->GetTextureOutputs()[0]->GetCurrentUID());
    }
    EXPECT_TRUE(results.empty());
}

TEST_F(ProceduralOutputTest, AComputationMapsTheOutputsItPushesAndUploadsWhatTheCallbackFetched)
{
    // Through the substance system: both outputs of a readable material are computed and uploaded.
    ProceduralMaterial* material = MakeMaterialWith("Bricks", MixInput());
    ProceduralTexture* second = Make<ProceduralTexture>(ClassID_ProceduralTexture);
    second->SetSubstanceTextureUID(uint64_t(20) << 32 | 20);
    second->SetOutputFormat(1);
    second->RefreshFormat();
    material->SetTextures({material->GetTextureOutputs()[0], second});
    material->SetReadable(true);
    CapturedConsole console;
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    for (ProceduralTexture* t : material->GetTextureOutputs())
    {
        EXPECT_TRUE(t->HasBeenGenerated());
        EXPECT_EQ(4, t->GetUploadedParameters().width);
    }
    EXPECT_NE(material->GetTextureOutputs()[0]->GetCurrentUID(), second->GetCurrentUID());
    EXPECT_FALSE(console.Contains("Received Substance output")) << console.Text();
    EXPECT_FALSE(console.Contains("Failed to retrieve substance texture data")) << console.Text();
}

TEST(SubstanceJobResults, RecordsReplaceTheResultsOfTheComputationUnderWay)
{
    auto block = [] { return std::malloc(16); };
    std::vector<ProceduralMaterial::OutputResult> results = {{nullptr, block(), 4, 4, 1}};
    void* kept = block();
    std::vector<ProceduralMaterial::OutputResult> records = {{nullptr, kept, 2, 2, 1}};
    SubstanceComputation computation;
    computation.results = &results;
    {
        SubstanceComputationScope scope(computation);
        SubstanceSystem::SetCurrentJobResults(records);
    }
    EXPECT_TRUE(records.empty()); // taken over
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(kept, results[0].pixels);
    EXPECT_EQ(2, results[0].width);
    ProceduralMaterial::FreeResults(results);

    // Without a computation the records have nowhere to go and are freed.
    records = {{nullptr, block(), 1, 1, 1}};
    SubstanceSystem::SetCurrentJobResults(records);
    EXPECT_TRUE(records.empty());
}
} // namespace
} // namespace proceduraloutput_tests
