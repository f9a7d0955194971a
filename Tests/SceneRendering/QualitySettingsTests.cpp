/*
 * Checks how a list of quality levels is clamped, applied, stored and read back. The fixture puts
 * an in-memory preference store and a counting screen in the process-wide service slots, then
 * creates one settings object and resets it to its defaults. A test changes the current level or
 * one of its fields and then looks at the places where a level takes effect: the preference map,
 * the screen request count, the texture limit and the anisotropic mode. The data tests write
 * stand-alone structs in older layouts to bytes with a matching type tree and read them into the
 * settings object.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace quality_settings_tests
{
using namespace SceneTransferTest;

// Integer preferences kept in memory, with every write recorded.
class Prefs : public PlatformShellServices
{
public:
    // The map holds the latest value for a key, while the vector also keeps repeats, so a test can
    // tell a second write of the same value from no write.
    bool PlayerPrefsSetInt(const char* key, int value) override
    {
        values[key] = value;
        writes.push_back(value);
        return true;
    }
    // Looks up with find rather than operator[], so reading an absent key returns the caller's
    // default and leaves the map as it was.
    int PlayerPrefsGetInt(const char* key, int defaultValue) override
    {
        auto it = values.find(key);
        return it != values.end() ? it->second : defaultValue;
    }
    std::map<std::string, int> values;
    std::vector<int> writes;
};

// Ignores the requested size and counts the calls, because the tests ask whether a level change
// reached the screen, not what it asked for.
class Screen : public ScreenServices
{
public:
    void RequestResolution(int, int, bool, int) override { ++requests; }
    int requests = 0;
};

// Member order matters here: the overrides are built from the fakes, so the fakes are declared
// first, and C++ destroys members in reverse, which ends the overrides while the fakes still
// exist.
class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID_QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, quality);
        // The tests start from this state: six levels with index 5 current.
        quality->Reset();
    }
    void TearDown() override
    {
        DestroySingleObject(quality);
        // Applying a level changes the process-wide texture limit and anisotropic mode.
        SetMasterTextureLimit(savedTextureLimit, false);
        SetAnisotropicFilteringMode(savedAnisotropicMode, false);
    }

    // Default member initialisers run when the fixture object is built, before SetUp, so both
    // values are read before a test applies a level.
    const int savedTextureLimit = Texture::GetMasterTextureLimit();
    const int savedAnisotropicMode = GetAnisotropicFilteringMode();

    Prefs prefs;
    Screen screen;
    ScopedServiceOverride<PlatformShellServices> prefsOverride{GetPlatformShellServicesSlot(), prefs};
    ScopedServiceOverride<ScreenServices> screenOverride{GetScreenServicesSlot(), screen};
    QualitySettings* quality = nullptr;
};

TEST_F(QualitySettingsTest, ResetGivesSixLevelsWithTheTopOneCurrent)
{
    const std::vector<EngineString> names = quality->GetLevelNames();
    ASSERT_EQ(6u, names.size());
    const char* const expected[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(expected[i], names[i].c_str());
    // Index 5 is the last of six, so the particle budget and light count below belong to
    // "Fantastic".
    EXPECT_EQ(5, quality->GetCurrentIndex());
    EXPECT_EQ(4, quality->GetCurrent().pixelLightCount);
    EXPECT_EQ(4096, quality->GetCurrent().particleRaycastBudget);
    EXPECT_EQ(2, quality->GetLevel(3).shadows);
    EXPECT_EQ(1, quality->GetLevel(3).vSyncCount);
}

TEST_F(QualitySettingsTest, AnEmptyListBecomesOneGoodLevel)
{
    quality->SetLevels({});
    quality->CheckConsistency();
    ASSERT_EQ(1, quality->GetLevelCount());
    EXPECT_STREQ("Good", quality->GetLevel(0).name.c_str());
    EXPECT_EQ(2, quality->GetLevel(0).pixelLightCount);
    EXPECT_FLOAT_EQ(40.0f, quality->GetLevel(0).shadowDistance);
    // Reset had left index 5 current, so 0 shows that the index was brought back inside the
    // one-level list.
    EXPECT_EQ(0, quality->GetCurrentIndex());

    // Without the consistency pass the level operations still have a level.
    quality->SetLevels({});
    // Index 4 is asked for while the list is empty; the result is 0, the one index valid in a list
    // of one.
    quality->SetCurrentIndex(4, true);
    EXPECT_EQ(0, quality->GetCurrentIndex());
    quality->SetLevels({});
    quality->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(1, quality->GetLevelCount());
}

TEST_F(QualitySettingsTest, SetCurrentIndexClampsAndWritesThePreferenceEveryTime)
{
    // Pairs of requested and expected index. The repeated 2 is deliberate: it selects the level
    // that is already current and must still be written.
    const int cases[][2] = {{-3, 0}, {99, 5}, {2, 2}, {2, 2}};
    for (const auto& c : cases)
    {
        quality->SetCurrentIndex(c[0], false);
        EXPECT_EQ(c[1], quality->GetCurrentIndex()) << "index " << c[0];
        EXPECT_EQ(c[1], prefs.values["OrvixGraphicsQuality"]);
    }
    // The clamped values are stored, not the requested -3 and 99. Exactly four entries also mean
    // that the reset in SetUp wrote no preference.
    EXPECT_EQ((std::vector<int>{0, 5, 2, 2}), prefs.writes);
    EXPECT_EQ(0, screen.requests) << "cheap changes never touch the screen";
}

// The request count is cumulative, so an unchanged number after a step means that the step asked
// for nothing.
TEST_F(QualitySettingsTest, ExpensiveChangesReapplyTheResolutionOnlyWhenSamplingOrSyncDiffer)
{
    quality->SetCurrentIndex(0, true); // Fantastic -> Fastest: anti-aliasing and sync differ
    EXPECT_EQ(1, screen.requests);
    quality->SetCurrentIndex(1, true); // Fastest -> Fast: the same
    EXPECT_EQ(1, screen.requests);
    quality->SetCurrentIndex(4, true); // Fast -> Beautiful
    EXPECT_EQ(2, screen.requests);
}

TEST_F(QualitySettingsTest, ApplyingALevelPushesTheMasterTextureLimit)
{
    // Pairs of level and expected limit. Level 0 comes back at the end to show that the limit
    // rises from 0 to 1 again as well as falling.
    const int cases[][2] = {{0, 1}, {3, 0}, {5, 0}, {0, 1}};
    for (const auto& c : cases)
    {
        quality->SetCurrentIndex(c[0], false);
        EXPECT_EQ(c[1], Texture::GetMasterTextureLimit()) << "level " << c[0];
    }

    // The single-field setter applies the level it changes.
    quality->SetTextureQuality(2);
    // The last case left level 0 current with limit 1, so a 2 here comes from the setter, with no
    // separate apply call.
    EXPECT_EQ(2, Texture::GetMasterTextureLimit());
}

// The default levels: no anisotropy, per texture, then forced at the top two.
TEST_F(QualitySettingsTest, ApplyingALevelPushesTheAnisotropicMode)
{
    // The order makes each expected mode differ from the one before it (0, 1, 2, 1, 0), so a level
    // that failed to push its mode would be noticed.
    const int cases[][2] = {{0, 0}, {2, 1}, {5, 2}, {3, 1}, {1, 0}};
    for (const auto& c : cases)
    {
        quality->SetCurrentIndex(c[0], false);
        EXPECT_EQ(c[1], GetAnisotropicFilteringMode()) << "level " << c[0];
    }
}

TEST_F(QualitySettingsTest, SettersKeepFieldsInRange)
{
    // Sample counts go down to the nearest of 0, 2, 4 and 8: 3 becomes 2, 5 becomes 4, and 16
    // stops at 8.
    const int antiAliasing[][2] = {{3, 2}, {1, 0}, {5, 4}, {16, 8}, {2, 2}};
    for (const auto& c : antiAliasing)
    {
        quality->SetAntiAliasing(c[0]);
        EXPECT_EQ(c[1], quality->GetCurrent().antiAliasing) << "anti-aliasing " << c[0];
    }
    // Cascade counts go down to 1, 2 or 4, but not below 1: 3 becomes 2, 0 becomes 1 and 9 becomes
    // 4.
    const int cascades[][2] = {{3, 2}, {0, 1}, {9, 4}};
    for (const auto& c : cascades)
    {
        quality->SetShadowCascades(c[0]);
        EXPECT_EQ(c[1], quality->GetCurrent().shadowCascades) << "cascades " << c[0];
    }
    quality->SetLODBias(-1.0f);
    EXPECT_EQ(0.0f, quality->GetCurrent().lodBias);
    // The components are clamped to 0..1 independently, so the valid 0.5 survives between two that
    // are out of range.
    quality->SetShadowCascade4Split(Vector3f(-1.0f, 0.5f, 2.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.5f, 1.0f), quality->GetCurrent().shadowCascade4Split);
}

TEST_F(QualitySettingsTest, StartUpTakesTheStoredLevelWithinTheList)
{
    const int stored[][2] = {{2, 2}, {-4, 0}, {40, 5}};
    for (const auto& c : stored)
    {
        // Writes the map directly, as if an earlier run had stored the value, then loads again; -4
        // and 40 lie outside the six levels and end at 0 and 5.
        prefs.values["OrvixGraphicsQuality"] = c[0];
        quality->OnCreatedOrLoaded(kAwakeLoadedFromFile);
        EXPECT_EQ(c[1], quality->GetCurrentIndex()) << "stored " << c[0];
    }
    // The applied level of detail is the larger of the stripped limit and the level's own: 2 at
    // first, then 3 once the level's own value passes the stripped 2.
    quality->SetStrippedMaximumLODLevel(2);
    quality->ApplySettings(-1, false);
    EXPECT_EQ(2, quality->GetAppliedMaximumLODLevel());
    quality->SetMaximumLODLevel(3);
    EXPECT_EQ(3, quality->GetAppliedMaximumLODLevel());
}

TEST_F(QualitySettingsTest, RoundTripKeepsTheLevels)
{
    // Select the level before editing it: the budget setter changes the current level, so the 77
    // lands in level 3 and not in level 5.
    quality->SetCurrentIndex(3, false);
    quality->SetParticleRaycastBudget(77);
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(cases[i].label);
        // A new object for each format, not reset, so that one format's result can't hide a
        // failure in the next.
        QualitySettings* copy = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID_QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        CopyThrough(*quality, *copy, cases[i]);
        ASSERT_EQ(6, copy->GetLevelCount());
        EXPECT_EQ(3, copy->GetCurrentIndex());
        EXPECT_EQ(77, copy->GetLevel(3).particleRaycastBudget);
        EXPECT_TRUE(copy->GetLevel(3).softVegetation);
        EXPECT_STREQ("Beautiful", copy->GetLevel(4).name.c_str());
        DestroySingleObject(copy);
    }
}
}

namespace quality_settings_tests
{
// Quality settings as version-4 data stored them: levels without names and
// a default level per platform.
struct VersionFourSettings
{
    int32_t current = 5;
    std::vector<QualitySetting> levels;
    // The mobile default differs from the other three and from the stored current level 5, so the
    // test can tell which field was used.
    int32_t standalone = 3, webPlayer = 3, mobile = 1, editor = 4;
    static const char* GetTypeString() { return "QualitySettings"; }
    // One template serves both the type tree and the byte writer. The order of the calls is the
    // layout of the data, so the two agree.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
    }
};

TEST_F(QualitySettingsTest, VersionFourDataTakesTheMobileLevelAndTheBuiltInNames)
{
    VersionFourSettings old;
    old.levels = QualitySettings::MakeDefaultLevels();
    for (QualitySetting& level : old.levels)
        level.name = "";
    // Changed from the built-in value, so that a 9 after reading proves the level came from the
    // data.
    old.levels[2].pixelLightCount = 9;
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    ReadObjectGuided(*quality, tree, bytes, 0);
    // The object was at 5 and the data also stores 5 as current, so 1 can only come from the
    // mobile field.
    EXPECT_EQ(1, quality->GetCurrentIndex()) << "the mobile default";
    ASSERT_EQ(6, quality->GetLevelCount());
    EXPECT_STREQ("Simple", quality->GetLevel(2).name.c_str());
    EXPECT_EQ(9, quality->GetLevel(2).pixelLightCount);
}
}

namespace quality_settings_tests
{
// A level as older data stored it: only some of today's fields.
struct OldLevel
{
    // Only these two fields are written; the fields left out must keep their built-in values after
    // reading.
    int32_t pixelLightCount = 0;
    float shadowDistance = 0.0f;
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This is the version of a single level, separate from the version that the enclosing
        // settings report.
        transfer.SetVersion(2);
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(shadowDistance, "shadowDistance");
    }
};

// Quality settings as data of version 3 and older stored them: the six
// levels as fields named after them, then a default level per platform.
struct NamedLevelSettings
{
    // A member rather than a constant, so the same layout can be written as version 3 and as
    // version 2.
    int version = 3;
    int32_t current = 5;
    OldLevel levels[6];
    int32_t standalone = 3, webPlayer = 3, mobile = 4, editor = 1;
    static const char* GetTypeString() { return "QualitySettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names become field names in the type tree, and their order gives the list index:
        // "Simple" ends up as level 2.
        static const char* const kNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        transfer.SetVersion(version);
        transfer.Transfer(current, "m_CurrentQuality");
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(levels[i], kNames[i]);
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
    }
};

// Each named level is read over its built-in level; data of version 2 and
// older predates the projection choice and gets projection 0.
TEST_F(QualitySettingsTest, NamedLevelFieldsOfOlderDataBecomeTheList)
{
    struct Case
    {
        int version;
        int expectedProjection;
    };
    const Case cases[] = {{3, 1}, {2, 0}};
    const std::vector<QualitySetting> builtIn = QualitySettings::MakeDefaultLevels();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        NamedLevelSettings old;
        old.version = c.version;
        for (int i = 0; i < 6; ++i)
        {
            // Both fields are present in the data and overwrite the built-in ones, so they start
            // from the built-in values rather than from zero.
            old.levels[i].pixelLightCount = builtIn[i].pixelLightCount;
            old.levels[i].shadowDistance = builtIn[i].shadowDistance;
        }
        old.levels[2].pixelLightCount = 9;
        old.levels[5].shadowDistance = 321.0f;
        // Cut the list to one level first, so that six levels afterwards must have been built from
        // the named fields and not left over from the reset or the previous case.
        quality->SetLevels(std::vector<QualitySetting>(1));
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        ReadObjectGuided(*quality, tree, bytes, 0);
        ASSERT_EQ(6, quality->GetLevelCount());
        EXPECT_EQ(4, quality->GetCurrentIndex()) << "the mobile default";
        EXPECT_STREQ("Good", quality->GetLevel(3).name.c_str());
        EXPECT_EQ(9, quality->GetLevel(2).pixelLightCount);
        EXPECT_FLOAT_EQ(321.0f, quality->GetLevel(5).shadowDistance);
        // Neither the budget nor the anti-aliasing is in the old data, so a match with the
        // built-in level shows that reading filled in only what was stored.
        EXPECT_EQ(builtIn[4].particleRaycastBudget, quality->GetLevel(4).particleRaycastBudget);
        EXPECT_EQ(builtIn[3].antiAliasing, quality->GetLevel(3).antiAliasing);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.expectedProjection, quality->GetLevel(i).shadowProjection) << i;
    }
}
}
