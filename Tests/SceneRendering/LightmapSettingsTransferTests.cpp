/*
 * Checks the default values of LightmapSettings, then that its settings and scene mapping survive
 * being written and read back in each of the shared round-trip cases. The last two tests read
 * records of older versions: small structs with the same type and field names describe themselves
 * through their own Transfer, are written out with a type tree, and are read into a real
 * LightmapSettings. Values are moved off their defaults or off the expected result beforehand, so
 * a field that was not read or converted shows up. Each test creates its settings itself and
 * destroys them at its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace lightmap_settings_transfer_tests
{
using namespace SceneTransferTest;

// Hashes made from different arguments differ in byte 0. Byte 15 is set as well, so a copy that
// loses the end of the hash no longer compares equal.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    hash.hashData.u8[0] = first;
    hash.hashData.u8[15] = 0x5A;
    return hash;
}

// The caller owns the result and hands it to DestroySingleObject.
LightmapSettings* NewSettings()
{
    return static_cast<LightmapSettings*>(
        Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST(LightmapSettings, DefaultsAndReset)
{
    EnsureClassesAndMessagesReady();
    LightmapSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(1, settings->GetLightmapsMode());
    EXPECT_EQ(25, settings->GetRuntimeCPUUsage());
    const GISettings& gi = settings->GetGISettings();
    EXPECT_EQ(1.0f, gi.m_BounceScale);
    EXPECT_EQ(1.0f, gi.m_TemporalCoherenceThreshold);
    EXPECT_EQ(0u, gi.m_EnvironmentLightingMode);
    EXPECT_TRUE(gi.m_EnableBakedLightmaps);
    EXPECT_TRUE(gi.m_EnableRealtimeLightmaps);
    // Both values leave their defaults first, so the checks after Reset see 3 go back to 1 and 100
    // back to 25.
    settings->GetGISettings().m_BounceScale = 3.0f;
    settings->SetRuntimeCPUUsage(100);
    settings->Reset();
    EXPECT_EQ(1.0f, settings->GetGISettings().m_BounceScale);
    EXPECT_EQ(25, settings->GetRuntimeCPUUsage());
    DestroySingleObject(settings);
}

TEST(LightmapSettings, RoundTripKeepsTheSettingsAndTheSceneMapping)
{
    EnsureClassesAndMessagesReady();
    LightmapSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    GISettings& gi = settings->GetGISettings();
    // The values set here differ from the defaults (0.5 against 1, mode 1 against 0, baked off
    // against on, 75 against 25), so a field dropped on the way would read as its default in the
    // copy.
    gi.m_BounceScale = 0.5f;
    gi.m_IndirectOutputScale = 2.0f;
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    settings->SetRuntimeCPUUsage(75);
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenSystemInformation system;
    system.rendererIndex = 0;
    system.rendererSize = 1;
    // Index of the atlas entry added below; GetSystemAtlas has to find it again from the system
    // read back.
    system.atlasIndex = 0;
    // The two hashes differ so that a search by radiosity hash which looked at the input hash
    // would be caught.
    system.inputSystemHash = HashOf(1);
    system.radiositySystemHash = HashOf(2);
    mapping.m_Systems.push_back(system);
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 64;
    mapping.m_SystemAtlases.push_back(atlas);
    EnlightenTerrainChunksInformation chunks;
    chunks.numChunksInX = 4;
    mapping.m_TerrainChunks.push_back(chunks);
    EnlightenRendererInformation renderer;
    // 0.25 occurs only in y, the component checked later, so mixed-up components would show.
    renderer.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.0f, 0.5f);
    renderer.instanceHash = HashOf(3);
    mapping.m_Renderers.push_back(renderer);

    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(cases[i].label);
        // A new target for each case; values read in one case cannot hide a field that the next
        // one loses.
        LightmapSettings* copy = NewSettings();
        CopyThrough(*settings, *copy, cases[i]);
        const GISettings& read = copy->GetGISettings();
        EXPECT_EQ(0.5f, read.m_BounceScale);
        EXPECT_EQ(2.0f, read.m_IndirectOutputScale);
        EXPECT_EQ(1u, read.m_EnvironmentLightingMode);
        EXPECT_FALSE(read.m_EnableBakedLightmaps);
        EXPECT_TRUE(read.m_EnableRealtimeLightmaps);
        EXPECT_EQ(75, copy->GetRuntimeCPUUsage());
        EnlightenSceneMapping& readMapping = copy->GetEnlightenSceneMapping();
        ASSERT_EQ(1u, readMapping.m_Systems.size());
        EXPECT_EQ(HashOf(2), readMapping.m_Systems[0].radiositySystemHash);
        EXPECT_TRUE(readMapping.HasRadiositySystemHash(HashOf(2)));
        // HashOf(1) is present in the mapping, but as the input system hash, so it must not match.
        EXPECT_FALSE(readMapping.HasRadiositySystemHash(HashOf(1)));
        ASSERT_NE(nullptr, readMapping.GetSystemAtlas(&readMapping.m_Systems[0]));
        EXPECT_EQ(64, readMapping.GetSystemAtlas(&readMapping.m_Systems[0])->atlasSize);
        ASSERT_EQ(1u, readMapping.m_Renderers.size());
        EXPECT_EQ(0.25f, readMapping.m_Renderers[0].dynamicLightmapSTInSystem.y);
        EXPECT_EQ(HashOf(3), readMapping.m_Renderers[0].instanceHash);
        EXPECT_EQ(4, readMapping.m_TerrainChunks[0].numChunksInX);
        DestroySingleObject(copy);
    }
    EnlightenSystemInformation badAtlas;
    // The mapping holds one atlas, so index 3 is out of range and gives null, as a null system
    // does.
    badAtlas.atlasIndex = 3;
    EXPECT_EQ(nullptr, mapping.GetSystemAtlas(&badAtlas));
    EXPECT_EQ(nullptr, mapping.GetSystemAtlas(nullptr));
    DestroySingleObject(settings);
}
}

namespace lightmap_settings_transfer_tests
{
// A version-1 record: the dynamic-environment switch where the mode is now
// (absent from the data when `hasSwitch` is false).
struct VersionOneGISettings
{
    float indirectScale;
    // hasSwitch is not part of the record; it decides whether Transfer visits the switch. The type
    // tree and the data both come from this Transfer, so they agree on whether the field exists.
    bool hasSwitch, dynamicEnvironment;
    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(indirectScale, "m_IndirectOutputScale");
        if (hasSwitch)
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        // Pads after the bool so that whatever follows starts at an aligned offset, with or
        // without the switch.
        transfer.Align();
    }
};
// An older LightmapSettings record of the given version: a mode and a version-1 GI record.
struct OldLightmapSettings
{
    // Declaration order serves the brace initialisers in the tests (GI record, mode, version). The
    // order in the data is the one in Transfer, where the mode comes first.
    VersionOneGISettings gi;
    int lightmapsMode;
    int version;
    static const char* GetTypeString() { return "LightmapSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Set ahead of the fields: the reader picks its conversions by this number.
        transfer.SetVersion(version);
        transfer.Transfer(lightmapsMode, "m_LightmapsMode");
        transfer.Transfer(gi, "m_GISettings");
    }
};

TEST(LightmapSettings, AVersionOneRecordGetsTheModesAndLightmapSwitchesOfToday)
{
    EnsureClassesAndMessagesReady();
    const struct
    {
        bool hasSwitch, dynamicEnvironment;
        // The switch turned off gives mode 1; turned on, or absent from the record, it gives mode
        // 0.
        unsigned expectedMode;
    } cases[] = {{true, false, 1u}, {true, true, 0u}, {false, false, 0u}};
    for (const auto& c : cases)
    {
        LightmapSettings* settings = NewSettings();
        ASSERT_NE(nullptr, settings);
        // 7 is none of the expected modes, so even the record without a switch has to make the
        // read write a mode. Baked lightmaps start off for the same reason, as they must come out
        // on.
        settings->GetGISettings().m_EnvironmentLightingMode = 7;
        settings->GetGISettings().m_EnableBakedLightmaps = false;
        OldLightmapSettings old{{2.5f, c.hasSwitch, c.dynamicEnvironment}, 0, 1};
        TypeTree tree;
        GenerateValueTree(old, tree);
        // The tree describes the old layout, so fields are matched by name and the ones the record
        // lacks are left to the version conversion.
        ReadObjectGuided(*settings, tree, WriteSequential(old, 0), 0);
        EXPECT_EQ(c.expectedMode, settings->GetGISettings().m_EnvironmentLightingMode)
            << (c.hasSwitch ? (c.dynamicEnvironment ? "switch on" : "switch off") : "no switch");
        EXPECT_EQ(2.5f, settings->GetGISettings().m_IndirectOutputScale);
        // The old modes all read as the one this player renders; realtime lightmaps did not exist yet.
        EXPECT_EQ(1, settings->GetLightmapsMode());
        EXPECT_TRUE(settings->GetGISettings().m_EnableBakedLightmaps);
        EXPECT_FALSE(settings->GetGISettings().m_EnableRealtimeLightmaps);
        DestroySingleObject(settings);
    }
}

// The record has the same shape as in the test above and only the version differs. Mode 0 still
// becomes 1, but the conversion of the lightmap switches no longer applies: baked keeps the false
// set before the read and realtime its default true, where version 1 turns them to true and false.
TEST(LightmapSettings, AVersionThreeRecordGetsTheModeButKeepsItsLightmapSwitches)
{
    EnsureClassesAndMessagesReady();
    LightmapSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    settings->GetGISettings().m_EnableBakedLightmaps = false;
    OldLightmapSettings old{{2.5f, true, true}, 0, 3};
    TypeTree tree;
    GenerateValueTree(old, tree);
    ReadObjectGuided(*settings, tree, WriteSequential(old, 0), 0);
    EXPECT_EQ(1, settings->GetLightmapsMode());
    EXPECT_FALSE(settings->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_TRUE(settings->GetGISettings().m_EnableRealtimeLightmaps);
    DestroySingleObject(settings);
}
}
