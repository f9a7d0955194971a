/*
 * Shows a launch image over the whole screen, and a centred activity indicator on request. Showing
 * the splash reads the device and the bundle's orientation list into one shared state, from which
 * the image name, the orientation mask and the view's shape are worked out, so that state has to
 * be filled before the rest is asked. On rotation a rotating splash swaps its image, while a fixed
 * one has its shape set again. Hiding deletes the controller but leaves the device and flags in
 * the state.
 */
#include "Classes/UI/SplashScreen.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "Classes/OrvixAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvixView.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

namespace
{
struct SplashState
{
    SplashFlags flags;
    SplashDevice device;
    std::unique_ptr<SplashScreenController> controller;
    std::unique_ptr<ActivityIndicator> indicator;
};

SplashState& GetSplashState()
{
    static SplashState s_SplashState;
    return s_SplashState;
}

RotationHandlerSet s_SplashRotationHandlers;

// Whole names only: "UIInterfaceOrientationPortrait" is not "...PortraitUpsideDown".
bool OrientationListed(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    // A rejected match moves the search on by one character. In a list with only the upside-down
    // name, the portrait name matches at the start but is followed by U, so it does not count.
    for (const char* found = std::strstr(list, name); found != nullptr; found = std::strstr(found + 1, name))
    {
        const bool startOk = found == list || found[-1] == ',' || found[-1] == ' ';
        const char end = found[length];
        if (startOk && (end == '\0' || end == ',' || end == ' '))
            return true;
    }
    return false;
}

SplashDevice ReadSplashDevice()
{
    SplashDevice device;
    device.iPad = std::strncmp(GetDeviceModel().c_str(), "iPad", 4) == 0;
    const CGRect bounds = UIScreen::MainScreen().GetBounds();
    device.boundsWidth = bounds.width;
    device.boundsHeight = bounds.height;
    device.scale = UIScreen::MainScreen().GetScale();
    device.ios70orNewer = GetPlatformVersionFlags().ios70orNewer;
    return device;
}

bool HasSide(const SplashDevice& device, float side)
{
    // Either side counts, so the answer is the same whether the screen reports upright or wide
    // bounds.
    return device.boundsWidth == side || device.boundsHeight == side;
}

// Applies a rotation for the code: the view turns, its bounds keep the area.
void ApplySplashTransform(SplashScreen& view, int code)
{
    const bool quarterTurn = code == 3 || code == 4;
    const CGRect bounds = view.GetBounds();
    const bool wide = bounds.width > bounds.height;
    // Sides are swapped only when the shape disagrees with the code, so repeating a call changes
    // nothing. Code 3 turns 414 by 736 into 736 by 414, code 1 leaves it.
    if (quarterTurn != wide)
        view.SetFrame(CGRect{0.0f, 0.0f, bounds.height, bounds.width});
}
}

SplashFlags ComputeSplashFlags(const char* supportedOrientations, const char* storyboardName, const SplashDevice& device,
                               bool ios80orNewer)
{
    const char* list = supportedOrientations != nullptr ? supportedOrientations : "";
    SplashFlags flags;
    flags.portrait = OrientationListed(list, "UIInterfaceOrientationPortrait");
    flags.portraitUpsideDown = OrientationListed(list, "UIInterfaceOrientationPortraitUpsideDown");
    flags.landscapeRight = OrientationListed(list, "UIInterfaceOrientationLandscapeRight");
    flags.landscapeLeft = OrientationListed(list, "UIInterfaceOrientationLandscapeLeft");
    flags.rotating = device.iPad || HasSide(device, 736.0f);
    flags.storyboard = ios80orNewer && !device.iPad && storyboardName != nullptr &&
                       std::strcmp(storyboardName, "LaunchScreen") == 0;
    flags.landscapeStoryboard = flags.storyboard && !flags.portrait && !flags.portraitUpsideDown;
    // A fixed splash with any portrait orientation gives up landscape. A 375 by 667 phone that
    // lists all four keeps the portrait pair, for a mask of 2 + 4 = 6.
    if (!flags.rotating && (flags.portrait || flags.portraitUpsideDown))
        flags.landscapeRight = flags.landscapeLeft = false;
    // A storyboard splash that may show both landscapes keeps only the right one.
    if (flags.storyboard && flags.landscapeRight)
        flags.landscapeLeft = false;
    return flags;
}

