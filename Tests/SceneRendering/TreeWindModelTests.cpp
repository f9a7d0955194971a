// The tree wind record's layout and hashes, and the wind model that turns
// a wind vector and the time into the tree shaders' 15 vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWind.h"

namespace tree_wind_model_tests
{
const float* Vec(const SpeedTreeWind& wind, int index) { return wind.GetShaderConstants() + index * 4; }

TEST(TreeWindParams, DefaultsSitAtTheirBytePlaces)
{
    SpeedTreeWindParams params;
    SpeedTreeWind::ResetParams(params);
    const float* f = reinterpret_cast<const float*>(&params);
    EXPECT_EQ(f[0], 5.0f);        // strength response
    EXPECT_EQ(f[1], 2.5f);        // direction response
    EXPECT_EQ(f[3], 1.0f);        // anchor distance scale
    EXPECT_EQ(f[104], 50.0f);     // global height, after the 100 oscillation samples
    EXPECT_EQ(f[126 + 30], 0.3f); // first branch level's turbulence
    EXPECT_EQ(f[192 + 50], 20.0f); // first leaf group's twitch sharpness
    EXPECT_EQ(f[323], -0.5f);     // rolling branch vertical offset
    EXPECT_EQ(f[326], 0.0f);      // gust frequency
    EXPECT_EQ(f[330], 4.0f);      // longest gust hold
    EXPECT_EQ(f[332], 1.0f);      // gust fall scalar
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&params);
    for (int i = 1348; i < 1376; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(ComputeWindParamsHash(params), ComputeCRC32(&params, 1376));
}

TEST(TreeWindParams, EachChangeMovesTheHashesItShould)
{
    SpeedTreeWindParams base;
    SpeedTreeWind::ResetParams(base);
    struct Case
    {
        const char* what;
        void (*change)(SpeedTreeWindParams&);
        bool global;
    };
    const Case cases[] = {
        {"gust frequency", [](SpeedTreeWindParams& p) { p.m_sParams.m_fGustFrequency = 3.0f; }, false},
        {"rolling flag", [](SpeedTreeWindParams& p) { p.m_Options[ROLLING] = true; }, false},
        {"leaf curve sample", [](SpeedTreeWindParams& p) { p.m_sParams.LeafGroup2.m_afTwitchThrow[9] = 1.0f; }, false},
        {"oscillation 0_3", [](SpeedTreeWindParams& p) { p.m_sParams.Oscillation[0][3] = 1.0f; }, true},
        {"preserve shape", [](SpeedTreeWindParams& p) { p.m_Options[GLOBAL_PRESERVE_SHAPE] = true; }, true},
        {"global height", [](SpeedTreeWindParams& p) { p.m_sParams.m_fGlobalHeight = 20.0f; }, true},
    };
    for (const Case& c : cases)
    {
        SpeedTreeWindParams changed = base;
        c.change(changed);
        EXPECT_NE(ComputeWindParamsHash(changed), ComputeWindParamsHash(base)) << c.what;
        EXPECT_EQ(ComputeWindGlobalParamsHash(changed) != ComputeWindGlobalParamsHash(base), c.global) << c.what;
    }
    SpeedTreeWindParams same;
    SpeedTreeWind::ResetParams(same);
    EXPECT_EQ(ComputeWindParamsHash(same), ComputeWindParamsHash(base));
}

TEST(TreeWindModel, CurvesBlendBetweenNeighbouringSamples)
{
    SpeedTreeWind wind;
    const float curve[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct
    {
        float strength, value;
    } cases[] = {{0.5f, 4.5f}, {1.0f, 9.0f}, {0.0f, 0.0f}, {1.0f / 9.0f, 1.0f}};
    for (const auto& c : cases)
    {
        wind.m_FinalStrength = c.strength;
        EXPECT_NEAR(wind.CurveAt(curve), c.value, 1e-5f) << c.strength;
    }
}

TEST(TreeWindModel, AReversalTakesTheDirectionResponseAndPassesThroughZero)
{
    SpeedTreeWind wind;
    wind.Step(true, 0.0);
    wind.SetWindVector(-1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_DOUBLE_EQ(wind.m_DirectionEnd - wind.m_DirectionStart, 2.5);
    EXPECT_EQ(wind.m_MidDirection[0], 0.0f);

    wind.Step(true, 0.5);
    EXPECT_EQ(wind.m_CurrentDirection[0], 1.0f);
    wind.Step(true, 1.25); // u = 0.5: the blend is empty
    EXPECT_EQ(wind.m_CurrentDirection[0], 0.0f);
    EXPECT_TRUE(wind.IsTransitioning());
    wind.Step(true, 2.0);
    EXPECT_EQ(wind.m_CurrentDirection[0], -1.0f);
    wind.Step(true, 3.0);
    EXPECT_FALSE(wind.IsTransitioning());
    EXPECT_FALSE(std::isnan(Vec(wind, 0)[0]));

    // The same vector again does not restart the turn.
    const double end = wind.m_DirectionEnd;
    wind.SetWindVector(-1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(wind.m_DirectionEnd, end);
}

TEST(TreeWindModel, StrengthEasesInAndPhasesAdvanceByTheOscillationRate)
{
    SpeedTreeWind wind;
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 10; ++i)
            wind.m_Params.m_sParams.Oscillation[k][i] = static_cast<float>(k + 1);
    wind.Step(true, 10.0);
    for (float increment : wind.m_PhaseIncrements)
        EXPECT_EQ(increment, 0.0f); // the first step measures no time
    wind.SetWindVector(1.0f, 0.0f, 0.0f, 1.0f);
    // |1 - 0| = 1: the change takes the whole strength response, 5 s.
    EXPECT_DOUBLE_EQ(wind.m_StrengthEnd, 15.0);
    wind.Step(true, 12.5);
    EXPECT_NEAR(wind.m_CurrentStrength, 0.5f, 1e-6f);
    EXPECT_NEAR(wind.m_PhaseIncrements[3], 2.5f * 4.0f, 1e-5f);
    EXPECT_NEAR(Vec(wind, 8)[0], 10.0f, 1e-5f); // phase 3 in its slot
    EXPECT_NEAR(Vec(wind, 0)[3], 0.5f, 1e-6f);
    // Twitch sharpness: 10 × 20 / rate of oscillation 5 (6).
    EXPECT_NEAR(Vec(wind, 10)[1], 200.0f / 6.0f, 1e-4f);

    float phases[10] = {};
    wind.AccumulatePhases(phases);
    EXPECT_NEAR(phases[9], 25.0f, 1e-4f);

    // A disabled step writes the resting table and keeps the phases but its time counts.
    wind.Step(false, 60.0);
    EXPECT_EQ(Vec(wind, 0)[0], 1.0f);
    EXPECT_EQ(Vec(wind, 1)[2], 1.0f);
    EXPECT_EQ(Vec(wind, 14)[3], 1.0f);
    EXPECT_NEAR(wind.m_Phases[3], 10.0f, 1e-5f);
    wind.Step(true, 61.0);
    EXPECT_NEAR(wind.m_PhaseIncrements[0], 1.0f, 1e-6f);
}

TEST(TreeWindModel, AnchorAndSharpnessStayFiniteForDegenerateInput)
{
    SpeedTreeWind wind;
    wind.m_Params.m_sParams.m_fAnchorOffset = 0.0f;
    wind.SetWindVector(0.0f, 0.0f, 0.0f, 0.0f);
    wind.Step(true, 0.0);
    for (int i = 0; i < kWindShaderVectorCount * 4; ++i)
        EXPECT_TRUE(std::isfinite(wind.GetShaderConstants()[i])) << i;
    EXPECT_EQ(Vec(wind, 5)[3], 0.0f); // no branch length: no anchor
    EXPECT_EQ(Vec(wind, 10)[1], 0.0f); // no oscillation: no sharpness

    wind.m_Params.m_fMaxBranchLevel1Length = 2.0f;
    wind.m_Params.BranchWindAnchor[1] = 3.0f;
    wind.SetWindVector(1.0f, 0.0f, 0.0f, 0.0f);
    wind.Step(true, 100.0);
    EXPECT_NEAR(Vec(wind, 5)[3], std::sqrt(13.0f), 1e-5f);
}

TEST(TreeWindModel, GustsNeedAFrequencyAndARiseOfNoLengthStaysFinite)
{
    WindRandomReset();
    SpeedTreeWind calm;
    calm.m_GustingEnabled = true;
    for (int i = 0; i < 200; ++i)
        calm.Step(true, i * 0.1);
    EXPECT_EQ(calm.m_GustValue, 0.0f);

    // Every step starts a gust; with no strength response every rise has no length.
    SpeedTreeWind gusty;
    gusty.m_GustingEnabled = true;
    gusty.m_Params.m_sParams.m_fGustFrequency = 100.0f;
    gusty.m_Params.m_sParams.m_fStrengthResponse = 0.0f;
    gusty.m_Params.m_sParams.m_fGustDurationMin = 0.0f;
    gusty.m_Params.m_sParams.m_fGustDurationMax = 0.0f;
    gusty.m_Params.m_sParams.m_fGustRiseScalar = 0.0f;
    gusty.m_Params.m_sParams.m_fGustFallScalar = 0.0f;
    bool gusted = false;
    for (int i = 0; i < 20; ++i)
    {
        gusty.Step(true, i * 0.1);
        ASSERT_FALSE(std::isnan(gusty.m_GustValue)) << i;
        ASSERT_FALSE(std::isnan(Vec(gusty, 0)[3])) << i;
        gusted = gusted || gusty.m_GustStart > 0.0;
    }
    EXPECT_TRUE(gusted);

    SpeedTreeWind rising;
    rising.m_GustingEnabled = true;
    rising.m_Params.m_sParams.m_fGustFrequency = 100.0f;
    rising.Step(true, 0.0);
    rising.Step(true, 0.1);
    EXPECT_GT(rising.m_GustRiseEnd, 0.1);
    rising.m_Params.m_sParams.m_fGustFrequency = 0.0f; // no second gust
    rising.Step(true, rising.m_GustRiseEnd - 0.001); // nearly at the peak
    EXPECT_GT(rising.m_GustValue, 0.4f);
}

TEST(TreeWindModel, InstanceRecordsClearToZero)
{
    float record[11];
    for (float& v : record)
        v = 7.0f;
    ClearWindInstancePhases(record);
    for (float v : record)
        EXPECT_EQ(v, 0.0f);
}
} // namespace tree_wind_model_tests
