/*
 * Runs one check over a table of hook slots: a slot that holds a function must refuse a second
 * one, report it under the hook's name and keep the first. Each table row turns a typed accessor
 * into plain function pointers through templates, so a single loop can treat slots of different
 * function types alike. The loop calls EnsureClassesRegistered first, because the rows with an
 * owner expect their hook to be installed by then. The slots outlive the check, so an empty one is
 * emptied again afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Containers/Decompressor.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Mono/Behaviours/CollisionArguments.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace hook_slot_install_tests
{
// Two distinct stand-ins of any hook's type: functions, or constant sets of functions.
template<class Function>
struct StandIns;

template<class Result, class... Arguments>
struct StandIns<Result (*)(Arguments...)>
{
    typedef Result (*Function)(Arguments...);
    static int calls;
    static Result FirstCall(Arguments...)
    {
        calls += 1;
        return Result();
    }
    static Result SecondCall(Arguments...)
    {
        calls += 2;
        return Result();
    }
    static Function First() { return &FirstCall; }
    static Function Second() { return &SecondCall; }
};
template<class Result, class... Arguments>
int StandIns<Result (*)(Arguments...)>::calls = 0;

template<class Set>
struct StandIns<const Set*>
{
    static const Set* First()
    {
        // The two sets have equal contents but are separate objects, so their addresses differ,
        // and addresses are what the slot compares here. Being static, they stay valid for as long
        // as a slot may hold them.
        static const Set first{};
        return &first;
    }
    static const Set* Second()
    {
        static const Set second{};
        return &second;
    }
};

// Installs a stand-in where the hook is empty, then offers a second function:
// it must be refused with the hook's name, and the first must stay. What a
// module installed stays untouched. Returns the failures as text.
template<class Function, EngineHookSlot<Function>& (*GetHook)()>
std::string SecondInstallIsRefused()
{
    EngineHookSlot<Function>& hook = GetHook();
    const Function previous = hook.Get();
    std::string failures;
    Function first = previous;
    if (first == nullptr)
    {
        first = StandIns<Function>::First();
        if (!hook.Install(first))
            failures += "the empty hook refused its first function; ";
    }
    {
        // The capture starts after the first install and ends with this block, so the text it
        // holds belongs to the second install.
        CapturedConsole console;
        if (hook.Install(StandIns<Function>::Second()))
            failures += "a second function was taken; ";
        const std::string expected = std::string("The hook ") + hook.GetName() +
                                     " is already installed; a second function is refused.";
        if (!console.Contains(expected.c_str()))
            failures += "the refusal was not reported: " + console.Text() + "; ";
    }
    if (hook.Get() != first)
        failures += "the first function did not stay; ";
    // Takes out only what was put in above; a function found on entry stays installed.
    if (previous == nullptr)
        hook.Uninstall(first);
    // Empty text means success, and several failures can be gathered in one run.
    return failures;
}

// One hook with its types erased: the two function pointers hide the slot's Function type, so
// hooks of different types fit in one array.
struct HookRow
{
    const char* name;
    std::string (*secondInstallIsRefused)();
    // The module whose start installs it; "" for a hook only tests or the shell fill.
    const char* owner;
    // A function rather than a reference, so building the table does not touch the slots; they are
    // reached when the test calls it.
    const EngineSlotRecord& (*record)();
};

// Returns the typed slot as its untyped record, which is enough to ask for the installed state and
// the owner.
template<class Function, EngineHookSlot<Function>& (*GetHook)()>
const EngineSlotRecord& RecordOf()
{
    return GetHook();
}

// The accessor serves twice: as text for failure messages and as a template argument. Because its
// address is a template argument, a Function that differs from the slot's type does not compile.
#define HOOK_ROW(Function, Accessor, Owner) \
    {#Accessor, &SecondInstallIsRefused<Function, &Accessor>, Owner, &RecordOf<Function, &Accessor>}

// An empty owner skips the check that a module installed the hook; it does not demand that the
// slot be empty. A hook missing from this table is not tested, so a new one needs its own row.
const HookRow kHooks[] = {
    HOOK_ROW(DesiredColorSpaceQuery, GetDesiredColorSpaceQueryHook, "Settings"),
    HOOK_ROW(CursorTextureIDFunction, GetCursorTextureIDHook, ""),
    HOOK_ROW(ManagedCollisionMaker, GetManagedCollisionMakerHook, "ScriptBindings"),
    HOOK_ROW(ManagedCollisionMaker, GetManagedCollision2DMakerHook, "ScriptBindings"),
    HOOK_ROW(ControllerHitObjectBuilder, GetControllerHitObjectBuilderHook, "ScriptBindings"),
    HOOK_ROW(LoadedLinksCheck, GetLoadedLinksCheckHook, "Scene"),
    HOOK_ROW(DecompressorFactory, GetDecompressorFactoryHook, ""),
    HOOK_ROW(GfxDeviceFactory, GetGLES20DeviceFactoryHook, "GfxDeviceGLES"),
    HOOK_ROW(GfxDeviceFactory, GetGLES30DeviceFactoryHook, "GfxDeviceGLES"),
    HOOK_ROW(GfxDeviceFactory, GetMetalDeviceFactoryHook, "GfxDeviceMetal"),
    HOOK_ROW(GpuProgramFactory, GetGLES3GpuProgramFactoryHook, "GfxDeviceGLES"),
    HOOK_ROW(GpuProgramFactory, GetGLESGpuProgramFactoryHook, "GfxDeviceGLES"),
    HOOK_ROW(GpuProgramFactory, GetMetalGpuProgramFactoryHook, "GfxDeviceMetal"),
    HOOK_ROW(UnreadableSerializedFileHandler, GetUnreadableSerializedFileHandlerHook, ""),
    HOOK_ROW(PlayMovieHook, GetPlayMovieHook, ""),
    HOOK_ROW(const ScriptBindingHooks*, GetScriptBindingHook, "Mono"),
    HOOK_ROW(StopMovieHook, GetStopMovieHook, ""),
    HOOK_ROW(ConnectionTester::Clock, ConnectionTester::GetClockHook, ""),
    HOOK_ROW(ConnectionTester::PublicAddressCheck, ConnectionTester::GetPublicAddressCheckHook, ""),
    HOOK_ROW(MasterServerInterface::Clock, MasterServerInterface::GetClockHook, ""),
    HOOK_ROW(NetworkManager::Clock, NetworkManager::GetClockHook, ""),
    HOOK_ROW(NetworkManager::ScriptMessageSink, NetworkManager::GetScriptMessageSinkHook, ""),
};

#undef HOOK_ROW

TEST(HookSlotInstall, EveryHookRefusesASecondFunctionAndKeepsWhatItsModuleInstalled)
{
    // Must come before the loop, since rows that name an owner fail if their hook is still empty.
    EnsureClassesRegistered();
    for (const HookRow& row : kHooks)
    {
        const EngineSlotRecord& record = row.record();
        if (row.owner[0] != '\0')
        {
            EXPECT_TRUE(record.IsInstalled()) << row.name << ": its module's start installs it";
            EXPECT_STREQ(row.owner, record.GetOwner()) << row.name;
        }
        // Read before the check, which changes an empty slot for a while: such a slot goes from
        // false to true inside the check and must be false again on return.
        const bool installed = record.IsInstalled();
        EXPECT_EQ("", row.secondInstallIsRefused()) << row.name;
        EXPECT_EQ(installed, record.IsInstalled()) << row.name << ": left as it was";
    }
}
}
