#include <gtest/gtest.h>

#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Managers/ModuleInterfaces.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace module_tests
{
namespace
{
class FakePhysics : public IPhysics
{
};

int CountEntries(ModuleCallbackList list)
{
    int count = 0;
    for (int i = list; i < list + kModuleListLength; ++i)
        count += GetModuleEventHooks().callbacks[i] != nullptr;
    return count;
}

void NoOp(void*) {}
}

TEST(ModuleSlots, EmptyUntilAModuleFillsThem)
{
    EXPECT_EQ(nullptr, GetPhysicsModule());
    EXPECT_EQ(nullptr, GetPhysics2DModule());
    EXPECT_EQ(nullptr, GetAudioModule());
    EXPECT_EQ(nullptr, GetRaycastModule());
    EXPECT_EQ(nullptr, GetTextRenderingModule());
    EXPECT_EQ(nullptr, GetFrameTimingOverride());

    FakePhysics physics;
    SetPhysicsModule(&physics);
    EXPECT_EQ(&physics, GetPhysicsModule());
    EXPECT_EQ(nullptr, GetAudioModule());
    SetPhysicsModule(nullptr);
    EXPECT_EQ(nullptr, GetPhysicsModule());
}

TEST(ModuleRegistration, EachModuleIsRegisteredOnce)
{
    EnsureClassesRegistered(); // registers the modules on the way
    ModuleEventHooks& hooks = GetModuleEventHooks();
    EXPECT_TRUE(hooks.registered);
    for (int i = 0; i < 3; ++i)
        RegisterModulesOnce(hooks);
    // Twelve modules, each listed once; none of them is built, so none starts.
    EXPECT_EQ(12, CountEntries(kModuleClassRegistrationList));
    EXPECT_EQ(0, CountEntries(kModuleStartList));
    EXPECT_EQ(0, CountEntries(kModuleCleanupList));
}

TEST(ModuleRegistration, ATwentyFirstCallbackIsDropped)
{
    for (int i = 0; i < kModuleListLength; ++i)
        EXPECT_TRUE(AddModuleCallback(kModuleCleanupList, NoOp)) << i;
    EXPECT_FALSE(AddModuleCallback(kModuleCleanupList, NoOp));
    EXPECT_EQ(kModuleListLength, CountEntries(kModuleCleanupList));
    EXPECT_EQ(0, CountEntries(kModuleStartList));
    for (int i = kModuleCleanupList; i < kModuleCleanupList + kModuleListLength; ++i)
        GetModuleEventHooks().callbacks[i] = nullptr;
}

TEST(RandomState, SeedRecurrenceAndXorshiftStep)
{
    RandomState state;
    InitializeRandomState(state, 0);
    EXPECT_EQ(0u, state.x);
    EXPECT_EQ(1u, state.y);
    EXPECT_EQ(1812433254u, state.z);
    EXPECT_EQ(1900727103u, state.w);
    EXPECT_EQ(1900725526u, RandomStateNext(state));
    EXPECT_EQ(1900725046u, RandomStateNext(state));
    EXPECT_EQ(1812433254u, state.x);
}

TEST(RandomState, GlobalStateIsSeededAtLoad)
{
    RandomState* global = GetGlobalRandomState();
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(global->x * 1812433253u + 1u, global->y);
    EXPECT_EQ(global->y * 1812433253u + 1u, global->z);
    EXPECT_EQ(global->z * 1812433253u + 1u, global->w);
}
} // namespace module_tests
