/*
 * Moves the player's configuration through the transfer functions, replaces old codes as it goes,
 * and applies the default cursor. Transfer fixes the order and names of the fields, and the
 * renames registered at class initialisation tie older field names to those same strings. The
 * cursor needs a graphics device, so it is applied from OnCreatedOrLoaded when the device already
 * exists, and otherwise from the post-initialisation callback. The remaining functions clamp or
 * interpret single fields, or reach the one instance through the manager context.
 */
#include "Runtime/Settings/PlayerSettings.h"

#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"

#include <cstdlib>
#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The references of these fields name textures, whose class the settings do
// not need to know: the type name is given where they are transferred.
const char* const kTextureReferenceType = "PPtr<Texture2D>";

// Old stored codes, replaced in the held value right after each transfer.
void NormalizeTargetGlesGraphics(int32_t& value)
{
    // The replacement is also the constructor's default, so stored zeros and untouched settings
    // end up alike. A second pass leaves -1 alone.
    if (value == 0)
        value = -1;
}

void NormalizeTargetIOSGraphics(int32_t& value)
{
    if (value == 9000)
        value = 4;
}

// Maps 2 to 0 and 1 to 6, leaving other codes unchanged. Neither result is itself an old code, so
// running this after every transfer, even repeatedly, cannot shift a value twice.
void NormalizeTargetResolution(int32_t& value)
{
    if (value == 2)
        value = 0;
    else if (value == 1)
        value = 6;
}

Object* PlayerSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PlayerSettings>(label);
}

}

// Usable before the settings are loaded: without an instance the answer is gamma rather than an
// error, unlike GetPlayerSettings, which aborts.
int DesiredColorSpaceOfPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? settings->GetDesiredColorSpace() : kGammaColorSpace;
}

