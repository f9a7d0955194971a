#pragma once
#include <cstdint>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// The supported aspect ratios. Stored as flags 1 to 4, then flag 0, then
// alignment to 4.
struct AspectRatios
{
    enum
    {
        kOthers = 0,
        k4by3 = 1,
        k5by4 = 2,
        k16by10 = 3,
        k16by9 = 4,
        kAspectRatioCount = 5
    };
    bool flags[kAspectRatioCount];

    AspectRatios();
    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 129, global manager 0: the project's player configuration. The player
// acts on a few fields; the rest are carried so that the stored layout reads
// completely and writes back unchanged. Three fields are normalised by every
// transfer right after they pass (targetGlesGraphics, targetIOSGraphics,
// targetResolution), so old stored codes never reach their readers.
class PlayerSettings : public GlobalGameManager
{
public:
    explicit PlayerSettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(PlayerSettings)
    // Modes 1 and 2 with a graphics device apply the default cursor.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Clamps m_RenderingPath to 0..3 and m_ActiveColorSpace to 0..1.
    void CheckConsistency() override;
    DECLARE_OBJECT_SERIALIZE()

    // Index 0 to 3 (portrait, upside down, landscape right, landscape left);
    // any other index reports "orientation out of range" and answers false.
    bool IsOrientationAllowed(int index) const;
    int GetDesiredColorSpace() const { return m_ActiveColorSpace; }
    // Gamma (0) unless the device supports linear (sRGB) rendering.
    int GetActiveColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    // Resolves defaultCursor (loading it when needed); a texture becomes the
    // default cursor with cursorHotspot, anything else changes nothing.
    void ApplyDefaultCursor();

    // --- Stored fields, in stored order -------------------------------------------
    bool AndroidProfiler;
    int32_t defaultScreenOrientation; // 0 portrait .. 3 landscape left, 4 auto-rotation
    int32_t targetDevice;
    int32_t targetGlesGraphics;       // a stored 0 is held as -1
    int32_t targetIOSGraphics;        // a stored 9000 is held as 4; -1 allows every API level
    int32_t targetResolution;         // a stored 2 is held as 0, a stored 1 as 6
    int32_t accelerometerFrequency;   // updates per second; below 1 not started
    EngineString companyName;
    EngineString productName;
    EngineString cloudProjectId;
    PPtr<Object> defaultCursor;       // a Texture2D, or none
    Vector2f cursorHotspot;           // texture pixels
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_RenderingPath;          // 0..3 after CheckConsistency
    int32_t m_MobileRenderingPath;
    int32_t m_ActiveColorSpace;       // 0 gamma, 1 linear after CheckConsistency
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t iosAppInBackgroundBehavior; // below 2 the shell pauses on resign-active
    int32_t displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool disableDepthAndStencilBuffers;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;           // stored as "Override IPod Music"
    bool prepareIOSForRecording;      // stored as "Prepare IOS For Recording"
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool resizableWindow;
    bool reservedFlag;                // kept as read; nothing acts on it
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    int32_t macFullscreenMode;
    int32_t d3d9FullscreenMode;
    int32_t d3d11FullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int32_t xboxOneResolution;
    PPtr<Object> ps3SplashScreen;     // a Texture2D, or none
    int32_t videoMemoryForVertexBuffers;
    int32_t psp2PowerMode;
    bool psp2AcquireBGM;
    AspectRatios m_SupportedAspectRatios;
    EngineString bundleIdentifier;
    EngineString bundleVersion;
    dynamic_array<PPtr<Object> > preloadedAssets; // kept referenced
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
    bool xboxOneDisableKinectGpuReservation;

    // Not stored; nothing in the player assigns them.
    EngineString absoluteURL;
    EngineString srcValue;
};

// The manager in slot 0; null before the main data file is loaded.
PlayerSettings* GetPlayerSettingsPtr();
// The same; reports a fatal error and aborts when absent.
PlayerSettings& GetPlayerSettings();

void RegisterClass_PlayerSettings();
void InitializeClass_PlayerSettings();
// The colour space the loaded player settings ask for (gamma without them).
int DesiredColorSpaceOfPlayerSettings();
// Once the graphics device is up: the settings loaded at start get their cursor.
void PostInitializeClass_PlayerSettings();
