#include "Platform/UIKit/UIView.h"

#include <algorithm>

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

CGRect UIScreen::GetBounds() const
{
    int width = 0;
    int height = 0;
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

bool UIViewController::PresentViewController(UIViewController* controller, bool)
{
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
