/*
 * Runs one install rule against each engine service slot listed in a table, then probes what a few
 * module slots answer while nothing is installed in them. Each table row pairs a name with its own
 * instantiation of the same check template, so a single test can walk the rows through a function
 * pointer. The slots are shared with the rest of the program, so the check empties a slot before
 * testing it and puts the earlier implementation back before the next row runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Bundles/Web/WebRequestServices.h"
#include "Runtime/Core/Managers/Interfaces/IAnimation.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/Interfaces/IEnlighten.h"
#include "Runtime/Core/Managers/Interfaces/IFrameTimingOverride.h"
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics2D.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainPhysics.h"
#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Services/AdvertisingServices.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/DisplayServices.h"
#include "Runtime/Core/Services/GIServices.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/HandheldServices.h"
#include "Runtime/Core/Services/NetworkServices.h"
#include "Runtime/Core/Services/NotificationServices.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/SocialServices.h"
#include "Runtime/Core/Services/TextRenderingServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Tests/Common/CapturedConsole.h"

namespace service_slot_tests
{
namespace
{
// The install rule of one slot, whatever this program's subsystems put in it:
// what was installed is taken out first and put back afterwards.
template<class Interface, EngineServiceSlot<Interface>& (*Accessor)()>
void CheckInstallRule(const std::string& name)
{
    // The accessor is a template argument rather than a parameter, so each instantiation has the
    // same plain signature and fits the function pointer in SlotCase.
    EngineServiceSlot<Interface>& slot = Accessor();
    // Null when the slot is empty. The Uninstall below then has nothing to take out, and the
    // restore at the end is skipped.
    Interface* previous = slot.GetInstalled();
    slot.Uninstall(previous);
    // The default has to be captured while the slot is empty, because its address is compared with
    // the result of Get after the later uninstall.
    Interface& fallback = slot.Get();
    EXPECT_FALSE(slot.IsInstalled());

    // These are instances of the interface type itself, so a type listed in the table must be
    // default constructible and have no pure virtual functions. Both live on the stack and must be
    // out of the slot before this function returns.
    Interface first;
    Interface second;
    EXPECT_TRUE(slot.Install(&first));
    EXPECT_TRUE(slot.IsInstalled());
    EXPECT_EQ(&first, &slot.Get());
    {
        // The capture covers just the refused call, so the text found belongs to that call.
        CapturedConsole console;
        EXPECT_FALSE(slot.Install(&second));
        // The row name is the start of the expected message. For CameraServices it is
        // "CameraServices are already installed; a second implementation is refused."
        EXPECT_TRUE(console.Contains((name + " are already installed; a second implementation is refused.").c_str()))
            << console.Text();
    }
    EXPECT_EQ(&first, &slot.Get()) << "the first implementation stays";
    // Null is refused like a second implementation and does not clear the slot; only Uninstall
    // empties it.
    EXPECT_FALSE(slot.Install(nullptr));
    EXPECT_EQ(&first, &slot.Get());

    slot.Uninstall(&second); // not the installed one: no change
    EXPECT_EQ(&first, &slot.Get());
    slot.Uninstall(&first);
    EXPECT_FALSE(slot.IsInstalled());
    // In an empty slot GetInstalled answers null, while Get still returns a usable reference to
    // the default.
    EXPECT_EQ(nullptr, slot.GetInstalled());
    EXPECT_EQ(&fallback, &slot.Get()) << "uninstall restores the default";
    EXPECT_NE(&first, &slot.Get());

    // The object refused earlier is accepted now, which shows that the refusal depended on the
    // slot being occupied and not on the object.
    EXPECT_TRUE(slot.Install(&second)) << "after an uninstall the slot takes a new implementation";
    slot.Uninstall(&second);
    // An occupied slot would refuse this Install, so the second implementation has to be
    // uninstalled first. The checks above use EXPECT rather than ASSERT, so a failed one does not
    // return early and skip this restore.
    if (previous != nullptr)
    {
        EXPECT_TRUE(slot.Install(previous));
    }
}

struct SlotCase
{
    // Serves both as the trace label and as the start of the expected refusal message.
    const char* name;
    void (*check)(const std::string& name);
};

// Builds a row from the accessor's name and the interface type. For example, (AudioModule, IAudio)
// gives the name "AudioModule" and CheckInstallRule<IAudio, &GetAudioModuleSlot>, so the first
// argument must be the part between Get and Slot.
#define ORVIX_SLOT_CASE(Name, Interface) {#Name, &CheckInstallRule<Interface, &Get##Name##Slot>}

// A slot is covered only if it has a row here. The two arguments differ where the accessor is not
// named after its interface, as with PlatformShellServices' neighbour ScriptComponentBridge and
// IScriptComponentBridge.
const SlotCase kSlots[] = {
    ORVIX_SLOT_CASE(AdvertisingServices, AdvertisingServices),
    ORVIX_SLOT_CASE(CameraServices, CameraServices),
    ORVIX_SLOT_CASE(DisplayServices, DisplayServices),
    ORVIX_SLOT_CASE(GIServices, GIServices),
    ORVIX_SLOT_CASE(GUIServices, GUIServices),
    ORVIX_SLOT_CASE(GfxDeviceServices, GfxDeviceServices),
    ORVIX_SLOT_CASE(HandheldServices, HandheldServices),
    ORVIX_SLOT_CASE(NetworkServices, NetworkServices),
    ORVIX_SLOT_CASE(NotificationServices, NotificationServices),
    ORVIX_SLOT_CASE(PlatformInputServices, PlatformInputServices),
    ORVIX_SLOT_CASE(RenderSettingsServices, RenderSettingsServices),
    ORVIX_SLOT_CASE(RendererSceneServices, RendererSceneServices),
    ORVIX_SLOT_CASE(RendererServices, RendererServices),
    ORVIX_SLOT_CASE(ScreenServices, ScreenServices),
    ORVIX_SLOT_CASE(ScriptingServices, ScriptingServices),
    ORVIX_SLOT_CASE(ShaderServices, ShaderServices),
    ORVIX_SLOT_CASE(SocialServices, SocialServices),
    ORVIX_SLOT_CASE(TextRenderingServices, TextRenderingServices),
    ORVIX_SLOT_CASE(TextureServices, TextureServices),
    ORVIX_SLOT_CASE(PlatformShellServices, PlatformShellServices),
    ORVIX_SLOT_CASE(LevelLoadServices, LevelLoadServices),
    ORVIX_SLOT_CASE(WebRequestServices, WebRequestServices),
    ORVIX_SLOT_CASE(ScriptComponentBridge, IScriptComponentBridge),
    ORVIX_SLOT_CASE(RuntimeInitializeMethodInvoker, IRuntimeInitializeMethodInvoker),
    ORVIX_SLOT_CASE(AnimationModule, IAnimation),
    ORVIX_SLOT_CASE(AnimationStateNetworkProvider, IAnimationStateNetworkProvider),
    ORVIX_SLOT_CASE(AudioModule, IAudio),
    ORVIX_SLOT_CASE(EnlightenModule, IEnlighten),
    ORVIX_SLOT_CASE(FrameTimingOverride, IFrameTimingOverride),
    ORVIX_SLOT_CASE(ParticleSystemModule, IParticleSystem),
    ORVIX_SLOT_CASE(PhysicsModule, IPhysics),
    ORVIX_SLOT_CASE(Physics2DModule, IPhysics2D),
    ORVIX_SLOT_CASE(RaycastModule, IRaycast),
    ORVIX_SLOT_CASE(TerrainManagerModule, ITerrainManager),
    ORVIX_SLOT_CASE(TerrainPhysicsModule, ITerrainPhysics),
    ORVIX_SLOT_CASE(TextRenderingModule, TextRendering::ITextRendering),
    ORVIX_SLOT_CASE(UmbraModule, IUmbra),
};
#undef ORVIX_SLOT_CASE
}

TEST(ServiceSlots, EverySlotRefusesASecondInstallAndFallsBackToItsDefault)
{
    for (const SlotCase& c : kSlots)
    {
        // A failure inside the template reports the same source line for each row, so the trace is
        // what tells which slot failed.
        SCOPED_TRACE(c.name);
        c.check(c.name);
    }
}

// The defaults answer "nothing there" rather than pretending to work.
TEST(ServiceSlots, ModuleDefaultsDoNothing)
{
    // An installed physics implementation may answer with its own gravity, so the default is
    // checked only while the slot is empty.
    if (!GetPhysicsModuleSlot().IsInstalled())
    {
        EXPECT_EQ(Vector3f::zero, GetPhysicsModuleSlot().Get().GetGravity());
    }
    // Get returns a reference whether or not something is installed, so it can be taken before the
    // guard.
    IRuntimeInitializeMethodInvoker& invoker = GetRuntimeInitializeMethodInvokerSlot().Get();
    if (!GetRuntimeInitializeMethodInvokerSlot().IsInstalled())
    {
        EXPECT_EQ(nullptr, invoker.FindClass("Assembly-CSharp.dll", "", "Boot"));
        EXPECT_FALSE(invoker.InvokeStaticMethod(nullptr, "Start"));
    }
    EXPECT_EQ(1, GetFrameTimingOverrideSlot().Get().BeginFrameTiming()) << "frame time advances";
    ITerrainManager& terrain = GetTerrainManagerModuleSlot().Get();
    float height = 5.0f;
    if (!GetTerrainManagerModuleSlot().IsInstalled())
    {
        EXPECT_FALSE(terrain.GetInterpolatedHeight(nullptr, Vector3f::zero, Vector3f::zero, height));
    }
}
} // namespace service_slot_tests
