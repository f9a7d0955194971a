#include "Classes/UI/OrvixViewControllerBase.h"

#include <string>

#include "Classes/OrvixAppController.h"
#include "Platform/UIKit/NSBundle.h"
#include "Platform/UIKit/NSNotificationCenter.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/ScreenManagerIPhone.h"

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
    if (!s_StatusBarInfo.read)
    {
        NSBundle& bundle = NSBundle::MainBundle();
        const std::string hidden = bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden").c_str();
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
    const void* root = controller != nullptr ? controller->GetRootViewController() : nullptr;
    NSNotificationCenter::DefaultCenter().PostNotification(name, root);
}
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
    return bounds.width > bounds.height ? 3 : 1;
}
