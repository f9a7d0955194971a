#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Startup/EngineService.h"
#include "Tests/Common/CapturedConsole.h"

namespace hook_slot_tests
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

ORVIX_DEFINE_HOOK_SLOT(Sample, SampleHook)

class SampleService
{
public:
    virtual ~SampleService() {}
};

bool IsListed(const EngineSlotRecord* slot)
{
    for (const EngineSlotRecord* it = GetFirstEngineSlot(); it != nullptr; it = it->GetNext())
        if (it == slot)
            return true;
    return false;
}

TEST(HookSlot, HoldsOneFunctionAndRefusesASecond)
{
    EngineHookSlot<SampleHook>& hook = GetSampleHook();
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_EQ(nullptr, hook.Get());

    EXPECT_TRUE(hook.Install(&Twice));
    EXPECT_TRUE(hook.Install(&Twice)) << "the same function again changes nothing";
    {
        CapturedConsole console;
        EXPECT_FALSE(hook.Install(&Thrice));
        EXPECT_TRUE(console.Contains("The hook Sample is already installed; a second function is refused."))
            << console.Text();
    }
    EXPECT_EQ(6, hook.Get()(3)) << "the first function stays";
    EXPECT_FALSE(hook.Install(nullptr));

    hook.Uninstall(&Thrice); // not the installed one: no change
    EXPECT_EQ(&Twice, hook.Get());
    hook.Uninstall(&Twice);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_EQ(nullptr, hook.Get());
    EXPECT_TRUE(hook.Install(&Thrice)) << "an emptied hook takes a new function";
    hook.Uninstall(&Thrice);
}

TEST(HookSlot, TheRegistryListsSlotsWithTheModuleThatInstalled)
{
    EngineHookSlot<SampleHook>& hook = GetSampleHook();
    EXPECT_TRUE(IsListed(&hook));
    EXPECT_STREQ("Sample", hook.GetName());

    SetInstallingEngineModule("SampleModule");
    ASSERT_TRUE(hook.Install(&Twice));
    SetInstallingEngineModule(nullptr);
    EXPECT_STREQ("SampleModule", hook.GetOwner());
    hook.Uninstall(&Twice);
    EXPECT_STREQ("", hook.GetOwner());

    {
        EngineServiceSlot<SampleService> local("LocalService");
        EXPECT_TRUE(IsListed(&local));
        SampleService service;
        EXPECT_TRUE(local.Install(&service));
        EXPECT_TRUE(local.IsInstalled());
        EXPECT_STREQ("", local.GetOwner()) << "installed outside a module's start";
        local.Uninstall(&service);
        EXPECT_FALSE(local.IsInstalled());
        const EngineSlotRecord* record = &local;
        EXPECT_FALSE(record->IsInstalled());
    }
    // A slot that goes leaves the registry.
    int listed = 0;
    for (const EngineSlotRecord* it = GetFirstEngineSlot(); it != nullptr; it = it->GetNext())
        listed += std::string(it->GetName()) == "LocalService";
    EXPECT_EQ(0, listed);
}
}
