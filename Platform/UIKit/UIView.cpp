/*
 * Keeps the screens, the view tree, the first responder and the key window as plain in-memory
 * state. Views link to each other with raw pointers that do not own, so destructors undo the links
 * on both sides. External screens are owned by one list, and connecting or disconnecting one posts
 * a notification while the screen is in that list. The first responder and the key window are
 * single pointers for the process, cleared when their object is destroyed.
 */
#include "Platform/UIKit/UIView.h"

#include <algorithm>
#include <cstddef>

#include "Platform/UIKit/NSNotificationCenter.h"
#include "Platform/UIKit/OrvixGLES.h"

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
    // The main screen is at index 0; external screens follow in the order they were connected.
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
    // Stored before the notification, so an observer that calls Screens finds the new screen.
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
        // Posted before the erase, because the erase destroys the screen and observers receive a
        // pointer to it.
        NSNotificationCenter::DefaultCenter().PostNotification(UIScreenDidDisconnectNotification, screen);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void UIScreen::ResetExternalScreens()
{
    // Destroys the external screens without posting disconnect notifications.
    ExternalScreenList().clear();
}

CGRect UIScreen::GetBounds() const
{
    int width = m_Width;
    int height = m_Height;
    // The main screen asks for the display size on each call and so follows
    // SetHeadlessDisplaySize; an external screen keeps the size it was connected with.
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
    // Subviews are not owned: they outlive the parent and become roots, with no pointer left to
    // the destroyed view.
    for (UIView* subview : m_Subviews)
        subview->m_Superview = nullptr;
}

void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // A view has one parent at most. Leaving the old one first also moves a view that is already
    // here to the end of the list.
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
    // Switched before the callbacks, so both views find the new responder in
    // CurrentFirstResponder. The old one is told first.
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

bool UIViewController::PresentViewController(UIViewController* controller, bool)
{
    // One presented controller at a time: a second is refused until DismissViewController clears
    // the first.
    if (controller == nullptr || m_Presented != nullptr)
        return false;
    m_Presented = controller;
    return true;
}

void UIViewController::DismissViewController(bool)
{
    m_Presented = nullptr;
}

namespace
{
UIWindow* s_KeyWindow = nullptr;
}

UIWindow::~UIWindow()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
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
