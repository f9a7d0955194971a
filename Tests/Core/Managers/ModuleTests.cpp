/*
 * Checks the places where optional modules plug into the core, and the random state that shares
 * their headers. Slots hold one installed service each, while callback lists of fixed length
 * collect what modules register. Both live for the whole process, so a test that changes one puts
 * it back before it ends. The random tests compare seeding and stepping with values worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/Interfaces/IFrameTimingOverride.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics2D.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace module_tests
{
namespace
{
// An empty body is enough because the test compares the object's address and calls nothing on it.
class FakePhysics : public IPhysics
{
};

void NoOp(void*) {}
}

TEST(ModuleSlots, EmptyUntilAModuleFillsThem)
{
    EXPECT_FALSE(GetPhysicsModuleSlot().IsInstalled());
    EXPECT_FALSE(GetPhysics2DModuleSlot().IsInstalled());
    EXPECT_FALSE(GetAudioModuleSlot().IsInstalled());
    EXPECT_FALSE(GetRaycastModuleSlot().IsInstalled());
    EXPECT_FALSE(GetTextRenderingModuleSlot().IsInstalled());
    EXPECT_FALSE(GetFrameTimingOverrideSlot().IsInstalled());

    FakePhysics physics;
    EXPECT_TRUE(GetPhysicsModuleSlot().Install(&physics));
    EXPECT_EQ(&physics, GetPhysicsModuleSlot().GetInstalled());
    EXPECT_EQ(nullptr, GetAudioModuleSlot().GetInstalled());
    // The slot keeps a pointer to a local object, so it has to be emptied before the test returns.
    // Other tests would also find the slot taken.
    UninstallService(GetPhysicsModuleSlot());
    EXPECT_EQ(nullptr, GetPhysicsModuleSlot().GetInstalled());
}

TEST(ModuleRegistration, EachModuleIsRegisteredOnceInListOrder)
{
    EnsureClassesRegistered(); // the runtime start-up registered the modules already
    EXPECT_TRUE(AreModulesRegistered());
    // Repeated registration must change nothing; if the guard failed, the counts below would grow
    // with each pass.
    for (int i = 0; i < 3; ++i)
        RegisterModulesOnce();
    // Twelve optional modules, each listed once; none of them is built, so none starts.
    EXPECT_EQ(12, GetModuleCallbackCount(kModuleClassRegistrationList));
    EXPECT_EQ(0, GetModuleCallbackCount(kModuleStartList));
    EXPECT_EQ(0, GetModuleCallbackCount(kModuleCleanupList));

    // This program links the core alone: the core area, then the optional
    // modules' stand-ins in their fixed order.
    const std::vector<std::string> expected = {"Core", "UI", "Animation", "Particles", "LegacyParticles",
                                               "Terrain", "Navigation", "TerrainPhysics", "Physics", "Physics2D",
                                               "Audio", "TextRendering", "Umbra"};
    std::vector<std::string> registered;
    // Twelve callbacks go with thirteen names, because the core is listed as a module but adds no
    // class registration callback of its own.
    for (int i = 0; i < GetRegisteredEngineModuleCount(); ++i)
        registered.push_back(GetRegisteredEngineModuleName(i));
    EXPECT_EQ(expected, registered);
}

// Each stand-in is one module object: its stop takes its class list's
// callback out, and its start puts it back once. The core, declared first, is
// walked where the engine's modules are (its stop ends this process's tables).
TEST(ModuleRegistration, EachStandInStopsAndStartsAgainAsOneModule)
{
    EnsureClassesRegistered();
    const std::vector<std::string> expected = {"Core", "UI", "Animation", "Particles", "LegacyParticles", "Terrain",
                                               "Navigation", "TerrainPhysics", "Physics", "Physics2D", "Audio",
                                               "TextRendering", "Umbra"};
    std::vector<std::string> declared;
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
        declared.push_back(GetDeclaredEngineModule(i)->name);
    // This has to be fatal: the loop below relies on the core being at index 0, which it skips.
    ASSERT_EQ(expected, declared);
    for (int i = 1; i < GetDeclaredEngineModuleCount(); ++i)
    {
        const EngineModuleDefinition& module = *GetDeclaredEngineModule(i);
        SCOPED_TRACE(module.name);
        // Read anew for each module. Since every pass restores the list, it starts at 12, drops to
        // 11 on the stop and returns to 12 on the start.
        const int before = GetModuleCallbackCount(kModuleClassRegistrationList);
        StopEngineModule(module);
        EXPECT_FALSE(IsEngineModuleStarted(module));
        EXPECT_EQ(before - 1, GetModuleCallbackCount(kModuleClassRegistrationList));
        StopEngineModule(module); // a second stop finds nothing to undo
        EXPECT_EQ(before - 1, GetModuleCallbackCount(kModuleClassRegistrationList));
        StartEngineModule(module);
        EXPECT_TRUE(IsEngineModuleStarted(module));
        EXPECT_EQ(before, GetModuleCallbackCount(kModuleClassRegistrationList));
    }
}

TEST(ModuleRegistration, ATwentyFirstCallbackIsReportedAndRefused)
{
    // The same function is accepted twenty times, so the list counts entries and does not look for
    // duplicates.
    for (int i = 0; i < kModuleListLength; ++i)
        EXPECT_TRUE(AddModuleCallback(kModuleCleanupList, NoOp)) << i;
    {
        // The capture lasts for this block, which limits it to the message of the refused call.
        CapturedConsole console;
        EXPECT_FALSE(AddModuleCallback(kModuleCleanupList, NoOp));
        EXPECT_NE(std::string::npos, console.Text().find("The callback list \"module cleanup\" is full (20 callbacks)"))
            << console.Text();
    }
    EXPECT_EQ(kModuleListLength, GetModuleCallbackCount(kModuleCleanupList));
    EXPECT_EQ(0, GetModuleCallbackCount(kModuleStartList));
    // Without this the list would stay full for the rest of the process, and the registration test
    // expects it to be empty.
    ClearModuleCallbacks(kModuleCleanupList);
}

TEST(RandomState, SeedRecurrenceAndXorshiftStep)
{
    RandomState state;
    InitializeRandomState(state, 0);
    EXPECT_EQ(0u, state.x);
    EXPECT_EQ(1u, state.y);
    // Each word is the one before times 1812433253 plus 1, modulo 2^32. Seed 0 therefore gives 0,
    // 1, 1812433254 and, after wrapping, 1900727103.
    EXPECT_EQ(1812433254u, state.z);
    EXPECT_EQ(1900727103u, state.w);
    // With x at 0 the step is w ^ (w >> 19): 1900727103 ^ 3625 = 1900725526. For the second step x
    // is 1, which mixes in 1 ^ 2048 ^ 8 = 2057 and gives 1900725046.
    EXPECT_EQ(1900725526u, RandomStateNext(state));
    EXPECT_EQ(1900725046u, RandomStateNext(state));
    // A step moves y, z and w down one place, so after two of them x holds the original z.
    EXPECT_EQ(1812433254u, state.x);
}

TEST(RandomState, GlobalStateIsSeededAtLoad)
{
    RandomState* global = GetGlobalRandomState();
    ASSERT_NE(nullptr, global);
    // The seed is not known here, so the words are checked against each other. That holds only
    // until the first draw from the global state, because a step shifts in a word that does not
    // follow this rule. Unsigned arithmetic wraps just as the seeding does.
    EXPECT_EQ(global->x * 1812433253u + 1u, global->y);
    EXPECT_EQ(global->y * 1812433253u + 1u, global->z);
    EXPECT_EQ(global->z * 1812433253u + 1u, global->w);
}
} // namespace module_tests
