/*
 * Checks which place on a texture sheet a particle shows, as a position from 0 up to but not
 * including 1 across all tiles. MakeAged builds a stopped system whose particles have chosen ages
 * and a straight progress curve; a test then changes the sheet settings, and SheetPositions
 * computes the render values directly, without running a frame. Ages thus stay exactly as set. The
 * validation test needs no system and works on a bare UVModule.
 */
#include <cmath>
#include <set>

#include "Tests/Particles/ParticleTestSupport.h"

namespace texture_sheet_tests
{
using namespace ParticleTest;

// frameOverTime as the straight line from 0 at birth to 1 at death.
void SetLinearProgress(MinMaxCurve& curve)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    // Slopes of 1 at both keys make the segment straight. With flat slopes the curve would ease in
    // and out, and a quarter of the life would read about 0.16 instead of 0.25.
    for (Keyframe& k : keys)
        k.inSlope = k.outSlope = 1.0f;
    curve.maxCurve.Assign(keys, keys + 2);
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 1.0f;
    // Built last, from the finished curve and state.
    curve.isOptimized = curve.BuildOptimized();
}

class TextureSheetTest : public ParticleFixture
{
protected:
    // One particle per age, each given as the fraction of its life lived.
    ParticleSystem* MakeAged(const std::vector<float>& ages)
    {
        ParticleSystem* system = MakeSystem("Sheet");
        // MakeSystem has already recorded the failure; callers assert on the null before they use
        // the result.
        if (system == nullptr)
            return nullptr;
        std::vector<ParticleSystemParticle> particles(ages.size());
        for (size_t i = 0; i < ages.size(); ++i)
        {
            ParticleSystemParticle& p = particles[i];
            p = ParticleSystemParticle();
            p.startLifetime = 4.0f;
            // lifetime counts down, so an age of 0.25 leaves 4 x 0.75 = 3 s.
            p.lifetime = 4.0f * (1.0f - ages[i]);
            // Fixed, distinct seeds keep the random rows the same from run to run.
            p.randomSeed = static_cast<uint32_t>(1000 + 7919 * i);
            p.size = 1.0f;
        }
        system->SetParticles(particles.data(), static_cast<int>(particles.size()));
        UVModule& sheet = system->GetUVModule();
        sheet.SetEnabled(true);
        sheet.tilesX = 4;
        sheet.tilesY = 2;
        SetLinearProgress(sheet.frameOverTime);
        return system;
    }

    static std::vector<float> SheetPositions(ParticleSystem& system)
    {
        ParticleRenderValues values;
        const size_t n = system.GetParticles().array_size();
        // Covers all particles of the system; the positions are copied out because values ends
        // with this function.
        system.ComputeRenderValues(system.GetParticles(), values, 0, n);
        return std::vector<float>(values.sheetPositions.begin(), values.sheetPositions.end());
    }
};

