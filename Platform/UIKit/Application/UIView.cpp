#include "Platform/UIKit/Application/UIView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Platform/UIKit/Application/UIDevice.h"

namespace
{
UIView* s_FirstResponder = nullptr;
}

UIScreen& UIScreen::MainScreen()
{
    static UIScreen s_MainScreen;
    return s_MainScreen;
}

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
std::vector<std::unique_ptr<UIScreen> >& ExternalScreenList()
{
    static std::vector<std::unique_ptr<UIScreen> > s_ExternalScreens;
    return s_ExternalScreens;
}
}

std::vector<UIScreen*> UIScreen::Screens()
{
    std::vector<UIScreen*> screens(1, &MainScreen());
    for (const std::unique_ptr<UIScreen>& screen : ExternalScreenList())
        screens.push_back(screen.get());
    return screens;
}

UIScreen* UIScreen::ConnectExternalScreen(int width, int height)
{
    std::unique_ptr<UIScreen> screen(new UIScreen());
    screen->m_Width = width;
    screen->m_Height = height;
    UIScreen* connected = screen.get();
    ExternalScreenList().push_back(std::move(screen));
    NSNotificationCenter::DefaultCenter().PostNotification(UIScreenDidConnectNotification, connected);
    return connected;
}

void UIScreen::DisconnectExternalScreen(UIScreen* screen)
{
    std::vector<std::unique_ptr<UIScreen> >& list = ExternalScreenList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].get() != screen)
            continue;
        NSNotificationCenter::DefaultCenter().PostNotification(UIScreenDidDisconnectNotification, screen);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void UIScreen::ResetExternalScreens()
{
    ExternalScreenList().clear();
}

CGRect UIScreen::GetBounds() const
{
    int width = m_Width;
    int height = m_Height;
    if (this == &MainScreen())
        GetHeadlessDisplaySize(width, height);
    CGRect bounds = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    return bounds;
}

CGRect UIView::GetBounds() const
{
    CGRect bounds = {0.0f, 0.0f, m_Frame.width, m_Frame.height};
    return bounds;
}

UIView::~UIView()
{
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
    RemoveFromSuperview();
    for (UIView* subview : m_Subviews)
        subview->m_Superview = nullptr;
}

void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void UIView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

bool UIView::BecomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    if (!CanBecomeFirstResponder())
        return false;
    UIView* previous = s_FirstResponder;
    s_FirstResponder = this;
    if (previous != nullptr)
        previous->DidChangeFirstResponder(false);
    DidChangeFirstResponder(true);
    return true;
}

bool UIView::ResignFirstResponder()
{
    if (s_FirstResponder != this)
        return true;
    s_FirstResponder = nullptr;
    DidChangeFirstResponder(false);
    return true;
}

UIView* UIView::CurrentFirstResponder()
{
    return s_FirstResponder;
}

CGAffineTransform CGAffineTransformMakeRotation(float angle)
{
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    CGAffineTransform transform = {cosine, sine, -sine, cosine, 0.0f, 0.0f};
    return transform;
}

namespace
{
bool s_AnimationsEnabled = true;

// The angle the interface of each orientation is turned by (1 upright).
float InterfaceOrientationAngle(int orientation)
{
    switch (orientation)
    {
    case 2: return static_cast<float>(M_PI);
    case 3: return static_cast<float>(M_PI_2);
    case 4: return static_cast<float>(-M_PI_2);
    default: return 0.0f;
    }
}

bool IsLandscapeInterface(int orientation)
{
    return orientation == 3 || orientation == 4;
}
}

void UIView::SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIView::AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(const std::function<void()>& animation,
                                                                       const std::function<void()>& completion)
{
    if (animation)
        animation();
    if (completion)
        m_Completions.push_back(completion);
}

void UIViewControllerTransitionCoordinator::Finish()
{
    std::vector<std::function<void()> > completions;
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        completion();
}

bool RotateInterfaceOrientation(UIViewController& controller, int from, int to)
{
    if (from < 1 || from > 4 || to < 1 || to > 4 || from == to)
        return false;
    if (!controller.shouldAutorotate() || (controller.supportedInterfaceOrientations() & (1 << to)) == 0)
        return false;
    // The view takes the shape of the new orientation: the long side across in landscape.
    UIView* view = controller.GetView();
    CGRect frame = view != nullptr ? view->GetFrame() : CGRect{0.0f, 0.0f, 0.0f, 0.0f};
    const float longSide = std::max(frame.width, frame.height);
    const float shortSide = std::min(frame.width, frame.height);
    frame.width = IsLandscapeInterface(to) ? longSide : shortSide;
    frame.height = IsLandscapeInterface(to) ? shortSide : longSide;

    controller.m_RotatingFrom = from;
    if (GetPlatformVersionFlags().ios80orNewer)
    {
        UIViewControllerTransitionCoordinator coordinator(
            CGAffineTransformMakeRotation(InterfaceOrientationAngle(to) - InterfaceOrientationAngle(from)));
        controller.viewWillTransitionToSize(frame.width, frame.height, &coordinator);
        if (view != nullptr)
        {
            view->SetFrame(frame);
            view->layoutSubviews();
        }
        coordinator.Finish();
    }
    else
    {
        controller.willRotateToInterfaceOrientation(to, 0.3);
        if (view != nullptr)
        {
            view->SetFrame(frame);
            view->layoutSubviews();
        }
        controller.didRotateFromInterfaceOrientation(from);
    }
    controller.m_RotatingFrom = 0;
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetStatusBarOrientation(to);
    return true;
}

bool AttemptRotationToDeviceOrientation()
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application == nullptr)
        return false;
    const int from = application->GetStatusBarOrientation();
    // A copy: a rotation may make or drop windows.
    const std::vector<UIWindow*> windows = UIWindow::GetWindows();
    bool turned = false;
    for (UIWindow* window : windows)
    {
        // The controller shown on top decides, and hears the rotation.
        UIViewController* top = window->GetRootViewController();
        while (top != nullptr && top->GetPresentedViewController() != nullptr)
            top = top->GetPresentedViewController();
        if (top != nullptr && RotateInterfaceOrientation(*top, from, GetUIDeviceOrientation()))
            turned = true;
    }
    return turned;
}

bool UIViewController::PresentViewController(UIViewController* controller, bool)
{
    if (controller == nullptr || m_Presented != nullptr)
        return false;
    m_Presented = controller;
    viewWillDisappear();
    controller->viewWillAppear();
    controller->viewDidAppear();
    viewDidDisappear();
    return true;
}

void UIViewController::DismissViewController(bool)
{
    UIViewController* presented = m_Presented;
    m_Presented = nullptr;
    if (presented == nullptr)
        return;
    presented->viewWillDisappear();
    viewWillAppear();
    presented->viewDidDisappear();
    viewDidAppear();
}

namespace
{
UIWindow* s_KeyWindow = nullptr;

std::vector<UIWindow*>& LiveWindows()
{
    static std::vector<UIWindow*> s_Windows;
    return s_Windows;
}
}

UIWindow::UIWindow(const CGRect& frame) : UIView(frame), m_RootViewController(nullptr), m_KeyAndVisible(false)
{
    LiveWindows().push_back(this);
}

UIWindow::~UIWindow()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    std::vector<UIWindow*>& windows = LiveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

const std::vector<UIWindow*>& UIWindow::GetWindows()
{
    return LiveWindows();
}

void UIWindow::MakeKeyAndVisible()
{
    m_KeyAndVisible = true;
    s_KeyWindow = this;
}

UIWindow* UIWindow::GetKeyWindow()
{
    return s_KeyWindow;
}
