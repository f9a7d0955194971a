#include "Classes/OrvixAppController.h"

#include "Classes/InputEventFile.h"
#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/AdvertisingViews.h"
#include "Classes/Orvix/FullScreenMovie.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrvixView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Display/CADisplayLink.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/HandheldServices.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Display/MoviePlayback.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Device/ReceivedNotifications.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"

const char* const kOrvixDidReceiveLocalNotification = "kOrvixDidReceiveLocalNotification";
const char* const kOrvixDidReceiveRemoteNotification = "kOrvixDidReceiveRemoteNotification";
const char* const kOrvixDidRegisterForRemoteNotificationsWithDeviceToken =
    "kOrvixDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kOrvixDidFailToRegisterForRemoteNotificationsWithError =
    "kOrvixDidFailToRegisterForRemoteNotificationsWithError";
const char* const kOrvixOnOpenURL = "kOrvixOnOpenURL";

namespace
{
void PrintLifeCycleLine(const char* line)
{
    PrintConsoleLog("%s\n", line);
}
}

OrvixShellState& GetShellState()
{
    static OrvixShellState s_ShellState;
    return s_ShellState;
}

OrvixAppController* GetAppController()
{
    UIApplication* application = UIApplication::SharedApplication();
    return application != nullptr ? dynamic_cast<OrvixAppController*>(application->GetDelegate()) : nullptr;
}

void PostAppNotification(const char* name, const NotificationUserInfo* userInfo, const void* userObject)
{
    UIApplication* application = UIApplication::SharedApplication();
    const void* delegate = application != nullptr ? application->GetDelegate() : nullptr;
    NSNotificationCenter::DefaultCenter().PostNotification(name, delegate, userInfo, userObject);
}

namespace
{
// The scripts' Handheld requests, answered by the shell while its
// application controller exists.
class ShellHandheldServices : public HandheldServices
{
public:
    void ActivityIndicatorStart() override { StartActivityIndicator(); }
    void ActivityIndicatorStop() override { StopActivityIndicator(); }
    void VibrateDevice() override { Vibrate(); }
    void PlayMovieFromScripts(const char* path, const uint8_t rgba[4], int controlMode, int scalingMode) override
    {
        (void)PlayFullScreenMovieEntry(path, rgba, controlMode, scalingMode);
    }
};
ShellHandheldServices s_ShellHandheldServices;
}

OrvixAppController::OrvixAppController()
{
    (void)GetPlayMovieHook().Install(&PlayFullScreenVideo);
    (void)GetStopMovieHook().Install(&StopFullScreenVideo);
    (void)GetHandheldServicesSlot().Install(&s_ShellHandheldServices);
    InstallShellAdvertisingServices();
}

OrvixAppController::~OrvixAppController()
{
    GetHandheldServicesSlot().Uninstall(&s_ShellHandheldServices);
    UninstallShellAdvertisingServices();
    ResetFullScreenMovie();
    GetStopMovieHook().Uninstall(&StopFullScreenVideo);
    GetPlayMovieHook().Uninstall(&PlayFullScreenVideo);
    // The display manager's main connection points at this controller's window and view.
    if (m_MainDisplay != nullptr)
        DisplayManager::Destroy();
}

bool OrvixAppController::applicationWillFinishLaunching(UIApplication&)
{
    return true;
}

bool OrvixAppController::applicationDidFinishLaunching(UIApplication& application)
{
    PrintLifeCycleLine("-> applicationDidFinishLaunching()");
    // What the application was launched for is there before the first frame.
    if (const UIApplicationLaunchOptions* options = application.GetLaunchOptions())
    {
        if (options->localNotification != nullptr)
            AddReceivedLocalNotificationEntry(*options->localNotification);
        if (options->remoteNotification != nullptr)
            AddReceivedRemoteNotificationEntry(*options->remoteNotification);
    }
    if (!IsGeneratingDeviceOrientationNotifications())
        BeginGeneratingDeviceOrientationNotifications();
    ConnectPresentToRenderingDelegate();
    PlayerInitNoGraphics(NSBundle::MainBundle().GetBundlePath().c_str());
    selectRenderingAPI();

    m_Window.reset(new UIWindow(UIScreen::MainScreen().GetBounds()));
    m_OrvixView.reset(createOrvixView());
    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance().mainDisplay();
    if (m_MainDisplay != nullptr)
        m_MainDisplay->createWithWindow(m_Window.get(), m_OrvixView.get());
    createUI();
    preStartOrvix();
    KeyboardDelegate::Initialize();
    return true;
}