TEST_F(TextureSheetTest, WholeSheetProgressRepeatsPerCycle)
{
    struct Case
    {
        const char* label;
        float cycles;
        float age;
        float expected;
    };
    const Case cases[] = {
        {"half a life", 1.0f, 0.5f, 0.5f},
        {"two cycles at half a life: the second cycle starts", 2.0f, 0.5f, 0.0f},
        {"two cycles at three quarters", 2.0f, 0.75f, 0.5f},
        {"a quarter", 1.0f, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // Each case gets a system of its own; the fixture destroys them together in TearDown.
        ParticleSystem* system = MakeAged({c.age});
        ASSERT_NE(nullptr, system);
        // The position is the fractional part of progress x cycles: 0.75 x 2 = 1.5 gives 0.5, and
        // 0.5 x 2 = 1 gives 0.
        system->GetUVModule().cycles = c.cycles;
        const std::vector<float> positions = SheetPositions(*system);
        ASSERT_EQ(1u, positions.size());
        EXPECT_NEAR(c.expected, positions[0], 1e-4f) << c.label;
    }
}

TEST_F(TextureSheetTest, AProgressOfExactlyOneWrapsToTheFirstFrame)
{
    ParticleSystem* system = MakeAged({0.3f});
    ASSERT_NE(nullptr, system);
    // A fresh curve drops the straight line set by MakeAged, so the progress is 1 whatever the
    // particle's age.
    system->GetUVModule().frameOverTime = MinMaxCurve();
    system->GetUVModule().frameOverTime.SetScalar(1.0f);
    EXPECT_FLOAT_EQ(0.0f, SheetPositions(*system)[0]);
}

TEST_F(TextureSheetTest, ASingleRowRunsAcrossItsRowOnly)
{
    ParticleSystem* system = MakeAged({0.0f, 0.25f, 0.5f, 0.999f});
    ASSERT_NE(nullptr, system);
    UVModule& sheet = system->GetUVModule();
    sheet.animationType = 1;
    sheet.randomRow = false;
    // With two rows, row 1 covers 0.5 to 1. The position is (row + progress) / tilesY, so a
    // quarter of the life gives (1 + 0.25) / 2 = 0.625.
    sheet.rowIndex = 1;
    const std::vector<float> positions = SheetPositions(*system);
    EXPECT_NEAR(0.5f, positions[0], 1e-5f);
    EXPECT_NEAR(0.625f, positions[1], 1e-5f);
    EXPECT_NEAR(0.75f, positions[2], 1e-5f);
    // Reaching 1 would leave the row, and the sheet with it.
    EXPECT_LT(positions[3], 1.0f);
    EXPECT_GT(positions[3], 0.99f);
}

TEST_F(TextureSheetTest, ARandomRowStaysWithItsParticleAndRowsAreSpread)
{
    std::vector<float> ages(64, 0.0f);
    ParticleSystem* system = MakeAged(ages);
    ASSERT_NE(nullptr, system);
    UVModule& sheet = system->GetUVModule();
    sheet.animationType = 1;
    sheet.randomRow = true;
    // Four rows instead of MakeAged's two, so a row is 0.25 wide and a newborn particle sits at
    // row / 4.
    sheet.tilesY = 4;
    const std::vector<float> atBirth = SheetPositions(*system);
    std::set<int> rows;
    // The small addition keeps a position rounded just below a row's start from being floored into
    // the row before.
    for (float p : atBirth)
        rows.insert(static_cast<int>(std::floor(p * 4.0f + 1e-4f)));
    EXPECT_EQ((std::set<int>{0, 1, 2, 3}), rows);
    // Later in life each particle is further along the same row.
    for (size_t i = 0; i < ages.size(); ++i)
        system->GetParticles().lifetime[i] = 2.0f;
    const std::vector<float> later = SheetPositions(*system);
    for (size_t i = 0; i < ages.size(); ++i)
    {
        // With 2 of 4 s left the progress is 0.5, which is half a row, or 0.125. The row itself
        // must not depend on age, or particles would jump between rows as they live.
        EXPECT_NEAR(atBirth[i] + 0.5f * 0.25f, later[i], 1e-5f) << i;
        EXPECT_EQ(std::floor(atBirth[i] * 4.0f + 1e-4f), std::floor(later[i] * 4.0f + 1e-4f)) << i;
    }
}

TEST_F(TextureSheetTest, ValidationKeepsTheSettingsUsable)
{
    // Tile counts are at least 1, the row stays within 0 to tilesY - 1, and the type is held to 0
    // or 1. Cycles lose their fraction and are at least 1 (2.7 becomes 2, 0.5 becomes 1), and the
    // progress scalar is held to 0..1.
    struct Case
    {
        int tilesX, tilesY, rowIndex, animationType;
        float cycles, scalar;
        int expectedX, expectedY, expectedRow, expectedType;
        float expectedCycles, expectedScalar;
    } cases[] = {
        {0, 2, 5, 3, 2.7f, 1.5f, 1, 2, 1, 1, 2.0f, 1.0f},
        {-3, 0, -1, -2, 0.5f, -0.5f, 1, 1, 0, 0, 1.0f, 0.0f},
        {4, 3, 2, 1, -3.0f, 0.25f, 4, 3, 2, 1, 1.0f, 0.25f},
        {2, 2, 1, 0, std::nanf(""), std::nanf(""), 2, 2, 1, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        UVModule sheet;
        sheet.tilesX = c.tilesX;
        sheet.tilesY = c.tilesY;
        sheet.rowIndex = c.rowIndex;
        sheet.animationType = c.animationType;
        sheet.cycles = c.cycles;
        sheet.frameOverTime.SetScalar(c.scalar);
        // NaN compares false with every number, so a plain range test could let it through; the
        // last case requires 1 cycle and a scalar of 0 instead.
        sheet.Validate();
        EXPECT_EQ(c.expectedX, sheet.tilesX);
        EXPECT_EQ(c.expectedY, sheet.tilesY);
        EXPECT_EQ(c.expectedRow, sheet.rowIndex);
        EXPECT_EQ(c.expectedType, sheet.animationType);
        EXPECT_FLOAT_EQ(c.expectedCycles, sheet.cycles);
        EXPECT_FLOAT_EQ(c.expectedScalar, sheet.frameOverTime.GetScalar());
    }
}
}
