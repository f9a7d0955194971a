// The slots of the service interfaces (Core/Startup/EngineService.h) and of
// the optional modules' interfaces (Core/Managers/Interfaces).

#include "Runtime/Core/Logging/LogAssert.h"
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
#include "Runtime/Core/Services/ProceduralTextureServices.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/SocialServices.h"
#include "Runtime/Core/Services/TextRenderingServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Services/WindZoneServices.h"

// One counter shared by the whole process. It is handed out by reference, so a caller's increment
// is seen by every other caller, and each caller picks its own memory order. A caller that copies
// the value holds only a snapshot.
std::atomic<uint32_t>& GetRendererNodeInputsCounter()
{
    // A function-local static is built on the first call, and C++11 makes that construction
    // thread-safe. Code that runs during static initialisation can therefore use the counter
    // before this source's globals are set up. It starts at 0.
    static std::atomic<uint32_t> s_Version(0);
    return s_Version;
}

// Each line supplies the slot accessor that a service header only declares: the first one backs
// GetAdvertisingServicesSlot(), on which the inline GetAdvertisingServices() calls Get(). A
// service whose accessor has no definition fails at link time as soon as its getter is used. The
// named form takes the slot's name apart from the interface type, which a qualified type such as
// TextRendering::ITextRendering needs, since it cannot be part of a function name.
ORVIX_DEFINE_SERVICE_SLOT(AdvertisingServices)
ORVIX_DEFINE_SERVICE_SLOT(CameraServices)
ORVIX_DEFINE_SERVICE_SLOT(DisplayServices)
ORVIX_DEFINE_SERVICE_SLOT(GIServices)
ORVIX_DEFINE_SERVICE_SLOT(GUIServices)
ORVIX_DEFINE_SERVICE_SLOT(GfxDeviceServices)
ORVIX_DEFINE_SERVICE_SLOT(HandheldServices)
ORVIX_DEFINE_SERVICE_SLOT(NetworkServices)
ORVIX_DEFINE_SERVICE_SLOT(NotificationServices)
ORVIX_DEFINE_SERVICE_SLOT(PlatformInputServices)
ORVIX_DEFINE_SERVICE_SLOT(ProceduralTextureServices)
ORVIX_DEFINE_SERVICE_SLOT(RenderSettingsServices)
ORVIX_DEFINE_SERVICE_SLOT(RendererSceneServices)
ORVIX_DEFINE_SERVICE_SLOT(RendererServices)
ORVIX_DEFINE_SERVICE_SLOT(ScreenServices)
ORVIX_DEFINE_SERVICE_SLOT(ScriptingServices)
ORVIX_DEFINE_SERVICE_SLOT(ShaderServices)
ORVIX_DEFINE_SERVICE_SLOT(SocialServices)
ORVIX_DEFINE_SERVICE_SLOT(TextRenderingServices)
ORVIX_DEFINE_SERVICE_SLOT(TextureServices)
ORVIX_DEFINE_SERVICE_SLOT(WindZoneServices)

ORVIX_DEFINE_NAMED_SERVICE_SLOT(AnimationModule, IAnimation)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(AnimationStateNetworkProvider, IAnimationStateNetworkProvider)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(AudioModule, IAudio)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(EnlightenModule, IEnlighten)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(FrameTimingOverride, IFrameTimingOverride)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(ParticleSystemModule, IParticleSystem)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(PhysicsModule, IPhysics)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(Physics2DModule, IPhysics2D)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(RaycastModule, IRaycast)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(TerrainManagerModule, ITerrainManager)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(TerrainPhysicsModule, ITerrainPhysics)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(TextRenderingModule, TextRendering::ITextRendering)
ORVIX_DEFINE_NAMED_SERVICE_SLOT(UmbraModule, IUmbra)

ColorRGBAf RenderSettingsServices::GetAmbientSkyColorLinear()
{
    // All four components are zero, alpha included, so the colour adds nothing when summed into
    // lighting.
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

// The default when no platform layer overrides it. The argument is ignored, so true and false give
// the same result. Its body sits here rather than in the header, which keeps the logging include
// out of AdvertisingServices.h.
intptr_t AdvertisingServices::CreateInterstitial(bool /*autoReload*/)
{
    // Printed on every call with no once-only guard: three requests print three lines. A caller
    // that asks IsInterstitialAvailable() first, which is false by default, avoids the message.
    PrintConsoleLog("ADInterstitialAd is not available.\n");
    // 0 is the "none" handle. The default Destroy, Show and Reload calls ignore whatever handle
    // they get, and IsInterstitialLoaded answers false for it.
    return 0;
}