void OrvixAppController::applicationDidBecomeActive(UIApplication& application)
{
    PrintLifeCycleLine("-> applicationDidBecomeActive()");
    OrvixShellState& state = GetShellState();
    if (state.engineStarted)
    {
        if (PlayerIsPaused())
        {
            PlayerSetPaused(false);
            PlayerSendPauseFalse();
        }
        PlayerSetFocus(true);
    }
    else if (!state.startRequested)
    {
        state.startRequested = true;
        UIApplication* target = &application;
        application.GetRunLoop().PerformAfterDelay([this, target]() { startOrvix(*target); }, 0.0);
    }
    state.applicationInactive = false;
}

void OrvixAppController::startOrvix(UIApplication&)
{
    if (GetShellState().engineStarted)
    {
        // A second start would make the device and load the first level again.
        ErrorString("[OrvixAppController startOrvix:] called after Orvix has been initialized");
        return;
    }
    PlayerInitGraphics();
    DisplayManager::Instance().updateDisplayListInOrvix();
    PlayerStartFirstLevel();
    showGameUI();
    createDisplayLink();
    PlayerSetFocus(true);
}

void OrvixAppController::applicationWillResignActive(UIApplication&)
{
    PrintLifeCycleLine("-> applicationWillResignActive()");
    OrvixShellState& state = GetShellState();
    if (state.engineStarted)
    {
        InvokeResignActiveCallback();
        PlayerSetFocus(false);
        // Read unsigned: only 0 and 1 pause; negative values do not.
        if (static_cast<unsigned>(GetAppInBackgroundBehavior()) <= 1u)
        {
            PlayerSendPauseTrue();
            PlayerLoopOnce();
            // Still runs: the inactive flag is set below.
            repaintDisplayLink();
            PlayerSetPaused(true);
        }
    }
    state.applicationInactive = true;
}

void OrvixAppController::applicationDidEnterBackground(UIApplication&)
{
    PrintLifeCycleLine("-> applicationDidEnterBackground()");
}

void OrvixAppController::applicationWillEnterForeground(UIApplication&)
{
    PrintLifeCycleLine("-> applicationWillEnterForeground()");
    if (GetShellState().engineStarted && m_OrvixView)
        m_OrvixView->recreateGLESSurfaceIfNeeded();
}

void OrvixAppController::applicationDidReceiveMemoryWarning(UIApplication&)
{
    PrintLifeCycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void OrvixAppController::applicationWillTerminate(UIApplication&)
{
    PrintLifeCycleLine("-> applicationWillTerminate()");
    StopMotionSensors();
    PlayerShutdown();
    m_MainDisplay = nullptr;
    DisplayManager::Destroy();
}

void OrvixAppController::didReceiveLocalNotification(UIApplication&, const UILocalNotification& notification)
{
    PostAppNotification(kOrvixDidReceiveLocalNotification, nullptr, &notification);
    AddReceivedLocalNotificationEntry(notification);
}

void OrvixAppController::didReceiveRemoteNotification(UIApplication&, const PlistValue& payload)
{
    PostAppNotification(kOrvixDidReceiveRemoteNotification, nullptr, &payload);
    AddReceivedRemoteNotificationEntry(payload);
}

void OrvixAppController::didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                          const std::vector<uint8_t>& token)
{
    PostAppNotification(kOrvixDidRegisterForRemoteNotificationsWithDeviceToken, nullptr, &token);
    StoreDeviceTokenEntry(token);
}

void OrvixAppController::didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const char* error)
{
    PostAppNotification(kOrvixDidFailToRegisterForRemoteNotificationsWithError, nullptr, error);
    StoreRegistrationErrorEntry(error);
}

bool OrvixAppController::openURL(UIApplication&, const char* url, const char* sourceApplication, const char* annotation)
{
    NotificationUserInfo info;
    if (url != nullptr)
        info.emplace_back("url", EngineString(url));
    if (sourceApplication != nullptr)
        info.emplace_back("sourceApplication", EngineString(sourceApplication));
    if (annotation != nullptr)
        info.emplace_back("annotation", EngineString(annotation));
    PostAppNotification(kOrvixOnOpenURL, &info);
    return true;
}

bool OrvixAppController::paused() const
{
    return PlayerIsPaused();
}

void OrvixAppController::setPaused(bool paused)
{
    PlayerSetPaused(paused);
}
