#pragma once
#include <memory>
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/iOSPlatform/Display/RenderingCallbacks.h"

class CADisplayLink;
class DisplayConnection;
class InputEventPlayer;
class OrvixView;
class RenderPluginDelegate;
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
    bool presentAllowed() const override;

    // A frame rendered outside the display link (the engine view's rebuild,
    // the first frame): not presented, and none while the player is paused.
    void renderFrameWithoutPresent();

    // The render plug-in delegate; null for none (shared with whoever set it).
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(const std::shared_ptr<RenderPluginDelegate>& delegate) { m_RenderDelegate = delegate; }

    // --- Views, view controllers and orientation (Classes/UI/OrvixAppControllerViewHandling.cpp)
    // Overridable: the engine view made at launch.
    virtual OrvixView* createOrvixView();
    virtual OrvixViewControllerBase* createAutorotatingOrvixViewController();
    // 1 portrait, 2 upside down, 3 landscape right, 4 landscape left; others report and answer null.
    virtual OrvixViewControllerBase* createOrvixViewControllerForOrientation(int orientation);
    // The cached controller of the code, made on first use.
    OrvixViewControllerBase* createRootViewControllerForOrientation(int orientation);
    OrvixViewControllerBase* createRootViewController();
    void handleStartupOrientation(int orientation);
    virtual void willStartWithViewController(OrvixViewControllerBase* controller);
    virtual void willTransitionToViewController(OrvixViewControllerBase* toController, OrvixViewControllerBase* fromController);
    void transitionToViewController(OrvixViewControllerBase* controller);
    void interfaceWillChangeOrientationTo(int orientation);
    void interfaceDidChangeOrientationFrom(int orientation);
    // Launch: the root controller, the window shown, the splash and the loading indicator.
    void createUI();
    void orientInterface(int orientation);
    void orientOrvix(int orientation);
    // Every display-link tick: switches to the controller the engine asks for.
    void checkOrientationRequest();
    int interfaceOrientation() const { return m_CurOrientation; }

    CADisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }
    UIWindow* GetWindow() const { return m_Window.get(); }
    OrvixView* GetOrvixView() const { return m_OrvixView.get(); }
    UIView* GetRootView() const { return m_RootView; }
    OrvixViewControllerBase* GetRootViewController() const { return m_RootController; }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    // Frames handed on to the displays by callbackPresent.
    int GetPresentedFrameCount() const { return m_PresentedFrames; }
    // Input played from a file into the frames from now on (taken over; null: none).
    void setInputEvents(std::unique_ptr<InputEventPlayer> events);

    // Removes the splash, installs the root view controller, renders the
    // first frame without presenting it, marks the engine started and
    // presents the next one.
    void showGameUI();

    // One frame between the displays' preparation and teardown.
    void renderFrame();

private:

    std::unique_ptr<OrvixView> m_OrvixView;
    std::unique_ptr<CADisplayLink> m_DisplayLink;
    std::unique_ptr<UIWindow> m_Window;
    // Slot 0 the autorotating controller, 1-4 the fixed ones; made on first use.
    std::unique_ptr<OrvixViewControllerBase> m_ViewControllerForOrientation[5];
    OrvixViewControllerBase* m_RootController = nullptr; // one of the cached controllers
    UIView* m_RootView = nullptr;                         // the engine view
    DisplayConnection* m_MainDisplay = nullptr;           // owned by the display manager
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    int m_CurOrientation = 0; // 0 until known
    std::unique_ptr<InputEventPlayer> m_InputEvents;
    int m_PresentedFrames = 0;
    int m_PresentsAsked = 0; // frames rendered to be presented: the number of the frame under way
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
