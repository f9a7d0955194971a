// Render plug-in delegates: the array delegate hands each event to its
// members, and a member hears each application notification once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIApplication.h"

namespace render_plugin_delegate_tests
{
// Takes part in three events and leaves the rest to the base class, so a test can tell whether an
// event reached a member and how often.
class FrameCounter : public RenderPluginDelegate
{
public:
    void onFrameResolved() override { ++frames; }
    void didBecomeActive() override { ++activations; }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // The handler accepts a null pointer and then changes nothing.
        if (params != nullptr)
            params->msaaSampleCount = 2;
    }
    int frames = 0;
    int activations = 0;
};

TEST(RenderPluginArrayDelegate, HandsEachEventOnlyToTheMembersThatTakeIt)
{
    std::shared_ptr<RenderPluginDelegate> plain1 = std::make_shared<RenderPluginDelegate>();
    std::shared_ptr<FrameCounter> counter = std::make_shared<FrameCounter>();
    std::shared_ptr<RenderPluginDelegate> plain3 = std::make_shared<RenderPluginDelegate>();
    RenderPluginArrayDelegate array;
    // The null entry sits between real members: the walk must skip it and go on. The plain
    // delegates handle none of the events themselves.
    array.setDelegateArray({plain1, counter, nullptr, plain3});
    for (int frame = 0; frame < 3; ++frame)
        array.onFrameResolved();
    EXPECT_EQ(3, counter->frames);

    // None of the starting values is 2, so the count checked below can only come from the member.
    RenderingSurfaceParams params = {0, -1, -1, 0, 0, 0};
    array.onBeforeMainDisplaySurfaceRecreate(&params);
    EXPECT_EQ(2, params.msaaSampleCount) << "a member may change the parameters";
}

TEST(RenderPluginArrayDelegate, MembersHearTheApplicationThroughTheArrayOnce)
{
    // Done before the array subscribes, so that observers left by other tests hear nothing and the
    // array's own subscription stays.
    NSNotificationCenter::DefaultCenter().RemoveAllObservers();
    // Only the address of this surface matters; nothing is drawn into it.
    OrvixDisplaySurfaceBase surface = OrvixDisplaySurfaceBase();
    std::shared_ptr<FrameCounter> member = std::make_shared<FrameCounter>();
    {
        // Lives in an inner block so that its destructor runs before the last notification, while
        // the member lives on to be checked.
        RenderPluginArrayDelegate array;
        array.setDelegateArray({member});
        array.mainDisplayInited(&surface);
        EXPECT_EQ(&surface, array.mainDisplaySurface());
        EXPECT_EQ(&surface, member->mainDisplaySurface()) << "the surface is handed on";
        NSNotificationCenter::DefaultCenter().PostNotification(UIApplicationDidBecomeActiveNotification, nullptr);
        EXPECT_EQ(1, member->activations) << "through the array only, never also as its own subscriber";
        // If a second init subscribed again, the next notification would arrive twice and the
        // count would be 3 instead of 2.
        array.mainDisplayInited(&surface);
        NSNotificationCenter::DefaultCenter().PostNotification(UIApplicationDidBecomeActiveNotification, nullptr);
        EXPECT_EQ(2, member->activations) << "a second init subscribes nothing more";
    }
    // The array delegate is gone: it no longer listens.
    NSNotificationCenter::DefaultCenter().PostNotification(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_EQ(2, member->activations);
}

TEST(RenderPluginArrayDelegate, AnEmptyArrayForwardsNothing)
{
    RenderPluginArrayDelegate array;
    // With no members, forwarding an event must do nothing and return.
    array.onFrameResolved();
    array.willTerminate();
    EXPECT_TRUE(array.delegateArray().empty());
}

// A member that empties the array while it is told: the walk finishes over
// the members it started with, the next one sees the change.
class ArrayEmptier : public RenderPluginDelegate
{
public:
    explicit ArrayEmptier(RenderPluginArrayDelegate* array) : m_Array(array) {}
    void onFrameResolved() override
    {
        ++frames;
        // This drops the array's own reference to this member while its handler is running; the
        // test's shared_ptr keeps the object alive.
        m_Array->setDelegateArray({});
    }
    int frames = 0;

private:
    // Not owned: the array must outlive each event it forwards to this member.
    RenderPluginArrayDelegate* m_Array;
};

TEST(RenderPluginArrayDelegate, AMemberChangingTheArrayDuringAForwardChangesTheNextOne)
{
    RenderPluginArrayDelegate array;
    std::shared_ptr<ArrayEmptier> emptier = std::make_shared<ArrayEmptier>(&array);
    std::shared_ptr<FrameCounter> after = std::make_shared<FrameCounter>();
    // The emptier comes first, so the counter behind it shows whether the walk goes on after the
    // change.
    array.setDelegateArray({emptier, after});
    array.onFrameResolved();
    EXPECT_EQ(1, emptier->frames);
    EXPECT_EQ(1, after->frames);
    // The array is empty by now, so both counts stay at 1.
    array.onFrameResolved();
    EXPECT_EQ(1, emptier->frames);
    EXPECT_EQ(1, after->frames);
}
}