std::string LaunchImageName(const SplashFlags& flags, const SplashDevice& device, int orientation)
{
    const bool anyPortrait = flags.portrait || flags.portraitUpsideDown;
    const bool anyLandscape = flags.landscapeRight || flags.landscapeLeft;
    std::string version, orient, height, scale, idiom;
    if (device.iPad)
    {
        idiom = "~ipad";
        version = device.ios70orNewer ? "-700" : "";
    }
    else
    {
        if (HasSide(device, 667.0f) || HasSide(device, 736.0f))
            version = "-800";
        else if (device.ios70orNewer)
            version = "-700";
        height = HasSide(device, 736.0f) ? "-736h" : HasSide(device, 667.0f) ? "-667h" : HasSide(device, 568.0f) ? "-568h" : "";
    }
    if (flags.rotating)
    {
        // The asked orientation counts only when the flags allow its kind. Otherwise, and for 0,
        // portrait wins if it is allowed and landscape is the fallback.
        if ((orientation == 1 || orientation == 2) && anyPortrait)
            orient = "-Portrait";
        else if ((orientation == 3 || orientation == 4) && anyLandscape)
            orient = "-Landscape";
        else
            orient = anyPortrait ? "-Portrait" : "-Landscape";
    }
    scale = device.scale > 2.0f ? "@3x" : device.scale > 1.0f ? "@2x" : "";
    if (!device.iPad && HasSide(device, 667.0f) && device.scale > 2.0f)
        scale = "@2x";
    // A storyboard launch uses the same version, height and scale for each phone size: 320 by 568
    // upright gives LaunchImage-800-Portrait-736h@3x.
    if (flags.storyboard)
    {
        version = "-800";
        height = "-736h";
        scale = "@3x";
        if (!flags.rotating)
            orient = anyPortrait ? "-Portrait" : "-Landscape";
    }
    // A 414 by 736 phone at scale 3 and orientation 3 gives LaunchImage-800-Landscape-736h@3x if
    // landscape is allowed; an upright iPad at scale 2 on system 7.0 or later gives
    // LaunchImage-700-Portrait@2x~ipad.
    return "LaunchImage" + version + orient + height + scale + idiom;
}

void SplashScreen::updateOrientation(int orientation)
{
    const SplashState& state = GetSplashState();
    m_ImageName = LaunchImageName(state.flags, state.device, orientation);
    const std::string path = std::string(NSBundle::MainBundle().GetBundlePath().c_str()) + "/" + m_ImageName + ".png";
    struct stat info;
    // The path is left empty unless a regular file is there; the name is kept either way.
    m_ImagePath = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
    if (state.flags.storyboard)
        m_ContentMode = 2;
}

SplashScreen* SplashScreen::Instance()
{
    SplashScreenController* controller = SplashScreenController::Instance();
    return controller != nullptr ? controller->splash() : nullptr;
}

SplashScreenController::SplashScreenController()
{
    InstallRotationHandlers(s_SplashRotationHandlers);
}

void SplashScreenController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    if (s_SplashRotationHandlers.willRotate && GetSplashState().flags.rotating && m_Splash)
        m_Splash->updateOrientation(ConvertToIosScreenOrientation(orientation));
    UIViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    const SplashFlags& flags = GetSplashState().flags;
    // A fixed splash keeps its image, but the turn may have changed its sides, so its own shape is
    // put back afterwards.
    if (s_SplashRotationHandlers.didRotate && !flags.rotating && m_Splash)
        ApplySplashTransform(*m_Splash, flags.landscapeStoryboard ? 3 : 1);
    UIViewController::didRotateFromInterfaceOrientation(fromOrientation);
}

void SplashScreenController::viewWillTransitionToSize(float width, float height,
                                                      UIViewControllerTransitionCoordinator* coordinator)
{
    if (s_SplashRotationHandlers.sizeTransition)
    {
        // The image is chosen for the orientation the turn leads to, as the interface still has
        // the old one here.
        if (GetSplashState().flags.rotating && m_Splash)
            m_Splash->updateOrientation(OrientationAfterSizeTransition(*this, coordinator));
        // The coordinator ends the transition before the controller can go.
        const std::function<void()> keepShape = [this]() {
            if (!GetSplashState().flags.rotating && m_Splash)
                ApplySplashTransform(*m_Splash, 1);
        };
        if (coordinator != nullptr)
            coordinator->animateAlongsideTransition(std::function<void()>(), keepShape);
        else
            keepShape();
    }
    UIViewController::viewWillTransitionToSize(width, height, coordinator);
}

SplashScreenController::~SplashScreenController()
{
    // Covers a controller that is replaced or dropped without hiding first: the view leaves its
    // superview before it is deleted.
    if (m_Splash)
        m_Splash->RemoveFromSuperview();
}

SplashScreenController* SplashScreenController::Instance()
{
    return GetSplashState().controller.get();
}

int SplashScreenController::supportedInterfaceOrientations() const
{
    const SplashFlags& flags = GetSplashState().flags;
    // Bit n stands for code n: codes 1 and 3 give 2 + 8 = 10.
    return (flags.portrait ? 2 : 0) + (flags.portraitUpsideDown ? 4 : 0) + (flags.landscapeRight ? 8 : 0) +
           (flags.landscapeLeft ? 16 : 0);
}

