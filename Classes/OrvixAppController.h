#pragma once
#include <memory>
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/iOSPlatform/RenderingCallbacks.h"

class CADisplayLink;
class InputEventPlayer;
class UIView;
class UIViewController;
class UIWindow;

// The application delegate: turns the platform's life-cycle callbacks into
// the player entry points (engine without graphics at launch, graphics and
// the first level at the first activation, pause and resume on resign and
// become active, shutdown on terminate), and drives frames from the display
// link (the rendering part, OrvixAppControllerRendering.cpp).
class OrvixAppController : public UIApplicationDelegate, public OrvixRenderingDelegate
{
public:
    OrvixAppController();
    ~OrvixAppController() override;

    // --- Life cycle ---------------------------------------------------------------
    bool applicationWillFinishLaunching(UIApplication& application) override;
    bool applicationDidFinishLaunching(UIApplication& application) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillResignActive(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidReceiveMemoryWarning(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;

    void didReceiveLocalNotification(UIApplication& application, const UILocalNotification& notification) override;
    void didReceiveRemoteNotification(UIApplication& application, const PlistValue& payload) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                          const std::vector<uint8_t>& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication& application, const char* error) override;
    bool openURL(UIApplication& application, const char* url, const char* sourceApplication,
                 const char* annotation) override;

    // Starts the engine's graphics and first frame; runs once, on the run
    // loop's turn after the first activation.
    virtual void startOrvix(UIApplication& application);
    // Hooks for subclasses: before the graphics start, and when graphics are ready.
    virtual void preStartOrvix() {}
    virtual void shouldAttachRenderDelegate() {}

    bool paused() const;
    void setPaused(bool paused);

    // --- Rendering ------------------------------------------------------------------
    // Chooses the rendering API once (a second call reports and chooses again).
    void selectRenderingAPI();
    // The chosen API; before the choice reports and answers 0.
    int renderingAPI() const;
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackGfxInited() override;
    void callbackPresent(const OrvixFrameStats& stats) override;
    void callbackFramerateChange(int framesPerSecond) override;

    CADisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }
    UIWindow* GetWindow() const { return m_Window.get(); }
    UIView* GetOrvixView() const { return m_OrvixView.get(); }
    UIViewController* GetRootViewController() const { return m_RootController.get(); }
    // Frames handed on to the displays by callbackPresent.
    int GetPresentedFrameCount() const { return m_PresentedFrames; }
    // Input played from a file into the frames from now on (taken over; null: none).
    void setInputEvents(std::unique_ptr<InputEventPlayer> events);

private:
    // Installs the root view controller, renders the first frame without
    // presenting it and marks the engine started.
    void showGameUI();
    // One frame between the displays' preparation and teardown.
    void renderFrame();

    std::unique_ptr<UIView> m_OrvixView;
    std::unique_ptr<CADisplayLink> m_DisplayLink;
    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<UIViewController> m_RootController;
    std::unique_ptr<InputEventPlayer> m_InputEvents;
    int m_PresentedFrames = 0;
    int m_RenderedFrames = 0;
};

// The shell's process-wide flags (main thread only).
struct OrvixShellState
{
    bool engineStarted = false;       // set once by showGameUI
    bool startRequested = false;      // startOrvix is scheduled
    bool applicationInactive = false; // between resign and become active: no frames, no presents
    bool gfxInited = false;           // set by callbackGfxInited
    bool presentSuppressed = false;   // the frame being rendered is not presented
};
OrvixShellState& GetShellState();

// Names of the notifications the controller posts, with the application
// delegate as object.
extern const char* const kOrvixDidReceiveLocalNotification;
extern const char* const kOrvixDidReceiveRemoteNotification;
extern const char* const kOrvixDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kOrvixDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kOrvixOnOpenURL;

// Posts the name on the default centre with the application delegate as
// object; the user information is a text dictionary or an object of its own.
void PostAppNotification(const char* name, const NotificationUserInfo* userInfo, const void* userObject = nullptr);

// The shared application's controller, or null.
OrvixAppController* GetAppController();
