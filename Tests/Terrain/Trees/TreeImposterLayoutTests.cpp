// The imposter texture's strips, the redraw decision and the billboard fade.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Terrain/TreeImposterLayout.h"

namespace tree_imposter_layout_tests
{
TEST(TreeImposterLayout, StripsAndWidthFollowTheAspects)
{
    std::vector<Rectf> areas;
    // The strips take 128, 256 and 256 pixels, aspect 2 getting no more than aspect 1, and 3 more
    // make the total of 643. The texture is 512 wide, and an area is inset by one texel of it at
    // either side, hence + 1/512 and - 2/512.
    EXPECT_EQ(512, LayoutTreeImposters({0.5f, 1.0f, 2.0f}, areas));
    ASSERT_EQ(3u, areas.size());
    EXPECT_FLOAT_EQ(1.0f / 512, areas[0].x);
    EXPECT_FLOAT_EQ(128.0f / 643 - 2.0f / 512, areas[0].width);
    EXPECT_FLOAT_EQ(128.0f / 643 + 1.0f / 512, areas[1].x);
    EXPECT_FLOAT_EQ(256.0f / 643 - 2.0f / 512, areas[2].width);
    EXPECT_EQ(1.0f, areas[2].height);

    // The width is a power of two near the total, up to 2048 for twenty strips; no strips give 0.
    const struct
    {
        std::vector<float> aspects;
        int width;
    } cases[] = {{{1.0f}, 256}, {{1.0f, 1.0f, 1.0f}, 1024}, {std::vector<float>(20, 1.0f), 2048}, {{}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.width, LayoutTreeImposters(c.aspects, areas)) << c.aspects.size();
}

TEST(TreeImposterLayout, AnglesAreComparedWithTheLastDrawing)
{
    const float step = 0.06f * 3.1415927f / 180.0f;
    TreeImposterViewState state;
    bool draw = false;
    EXPECT_TRUE(state.Update(0.0f, 0.0f, true, draw)); // leaves the mip-mapped texture
    EXPECT_TRUE(draw);
    int draws = 0;
    for (int i = 1; i <= 10; ++i)
    {
        state.Update(0.0f, i * step, true, draw);
        draws += draw ? 1 : 0;
    }
    // One step of 0.06 degrees is too small to redraw, two are enough, so every second update
    // draws. Compared with the previous update instead, a slow turn would never redraw.
    EXPECT_EQ(5, draws);

    // A full turn is no turn.
    TreeImposterViewState wrapped;
    wrapped.Update(0.0f, 3.1f, true, draw);
    wrapped.Update(0.0f, 3.1f - 6.2831855f, true, draw);
    EXPECT_FALSE(draw);
}

TEST(TreeImposterLayout, AStillViewGetsOneMipMappedDrawing)
{
    TreeImposterViewState state;
    bool draw = false;
    state.Update(0.5f, 1.0f, true, draw);
    // The first update drew into the plain texture; this many unchanged ones must pass before the
    // switch.
    for (int i = 0; i < kTreeImposterStillFrames; ++i)
    {
        EXPECT_FALSE(state.Update(0.5f, 1.0f, true, draw));
        EXPECT_FALSE(draw);
    }
    EXPECT_TRUE(state.Update(0.5f, 1.0f, true, draw));
    EXPECT_TRUE(draw);
    EXPECT_TRUE(state.usingMipmapped);
    EXPECT_FALSE(state.Update(0.5f, 1.0f, true, draw));
    EXPECT_FALSE(draw);
    EXPECT_TRUE(state.Update(0.6f, 1.0f, true, draw)); // turning: back to the plain texture
    EXPECT_FALSE(state.usingMipmapped);

    TreeImposterViewState fresh;
    EXPECT_FALSE(fresh.Update(0.5f, 1.0f, false, draw)); // not on the device yet: drawn, nothing switched
    EXPECT_TRUE(draw);
    EXPECT_TRUE(fresh.usingMipmapped);
}

TEST(TreeImposterLayout, FadeFollowsThePitch)
{
    const struct
    {
        float degrees, first, second;
    } cases[] = {{30.0f, 1.0f - std::cos(30.0f * 3.1415927f / 180.0f), 0.1f}, {90.0f, 1.0f, 1.0f}, {65.0f, 0.0f, 0.5f}};
    for (const auto& c : cases)
    {
        float fade[2];
        ComputeTreeBillboardFade(c.degrees * 3.1415927f / 180.0f, fade);
        // The first value at 65 degrees is not compared; its 0 just fills the row. The second
        // follows (degrees - 40) / 50 at 65 and 90, giving 0.5 and 1, while 30 degrees gives 0.1
        // instead of a negative value.
        if (c.degrees != 65.0f)
        {
            EXPECT_NEAR(c.first, fade[0], 1e-5f) << c.degrees;
        }
        EXPECT_NEAR(c.second, fade[1], 1e-5f) << c.degrees;
    }
}
} // namespace tree_imposter_layout_tests
