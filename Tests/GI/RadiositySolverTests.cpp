/*
 * Checks the radiosity solver on scenes small enough to work out by hand, then the RGBM encoding
 * and the first-order spherical harmonics projection. Each solver test builds form factors, sends
 * emission, albedo and direct light, then steps the solver and reads its exitance, three floats a
 * patch. The shared two-patch scene also yields a closed-form answer, which the iterated result
 * must match after both are encoded to bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/GIKit/RadiositySolver.h"

namespace radiosity_solver_tests
{
using Enlighten::FormFactor;

// Patch 0 sees patch 1 with factor 0.3, patch 1 sees patch 0 with 0.2.
struct TwoPatches
{
    float emission[6] = {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    float albedo[6] = {0.5f, 0.5f, 0.5f, 0.8f, 0.4f, 0.2f};
    float f01 = 0.3f;
    float f10 = 0.2f;

    void Setup(Enlighten::RadiositySolver& solver) const
    {
        // The outer list is indexed by the receiving patch; each factor names the patch it gathers
        // from.
        solver.Build(2, {{FormFactor{1, f01}}, {FormFactor{0, f10}}});
        solver.SetEmission(emission);
        solver.SetAlbedo(albedo);
        const float none[6] = {};
        solver.SetDirect(none);
    }
    // The fixed point of B = E + albedo F B, solved directly per channel.
    void Reference(float bounceScale, float* out) const
    {
        for (int c = 0; c < 3; ++c)
        {
            const float a0 = albedo[c] * bounceScale * f01;
            const float a1 = albedo[3 + c] * bounceScale * f10;
            // Substituting b1 = e1 + a1 * b0 into b0 = e0 + a0 * b1 leaves b0 alone. Red at scale
            // 1: a0 = 0.15, a1 = 0.16, so b0 = 1 / 0.976, about 1.025, and patch 1 gets about
            // 0.164.
            const float b0 = (emission[c] + a0 * emission[3 + c]) / (1.0f - a0 * a1);
            out[c] = b0;
            out[3 + c] = emission[3 + c] + a1 * b0;
        }
    }
};

TEST(RadiositySolver, TwoPatchesConvergeToTheReferenceWithinOneStepOfRGBM)
{
    TwoPatches scene;
    Enlighten::RadiositySolver solver;
    scene.Setup(solver);
    for (float bounceScale : {1.0f, 0.5f})
    {
        scene.Setup(solver);
        int steps = 0;
        // The cap ends the loop if the solver never settles; the check below 100 then fails.
        while (solver.HasPendingWork(1e-6f) && steps < 100)
        {
            solver.Step(bounceScale);
            ++steps;
        }
        EXPECT_GT(steps, 2);
        EXPECT_LT(steps, 100);
        float reference[6];
        scene.Reference(bounceScale, reference);
        for (int p = 0; p < 2; ++p)
        {
            uint8_t got[4], want[4];
            Enlighten::EncodeRGBM(&solver.GetExitance()[p * 3], 5.0f, got);
            Enlighten::EncodeRGBM(&reference[p * 3], 5.0f, want);
            for (int c = 0; c < 4; ++c)
                EXPECT_LE(std::abs(got[c] - want[c]), 1) << "patch " << p << " channel " << c;
        }
        // The bounce reached patch 1's green, which emits nothing.
        EXPECT_GT(solver.GetExitance()[4], 0.0f);
    }
}

TEST(RadiositySolver, NewInputsMakeWorkPendingAgain)
{
    TwoPatches scene;
    Enlighten::RadiositySolver solver;
    scene.Setup(solver);
    EXPECT_TRUE(solver.HasPendingWork(0.5f));
    EXPECT_FLOAT_EQ(1.0f, solver.Step(1.0f)); // the emission arrives
    while (solver.HasPendingWork(0.01f))
        solver.Step(1.0f);
    EXPECT_FALSE(solver.HasPendingWork(0.01f));
    // Passes whether a small residue is still pending or the next step changes next to nothing.
    EXPECT_TRUE(solver.HasPendingWork(0.0f) || solver.Step(1.0f) <= 0.01f);
    const float direct[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f};
    solver.SetDirect(direct);
    EXPECT_TRUE(solver.HasPendingWork(0.01f));
    solver.Step(1.0f);
    // Patch 1's blue albedo is 0.2, yet the full 2.0 arrives: direct light is added without
    // another albedo factor.
    EXPECT_FLOAT_EQ(2.0f, solver.GetExitance()[5]);
}

TEST(RadiositySolver, FactorsFromPointsOutsideTheSystemAreDropped)
{
    Enlighten::RadiositySolver solver;
    solver.Build(1, {{FormFactor{0, 0.5f}, FormFactor{7, 1.0f}}});
    const float one[3] = {1.0f, 1.0f, 1.0f};
    solver.SetEmission(one);
    solver.SetAlbedo(one);
    const float none[3] = {};
    solver.SetDirect(none);
    solver.Step(1.0f);
    solver.Step(1.0f);
    // Point 0 sees itself by half: 1.0 after the first step, 1 + 0.5 * 1.0 after the second. A
    // third would give 1.75, so the step count matters.
    EXPECT_FLOAT_EQ(1.5f, solver.GetExitance()[0]);
}

TEST(RGBM, EncodingKeepsColoursUpToTheRange)
{
    const float cases[][3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.25f}, {5.0f, 0.0f, 2.5f}, {0.01f, 0.02f, 0.0f}};
    for (const auto& rgb : cases)
    {
        uint8_t encoded[4];
        Enlighten::EncodeRGBM(rgb, 5.0f, encoded);
        float decoded[3];
        Enlighten::DecodeRGBM(encoded, 5.0f, decoded);
        // Colour steps shrink with the stored multiplier: at alpha 51 one step is 5 / 255 * 0.2,
        // about 0.004.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], decoded[c], 5.0f / 255.0f * encoded[3] / 255.0f + 1e-6f) << rgb[c];
    }
    const float bright[3] = {10.0f, 1.0f, 0.0f};
    uint8_t clamped[4];
    Enlighten::EncodeRGBM(bright, 5.0f, clamped);
    EXPECT_EQ(255, clamped[0]);
    EXPECT_EQ(255, clamped[3]);
}

TEST(SphericalHarmonics, OneRedLightFromAboveFillsBandZeroAndY)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float weight[1] = {2.0f};
    const float red[3] = {1.0f, 0.0f, 0.0f};
    float sh[12];
    Enlighten::ProjectL1(up, weight, red, 1, sh);
    EXPECT_NEAR(2.0f * 0.282095f, sh[0], 1e-6f);
    EXPECT_NEAR(2.0f * 0.488603f, sh[1], 1e-6f);
    EXPECT_EQ(0.0f, sh[2]);
    EXPECT_EQ(0.0f, sh[3]);
    // Coefficients come four to a channel, so 4 to 11 are green and blue.
    for (int k = 4; k < 12; ++k)
        EXPECT_EQ(0.0f, sh[k]) << k;
}
}