int SplashScreenController::interfaceOrientation() const
{
    // The device's orientation when the splash may show it, else the first it may.
    const int mask = supportedInterfaceOrientations();
    const int device = GetUIDeviceOrientation();
    if (device >= 1 && device <= 4 && (mask & (1 << device)) != 0)
        return device;
    // Mask 24 with the device upright gives 3, the lowest code in it. An empty mask ends below
    // with 1.
    for (int code = 1; code <= 4; ++code)
    {
        if ((mask & (1 << code)) != 0)
            return code;
    }
    return 1;
}

void SplashScreenController::create(UIWindow* window)
{
    SplashState& state = GetSplashState();
    // Device before flags, and both before the splash is oriented: the flags are computed from the
    // device, and updateOrientation() and interfaceOrientation() read them from the shared state.
    state.device = ReadSplashDevice();
    NSBundle& bundle = NSBundle::MainBundle();
    state.flags = ComputeSplashFlags(bundle.ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations").c_str(),
                                     GetLaunchStoryboardName().c_str(), state.device,
                                     GetPlatformVersionFlags().ios80orNewer);
    m_Splash.reset(new SplashScreen(UIScreen::MainScreen().GetBounds()));
    SetView(m_Splash.get());
    if (window != nullptr)
    {
        window->AddSubview(m_Splash.get());
        window->SetRootViewController(this);
    }
    m_Splash->updateOrientation(interfaceOrientation());
    const int transformCode =
        state.flags.rotating ? interfaceOrientation() : state.flags.landscapeStoryboard ? 3 : 1;
    ApplySplashTransform(*m_Splash, transformCode);
}

void ShowSplashScreen(UIWindow* window)
{
    SplashState& state = GetSplashState();
    // The controller is stored before create() runs, so Instance() already finds it. An earlier
    // controller is deleted here, after the new one is built.
    state.controller.reset(new SplashScreenController());
    state.controller->create(window);
}

void HideSplashScreen()
{
    SplashState& state = GetSplashState();
    if (state.controller && state.controller->m_Splash)
    {
        // The superview is read before the view is removed from it. create() added the view to a
        // window, which the cast relies on.
        UIWindow* window = static_cast<UIWindow*>(state.controller->m_Splash->GetSuperview());
        state.controller->m_Splash->RemoveFromSuperview();
        state.controller->m_Splash->clearImage();
        // The root is cleared only if it is still this controller, so one set meanwhile stays.
        // This must come before the reset below, or the window would keep a controller that is
        // about to be deleted.
        if (window != nullptr && window->GetRootViewController() == state.controller.get())
            window->SetRootViewController(nullptr);
    }
    state.controller.reset();
}

void ActivityIndicator::show(UIView* parent)
{
    // The parent is kept for later layouts, so it has to stay alive until the indicator is hidden.
    m_Parent = parent;
    if (parent != nullptr)
        parent->AddSubview(this);
    m_Animating = true;
    layoutSubviews();
}

void ActivityIndicator::layoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    const CGRect parent = m_Parent->GetBounds();
    const CGRect frame = GetFrame();
    // Centres the indicator and keeps its size: 20 by 20 in a 400 by 800 parent goes to 190, 390.
    SetFrame(CGRect{parent.width / 2.0f - frame.width / 2.0f, parent.height / 2.0f - frame.height / 2.0f, frame.width,
                    frame.height});
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return GetSplashState().indicator.get();
}

void ShowActivityIndicator(UIView* parent, int style)
{
    SplashState& state = GetSplashState();
    // One indicator at a time: a second call is ignored, even for another parent, until the first
    // is hidden. A negative style shows none.
    if (state.indicator || style < 0)
        return;
    state.indicator.reset(new ActivityIndicator(style));
    state.indicator->show(parent);
}

void HideActivityIndicator()
{
    SplashState& state = GetSplashState();
    if (!state.indicator)
        return;
    state.indicator->stopAnimating();
    state.indicator->RemoveFromSuperview();
    state.indicator.reset();
}

void ShowActivityIndicatorWithSettingsStyle(UIView* parent)
{
    ShowActivityIndicator(parent, GetActivityIndicatorStyle());
}

void StartActivityIndicator()
{
    OrvixAppController* controller = GetAppController();
    UIView* view = controller != nullptr ? controller->GetOrvixView() : nullptr;
    // Before the engine view exists nothing is shown, and the request is not remembered.
    if (view != nullptr)
        ShowActivityIndicatorWithSettingsStyle(view);
}

void StopActivityIndicator()
{
    HideActivityIndicator();
}
