/*
 * Checks the slot that holds one platform function at a time. An install succeeds on an empty slot
 * or with the function already there, and a different one is refused with a console message.
 * Replacing a function therefore means clearing it first, or using the scoped test hook, which
 * restores the earlier one.
 */
#include <gtest/gtest.h>

#include "Platform/Hooks/PlatformHookSlot.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/PlatformHookTestSupport.h"

namespace platform_hook_slot_tests
{
typedef int (*SampleHook)(int value);

int Twice(int value)
{
    return value * 2;
}

int Thrice(int value)
{
    return value * 3;
}

TEST(PlatformHookSlot, HoldsOneFunctionRefusesASecondAndIsClearedByItsInstaller)
{
    PlatformHookSlot<SampleHook> hook("Sample");
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_EQ(nullptr, hook.Get());
    EXPECT_FALSE(hook.Install(nullptr));

    EXPECT_TRUE(hook.Install(&Twice));
    EXPECT_TRUE(hook.Install(&Twice)) << "the same function again changes nothing";
    {
        CapturedConsole console;
        EXPECT_FALSE(hook.Install(&Thrice));
        EXPECT_EQ(1, console.Count("The platform hook Sample is already installed; a second function is refused."))
            << console.Text();
    }
    EXPECT_EQ(6, hook.Get()(3)) << "the first function stays";

    // Clear needs the installed function as its argument, so a caller whose install was refused
    // cannot remove the one in place.
    hook.Clear(&Thrice); // not the installed one: no change
    EXPECT_EQ(&Twice, hook.Get());
    hook.Clear(nullptr);
    EXPECT_EQ(&Twice, hook.Get());
    hook.Clear(&Twice);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_TRUE(hook.Install(&Thrice)) << "a cleared hook takes a new function";
    hook.Clear(&Thrice);
}

TEST(PlatformHookSlot, AScopedTestHookPutsBackWhatWasInstalled)
{
    PlatformHookSlot<SampleHook> hook("Scoped");
    ASSERT_TRUE(hook.Install(&Twice));
    {
        // Install would refuse Thrice while Twice is in place, so the scope has to displace Twice.
        ScopedPlatformHook<SampleHook> scoped(hook, &Thrice);
        EXPECT_EQ(&Thrice, hook.Get());
    }
    EXPECT_EQ(&Twice, hook.Get());
    {
        ScopedPlatformHook<SampleHook> empty(hook, nullptr);
        EXPECT_FALSE(hook.IsInstalled());
    }
    EXPECT_EQ(&Twice, hook.Get());
    hook.Clear(&Twice);
}
}
