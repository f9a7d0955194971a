/*
 * Turns the platform's rotation and appearance callbacks into calls on the application controller
 * and notifications about the root controller. The constructor fills one static handler set that
 * the shell controllers share, and each rotation override runs its handler with that set before
 * passing the call on to UIViewController. The start of a turn sets whether views animate and
 * announces the new orientation; the end lays out the view, reports the old orientation and turns
 * animations back on. The rest answers status bar and orientation queries.
 */
#include "Classes/UI/OrvixViewControllerBase.h"

#include <functional>
#include <string>

#include "Classes/OrvixAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"

namespace
{
struct StatusBarInfo
{
    bool read = false;
    bool hidden = true;
    int style = 0;
};

const StatusBarInfo& ReadStatusBarInfo()
{
    static StatusBarInfo s_StatusBarInfo;
    // The bundle is read at the first call and the result kept for the life of the process.
    if (!s_StatusBarInfo.read)
    {
        NSBundle& bundle = NSBundle::MainBundle();
        const std::string hidden = bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden").c_str();
        // A missing or empty value hides the bar. Otherwise only the exact spellings true, YES and
        // 1 do, so NO, but also True, shows it.
        s_StatusBarInfo.hidden = hidden.empty() || hidden == "true" || hidden == "YES" || hidden == "1";
        const std::string style = bundle.ObjectForInfoDictionaryKey("UIStatusBarStyle").c_str();
        s_StatusBarInfo.style =
            (style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent") ? 1 : 0;
        s_StatusBarInfo.read = true;
    }
    return s_StatusBarInfo;
}

// Bit code - 1 of the screen manager's autorotation switches.
bool IsAutorotationAllowed(int code)
{
    return (GetScreenServices().GetIsOrientationEnabled() & (1 << (code - 1))) != 0;
}

void PostRootControllerNotification(const char* name)
{
    OrvixAppController* controller = GetAppController();
    // The object is the application controller's root, not the controller that is rotating or
    // appearing, and null while there is no application controller.
    const void* root = controller != nullptr ? controller->GetRootViewController() : nullptr;
    NSNotificationCenter::DefaultCenter().PostNotification(name, root);
}

RotationHandlerSet s_BaseControllerRotationHandlers;

void LayOutControllerView(UIViewController& controller)
{
    if (UIView* view = controller.GetView())
        view->layoutSubviews();
}

// The orientation the controller's interface is in as the rotation starts.
int InterfaceOrientationBeforeRotation(UIViewController& controller)
{
    // A starting orientation recorded for the rotation wins. Without one, a shell controller is
    // asked for its present orientation, and a controller of another class gives 0.
    if (controller.rotatingFromOrientation() != 0)
        return ConvertToIosScreenOrientation(controller.rotatingFromOrientation());
    if (const OrvixViewControllerBase* shell = dynamic_cast<const OrvixViewControllerBase*>(&controller))
        return ConvertToIosScreenOrientation(shell->interfaceOrientation());
    return 0;
}
}

void InstallRotationHandlers(RotationHandlerSet& handlers)
{
    // One style is installed, not both, so a single turn is not announced twice.
    if (GetPlatformVersionFlags().ios80orNewer)
    {
        handlers.sizeTransition = true;
        return;
    }
    handlers.willRotate = true;
    handlers.didRotate = true;
}

void RotationWillRotateHandler(const RotationHandlerSet& installed, UIViewController&, int toOrientation)
{
    if (!installed.willRotate)
        return;
    // This setting lasts until the did-rotate handler switches animations on again, so the two
    // handlers have to run as a pair.
    UIView::SetAnimationsEnabled(GetUseAnimatedAutorotation());
    if (OrvixAppController* delegate = GetAppController())
        delegate->interfaceWillChangeOrientationTo(ConvertToIosScreenOrientation(toOrientation));
    PostRootControllerNotification(kOrvixInterfaceWillChangeOrientation);
}

void RotationDidRotateHandler(const RotationHandlerSet& installed, UIViewController& controller, int fromOrientation)
{
    if (!installed.didRotate)
        return;
    // The view is laid out first, so the application controller and the observers of the
    // notification meet the new layout. Animations come back last, which keeps this work under the
    // setting chosen at the start of the turn.
    LayOutControllerView(controller);
    if (OrvixAppController* delegate = GetAppController())
        delegate->interfaceDidChangeOrientationFrom(ConvertToIosScreenOrientation(fromOrientation));
    PostRootControllerNotification(kOrvixInterfaceDidChangeOrientation);
    UIView::SetAnimationsEnabled(true);
}

int OrientationAfterSizeTransition(UIViewController& controller, const UIViewControllerTransitionCoordinator* coordinator)
{
    // Without a coordinator the transform is zero: the orientation stays.
    const CGAffineTransform none = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return OrientationAfterTransform(InterfaceOrientationBeforeRotation(controller),
                                     coordinator != nullptr ? coordinator->targetTransform() : none);
}

void RotationSizeTransitionHandler(const RotationHandlerSet& installed, UIViewController& controller,
                                   UIViewControllerTransitionCoordinator* coordinator)
{
    if (!installed.sizeTransition)
        return;
    // Both orientations are read before anything is told of the turn. A shell controller's answer
    // can follow the device or the content, so asking for the old one in the completion could give
    // the new one.
    const int current = InterfaceOrientationBeforeRotation(controller);
    const int next = OrientationAfterSizeTransition(controller, coordinator);
    UIView::SetAnimationsEnabled(GetUseAnimatedAutorotation());
    OrvixAppController* delegate = GetAppController();
    if (delegate != nullptr)
        delegate->interfaceWillChangeOrientationTo(next);
    UIViewController* target = &controller;
    // The completion holds the old orientation by value but the controller by plain pointer, so
    // the controller must still exist when the transition ends.
    std::function<void()> completion = [target, current]() {
        LayOutControllerView(*target);
        if (OrvixAppController* appController = GetAppController())
            appController->interfaceDidChangeOrientationFrom(current);
        UIView::SetAnimationsEnabled(true);
    };
    // With no coordinator there is nothing to wait for: the end runs at once, so the will and did
    // calls stay paired and animations are not left off.
    if (coordinator != nullptr)
        coordinator->animateAlongsideTransition(std::function<void()>(), completion);
    else
        completion();
}

OrvixViewControllerBase::OrvixViewControllerBase()
{
    InstallRotationHandlers(s_BaseControllerRotationHandlers);
}

const RotationHandlerSet& OrvixViewControllerBase::installedRotationHandlers()
{
    return s_BaseControllerRotationHandlers;
}

void OrvixViewControllerBase::willRotateToInterfaceOrientation(int orientation, double duration)
{
    RotationWillRotateHandler(s_BaseControllerRotationHandlers, *this, orientation);
    UIViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void OrvixViewControllerBase::didRotateFromInterfaceOrientation(int fromOrientation)
{
    RotationDidRotateHandler(s_BaseControllerRotationHandlers, *this, fromOrientation);
    UIViewController::didRotateFromInterfaceOrientation(fromOrientation);
}

void OrvixViewControllerBase::viewWillTransitionToSize(float width, float height,
                                                       UIViewControllerTransitionCoordinator* coordinator)
{
    RotationSizeTransitionHandler(s_BaseControllerRotationHandlers, *this, coordinator);
    UIViewController::viewWillTransitionToSize(width, height, coordinator);
}

bool OrvixViewControllerBase::prefersStatusBarHidden() const
{
    return ReadStatusBarInfo().hidden;
}

int OrvixViewControllerBase::preferredStatusBarStyle() const
{
    return ReadStatusBarInfo().style;
}

void OrvixViewControllerBase::viewWillAppear()
{
    PostRootControllerNotification(kOrvixViewWillAppear);
}

void OrvixViewControllerBase::viewDidAppear()
{
    PostRootControllerNotification(kOrvixViewDidAppear);
}

void OrvixViewControllerBase::viewWillDisappear()
{
    PostRootControllerNotification(kOrvixViewWillDisappear);
}

void OrvixViewControllerBase::viewDidDisappear()
{
    PostRootControllerNotification(kOrvixViewDidDisappear);
}

int OrvixDefaultViewController::supportedInterfaceOrientations() const
{
    if (!IsAutorotationRequested())
        ErrorString("OrvixDefaultViewController should be used only if orvix is set to autorotate");
    int mask = 0;
    for (int code = 1; code <= 4; ++code)
    {
        // The two masks are one bit apart: the switch for code n sits at bit n - 1, the result at
        // bit n. Switches 9 (codes 1 and 4) give 2 + 16 = 18, and no switches give 0.
        if (IsAutorotationAllowed(code))
            mask |= 1 << code;
    }
    return mask;
}

int OrvixDefaultViewController::interfaceOrientation() const
{
    const int device = GetUIDeviceOrientation();
    if (device >= 1 && device <= 4)
        return device;
    const int content = OrvixCurrentOrientation();
    if (content >= 1 && content <= 4)
        return content;
    // Nothing known yet: the screen's own shape.
    const CGRect bounds = UIScreen::MainScreen().GetBounds();
    // 736 by 414 gives 3 and 414 by 736 gives 1; a square screen also gives 1.
    return bounds.width > bounds.height ? 3 : 1;
}
