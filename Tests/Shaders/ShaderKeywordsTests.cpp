/*
 * Checks the keyword table, which gives each shader keyword name an index, and the masks that hold
 * one bit per index. The table is shared by the whole process, so the fixture resets it around
 * each test and new names take the indexes after the built-in ones. The tests go from single
 * lookups, through masks and their text form, to a table filled to its limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Common/CapturedConsole.h"

namespace shader_keywords_tests
{
// Each test starts from a table holding the built-in keywords only.
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override { CleanupShaderKeywords(); }
    void TearDown() override { CleanupShaderKeywords(); }
};

TEST_F(ShaderKeywordsTest, BuiltinKeywordsHoldTheirIndexes)
{
    EXPECT_EQ(0, GetOrCreateShaderKeyword("SPOT"));
    EXPECT_EQ(3, GetOrCreateShaderKeyword("POINT"));
    EXPECT_EQ(20, GetOrCreateShaderKeyword("FOG_LINEAR"));
    EXPECT_EQ(27, GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE"));
    // The built-in keywords take indexes 0 to 27, so the first new name gets 28. Asking again
    // returns the same index and adds no second entry.
    EXPECT_EQ(28, GetOrCreateShaderKeyword("MY_KEYWORD"));
    EXPECT_EQ(28, GetOrCreateShaderKeyword("MY_KEYWORD"));
    // Lookup by name is case-sensitive, and a miss registers nothing: index 29 still has an empty
    // name below.
    EXPECT_EQ(-1, FindShaderKeyword("point"));
    EXPECT_STREQ("MY_KEYWORD", GetShaderKeywordName(28));
    EXPECT_STREQ("", GetShaderKeywordName(29));
    // Words hold 32 bits, so the 29 keywords registered here (0 to 28) fit in one.
    EXPECT_EQ(1, GetShaderKeywordWordCount());
}

// The loops set built-in keywords by these constants, never by name.
TEST_F(ShaderKeywordsTest, TheNamedBuiltinIndexesAreTheRegisteredOnes)
{
    const struct
    {
        int constant;
        const char* name;
    } cases[] = {{kKeywordSpot, "SPOT"},
                 {kKeywordPointCookie, "POINT_COOKIE"},
                 {kKeywordShadowsOff, "SHADOWS_OFF"},
                 {kKeywordShadowsSingleCascade, "SHADOWS_SINGLE_CASCADE"},
                 {kKeywordLightmapOff, "LIGHTMAP_OFF"},
                 {kKeywordLightmapOn, "LIGHTMAP_ON"},
                 {kKeywordDirLightmapOff, "DIRLIGHTMAP_OFF"},
                 {kKeywordDirLightmapCombined, "DIRLIGHTMAP_COMBINED"},
                 {kKeywordDirLightmapSeparate, "DIRLIGHTMAP_SEPARATE"},
                 {kKeywordDynamicLightmapOff, "DYNAMICLIGHTMAP_OFF"},
                 {kKeywordDynamicLightmapOn, "DYNAMICLIGHTMAP_ON"},
                 {kKeywordFogExp2, "FOG_EXP2"},
                 {kKeywordVertexLightOn, "VERTEXLIGHT_ON"},
                 {kKeywordHDROn, "ORVIX_HDR_ON"},
                 {kKeywordLODFadePercentage, "LOD_FADE_PERCENTAGE"},
                 {kKeywordLODFadeCrossfade, "LOD_FADE_CROSSFADE"}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, GetShaderKeywordName(c.constant)) << c.constant;
    // The counter runs on across calls, so only its growth is compared. Both ways of asking by
    // name count as a lookup, even when the keyword exists already.
    const uint64_t before = GetShaderKeywordLookupCount();
    FindShaderKeyword("SPOT");
    GetOrCreateShaderKeyword("SPOT");
    EXPECT_EQ(before + 2, GetShaderKeywordLookupCount());
}

TEST_F(ShaderKeywordsTest, MasksListSortedNames)
{
    KeywordMask mask;
    // Bit 3 is POINT and bit 21 is FOG_EXP. The text is sorted by name, so FOG_EXP comes first
    // although its bit is higher.
    mask.Set(3);
    mask.Set(21);
    std::string text;
    KeywordMaskToString(mask, text);
    EXPECT_EQ("FOG_EXP POINT", text);

    KeywordMask parsed;
    // A bit set beforehand shows that parsing replaces the mask and does not add to it; an empty
    // string therefore clears it.
    parsed.Set(5);
    KeywordMaskFromString("  POINT  FOG_EXP ", parsed);
    EXPECT_EQ(mask, parsed);
    KeywordMaskFromString("", parsed);
    EXPECT_EQ(KeywordMask(), parsed);

    std::vector<std::string> names = {"B", "A"};
    // Plain joining keeps the order given, while the sorting form puts A before B.
    JoinKeywordNames(names, text);
    EXPECT_EQ("B A", text);
    SortAndJoinKeywordNames(names, text);
    EXPECT_EQ("A B", text);
}

TEST_F(ShaderKeywordsTest, KeywordsPastTheLimitAreIgnored)
{
    // Fills indexes 28 to 127 with K28 to K127, so all 128 places are taken and the masks need 128
    // / 32 = 4 words.
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(i, GetOrCreateShaderKeyword(("K" + std::to_string(i)).c_str()));
    EXPECT_EQ(4, GetShaderKeywordWordCount());

    CapturedConsole console;
    // Forgets which messages were already reported, so the refusal below prints even if an earlier
    // test caused the same one.
    ClearReportMessageOnce();
    EXPECT_EQ(-1, GetOrCreateShaderKeyword("ONE_TOO_MANY"));
    EXPECT_EQ(-1, GetOrCreateShaderKeyword("ONE_TOO_MANY"));
    const std::string output = console.Text();
    const std::string message = "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.";
    ASSERT_NE(std::string::npos, output.find(message));
    // The first and last positions are equal only if two refused calls printed the message once.
    EXPECT_EQ(output.find(message), output.rfind(message));
    // The registered keywords follow in name order, not in index order.
    std::vector<std::string> registered;
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        registered.push_back(GetShaderKeywordName(i));
    std::sort(registered.begin(), registered.end());
    std::string listed = "Keywords used in project now:";
    for (const std::string& name : registered)
        listed += " " + name;
    EXPECT_NE(std::string::npos, output.find(listed)) << output;

    // No bit aliases the 128th keyword.
    KeywordMask mask;
    KeywordMaskFromString("ONE_TOO_MANY", mask);
    EXPECT_EQ(KeywordMask(), mask);
    EXPECT_FALSE(IsKeywordEnabled(mask, "ONE_TOO_MANY"));
    // Bit 127 is where a refused name's index of -1 would land if it were wrapped into the 128-bit
    // range, so the name is tested again with that bit set.
    mask.Set(127);
    EXPECT_TRUE(IsKeywordEnabled(mask, "K127"));
    EXPECT_FALSE(IsKeywordEnabled(mask, "ONE_TOO_MANY"));
    EXPECT_STREQ("K127", GetShaderKeywordName(127));
}
}