void InitializeClass_PlayerSettings()
{
    // Each call gives the class, the old field name and the current one. The last string must
    // match the name used in PlayerSettings::Transfer letter for letter, otherwise the rename
    // points at a field that is never transferred.
    RegisterRenamedField("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedField("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

// Runs once the graphics device is up: the settings loaded at start get their cursor here.
void PostInitializeClass_PlayerSettings()
{
    // With no settings loaded there is nothing to apply, so a missing instance is not an error
    // here.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

// Every ratio starts out supported, so a ratio is excluded only once a flag is cleared.
AspectRatios::AspectRatios()
{
    for (bool& flag : flags)
        flag = true;
}

template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    // These names are data, not identifiers: "4:3" and the others are what a type tree records for
    // the flags, so they must stay as spelled.
    transfer.Transfer(flags[k4by3], "4:3");
    transfer.Transfer(flags[k5by4], "5:4");
    transfer.Transfer(flags[k16by10], "16:10");
    transfer.Transfer(flags[k16by9], "16:9");
    transfer.Transfer(flags[kOthers], "Others");
    // Follows the close of "Others", so for the type tree generator it has the same effect as
    // passing kMetaFlagAlignBytes with that last flag. It is needed because five flags do not fill
    // a whole number of four-byte units.
    transfer.Align();
}

// These defaults already satisfy the rules applied elsewhere: the rendering path and colour space
// lie within the ranges of CheckConsistency, and the three target codes are ones the normalising
// functions leave unchanged.
PlayerSettings::PlayerSettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , AndroidProfiler(false)
    , defaultScreenOrientation(4)
    , targetDevice(2)
    , targetGlesGraphics(-1)
    , targetIOSGraphics(-1)
    , targetResolution(0)
    , accelerometerFrequency(60)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultScreenWidthWeb(960)
    , defaultScreenHeightWeb(600)
    , m_RenderingPath(1)
    , m_MobileRenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , m_MobileMTRendering(false)
    , m_UseDX11(true)
    , m_Stereoscopic3D(false)
    , iosShowActivityIndicatorOnLoading(-1)
    , androidShowActivityIndicatorOnLoading(-1)
    , iosAppInBackgroundBehavior(0)
    , displayResolutionDialog(1)
    , allowedAutorotateToPortrait(true)
    , allowedAutorotateToPortraitUpsideDown(true)
    , allowedAutorotateToLandscapeRight(true)
    , allowedAutorotateToLandscapeLeft(true)
    , useOSAutorotation(true)
    , use32BitDisplayBuffer(true)
    , disableDepthAndStencilBuffers(false)
    , defaultIsFullScreen(true)
    , defaultIsNativeResolution(true)
    , runInBackground(false)
    , captureSingleScreen(false)
    , overrideIPodMusic(false)
    , prepareIOSForRecording(false)
    , submitAnalytics(true)
    , usePlayerLog(true)
    , bakeCollisionMeshes(false)
    , forceSingleInstance(false)
    , resizableWindow(false)
    , reservedFlag(false)
    , gpuSkinning(false)
    , xboxPIXTextureCapture(false)
    , xboxEnableAvatar(false)
    , xboxEnableKinect(false)
    , xboxEnableKinectAutoTracking(false)
    , xboxEnableFitness(false)
    , visibleInBackground(false)
    , macFullscreenMode(2)
    , d3d9FullscreenMode(1)
    , d3d11FullscreenMode(1)
    , xboxSpeechDB(0)
    , xboxEnableHeadOrientation(false)
    , xboxEnableGuest(false)
    , xboxOneResolution(0)
    , videoMemoryForVertexBuffers(0)
    , psp2PowerMode(0)
    , psp2AcquireBGM(true)
    , bundleIdentifier("com.Company.ProductName")
    , bundleVersion("1.0")
    , preloadedAssets(kMemManager)
    , metroEnableIndependentInputSource(false)
    , metroEnableLowLatencyPresentationAPI(false)
    , xboxOneDisableKinectGpuReservation(false)
{
}

// Calls run in layout order, and each name is the key recorded for its field, so a new, moved or
// renamed call changes the stored format. Groups of flags end with kMetaFlagAlignBytes on their
// last member, which pads the data before wider values follow. Moving that last flag or adding one
// after it means moving the alignment request too.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(6);

    transfer.Transfer(AndroidProfiler, "AndroidProfiler", kMetaFlagAlignBytes);
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    // Runs for every kind of transfer, not just reading. On a writing pass the held value goes out
    // first and is replaced afterwards, so the order of these two lines decides what is stored.
    NormalizeTargetGlesGraphics(targetGlesGraphics);
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    NormalizeTargetIOSGraphics(targetIOSGraphics);
    transfer.Transfer(targetResolution, "targetResolution");
    // A stored 1 is therefore seen as 6 by everything that reads the field after the transfer.
    NormalizeTargetResolution(targetResolution);
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency", kMetaFlagAlignBytes);

    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    // The type name is passed explicitly because Transfer would take it from the field's own C++
    // type, which does not say that the reference is to a texture.
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", kTextureReferenceType, kNoTransferMetaFlags);
    // The condition depends on the template parameter, so the branch not taken is never
    // instantiated. Transfer types without a TransferVector2f, such as TypeTreeGenerator,
    // therefore still compile. Both branches use the same name and meta flag.
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        transfer.TransferVector2f(cursorHotspot, "cursorHotspot", kMetaFlagVectorValue);
    else
        transfer.Transfer(cursorHotspot, "cursorHotspot", kMetaFlagVectorValue);
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    // Closes a group of four flags that began with m_MTRendering.
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D", kMetaFlagAlignBytes);

    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    // The four orientation flags are stored in the order in which IsOrientationAllowed numbers
    // them, 0 to 3.
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    // Seventh flag of its group, so without the alignment request the next group would start off a
    // four-byte boundary.
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers", kMetaFlagAlignBytes);

    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This name and the next contain spaces and differ from their members. Tidying them to match
    // the code would change the recorded field names.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(reservedFlag, "reservedFlag");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    // Ends a run of nineteen flags; the padding keeps the fullscreen modes that follow aligned.
    transfer.Transfer(visibleInBackground, "visibleInBackground", kMetaFlagAlignBytes);

    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode", kMetaFlagAlignBytes);
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    // Two flags precede the resolution value, so the second one carries the alignment request.
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest", kMetaFlagAlignBytes);
    transfer.Transfer(xboxOneResolution, "xboxOneResolution", kMetaFlagAlignBytes);
    transfer.TransferWithTypeString(ps3SplashScreen, "ps3SplashScreen", kTextureReferenceType, kNoTransferMetaFlags);
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM", kMetaFlagAlignBytes);

    // No alignment flag is needed here, since AspectRatios::Transfer aligns after its own last
    // flag.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    // Transferred as a whole container; for such arrays the generator records the shape of one
    // default-made element, not the contents.
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    // The final group has three flags, and the padding after it also ends the object's data on an
    // aligned position.
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation", kMetaFlagAlignBytes);
}
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

void PlayerSettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // Exact values: the settings integrated at start-up (both bits) get their
    // cursor from the graphics-initialisation callback instead.
    if ((mode == kAwakeLoadedFromFile || mode == kAwakeLoadedOnLoadingThread) && GetGfxDeviceServices().IsDeviceCreated())
        ApplyDefaultCursor();
}

