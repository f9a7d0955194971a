/*
 * Checks the steps that carry body poses back to transforms: visiting bodies shallow first,
 * holding message switches off during the write, and blending between two fixed-step poses. The
 * clock fraction runs from 0 to 1, the same range over which a blend moves from the earlier pose
 * to the later one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/PhysicsBodies/BodyWriteBack.h"
#include "Runtime/PhysicsBodies/DepthOrderedLists.h"

namespace body_write_back_tests
{
struct Body
{
    // The node is given its own Body, so walking the linked nodes can lead back to the bodies.
    explicit Body(const char* n) : name(n), node(this) {}
    std::string name;
    IntrusiveListNode<Body> node;
};

TEST(DepthOrderedLists, BodiesComeOutShallowFirstInTheOrderEachDepthGotThem)
{
    Body deep("deep"), root("root"), child("child"), root2("root2"), tooDeep("tooDeep"), negative("negative");
    DepthOrderedLists<Body> lists;
    lists.Add(5, deep.node);
    lists.Add(0, root.node);
    lists.Add(1, child.node);
    lists.Add(0, root2.node);
    lists.Add(1000, tooDeep.node);
    // A negative depth joins list 0, behind root and root2, which were added earlier.
    lists.Add(-3, negative.node);
    std::vector<std::string> order;
    lists.ForEach([&](Body& body) { order.push_back(body.name); });
    EXPECT_EQ((std::vector<std::string>{"root", "root2", "negative", "child", "deep", "tooDeep"}), order);
    // Past the last list: the last one.
    int inLast = 0;
    // Only tooDeep lands here, which shows that depth 5 still has a list before the last.
    lists.List(DepthOrderedLists<Body>::kCount - 1).ForEach([&](Body&) { ++inLast; });
    EXPECT_EQ(1, inLast);
    // A body unlinked on its own leaves the others in place.
    child.node.Unlink();
    order.clear();
    lists.ForEach([&](Body& body) { order.push_back(body.name); });
    EXPECT_EQ(5u, order.size());
    lists.Clear();
    EXPECT_FALSE(root.node.IsLinked());
}

TEST(ScopedBodyWriteBack, TurnsTheSwitchesOffForItsScopeOnly)
{
    TransformMessageSwitches switches;
    {
        // False turns off the transform switch alone; true, as below, turns off both.
        ScopedBodyWriteBack writing(switches, false);
        EXPECT_FALSE(switches.transform);
        EXPECT_TRUE(switches.body) << "the fixed step's write-back leaves the bodies' handlers on";
    }
    EXPECT_TRUE(switches.transform);
    {
        ScopedBodyWriteBack writing(switches, true);
        EXPECT_FALSE(switches.transform);
        EXPECT_FALSE(switches.body);
    }
    EXPECT_TRUE(switches.transform);
    EXPECT_TRUE(switches.body);
}

TEST(BodyInterpolation, TheFractionIsClampedAndKeepsItsPrecisionLateInPlay)
{
    struct Case
    {
        double frame, fixed;
        float step, expected;
    };
    // The fraction is (frame - fixed) / step: 0.01 / 0.02 gives 0.5, a frame before the fixed step
    // gives 0, and a step of 0 gives 1. Near 36000 floats lie about 0.0039 apart, which would turn
    // 0.5 into about 0.586.
    const Case cases[] = {
        {1.01, 1.0, 0.02f, 0.5f},   {0.99, 1.0, 0.02f, 0.0f}, {1.5, 1.0, 0.02f, 1.0f}, {1.0, 1.0, 0.0f, 1.0f},
        // After ten hours a float difference of the clocks would be off by far more.
        {36000.01, 36000.0, 0.02f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, BodyInterpolationFraction(c.frame, c.fixed, c.step), 1e-3f) << c.frame << " " << c.fixed;
}

TEST(BodyInterpolation, APoseBlendsPositionLinearlyAndRotationAlongTheArc)
{
    const Quaternionf quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f); // 90 degrees about y
    Vector3f position;
    Quaternionf rotation;
    // Halfway through a 90 degree turn is 45 degrees, whose quaternion holds the sine and cosine
    // of 22.5 degrees.
    BlendBodyPose(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), Vector3f(2.0f, 4.0f, 0.0f), quarter, 0.5f, position, rotation);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 0.0f), position);
    EXPECT_NEAR(0.38268343f, rotation.y, 1e-5f); // 45 degrees
    EXPECT_NEAR(0.92387953f, rotation.w, 1e-5f);
    BlendBodyPose(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), Vector3f(2.0f, 4.0f, 0.0f), quarter, 3.0f, position, rotation);
    EXPECT_EQ(Vector3f(2.0f, 4.0f, 0.0f), position) << "t past 1 stops at the latest pose";
}
}