// Clamps to the nearest valid end instead of resetting to the default: a rendering path of 7
// becomes 3 and -2 becomes 0, while the colour space is held to 0 or 1. Transfer does not clamp,
// so the ranges can be relied on only after this has run.
void PlayerSettings::CheckConsistency()
{
    if (m_RenderingPath < 0)
        m_RenderingPath = 0;
    else if (m_RenderingPath > 3)
        m_RenderingPath = 3;
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
}

// Maps an orientation index to its flag. It reports only the individual permission and does not
// look at useOSAutorotation or defaultScreenOrientation.
bool PlayerSettings::IsOrientationAllowed(int index) const
{
    switch (index)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        // A bad index is logged and treated as not allowed, so the caller carries on with a usable
        // answer.
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

// The stored choice takes effect only where linear rendering is supported. The fallback to gamma
// leaves m_ActiveColorSpace untouched, so a later transfer still carries the configured value.
int PlayerSettings::GetActiveColorSpace() const
{
    return IsLinearRenderingSupported() ? m_ActiveColorSpace : kGammaColorSpace;
}

void PlayerSettings::ApplyDefaultCursor()
{
    Object* texture = defaultCursor.Dereference();
    // The reference may resolve to nothing, and its type name is only a label, so the class is
    // checked at run time. On failure the current cursor stays as it is; classes derived from
    // Texture2D are accepted.
    if (texture == nullptr || !texture->IsDerivedFrom(ClassID_Texture2D))
        return;
    // The hotspot travels with the texture, so both fields must have been transferred before this
    // is called.
    SetDefaultCursor(texture, cursorHotspot.x, cursorHotspot.y);
}

// Callers must handle null, as the colour space query and the cursor callback above do;
// GetPlayerSettings is for code that cannot go on without the settings.
PlayerSettings* GetPlayerSettingsPtr()
{
    return ObjectCast<PlayerSettings>(GetManagerFromContext(kPlayerSettingsIndex));
}

PlayerSettings& GetPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
    {
        FatalErrorString("The player settings are not loaded.");
        // Stops the process here, so the reference returned below is never formed from a null
        // pointer.
        abort();
    }
    return *settings;
}

void RegisterClass_PlayerSettings()
{
    // The base class has to be known before a class that names it as parent. Whichever manager
    // registers first brings it in, and later ones find the record and skip this.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    // The size passed here is the registered instance size, the range over which type tree
    // generation records byte offsets, so it must be that of the same class the factory creates.
    Object::RegisterClass(ClassID_PlayerSettings, ClassID_GlobalGameManager, "PlayerSettings", sizeof(PlayerSettings),
                          PlayerSettingsFactory, false, false);
}
