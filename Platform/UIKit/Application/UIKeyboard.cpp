/*
 * Simulates the system keyboard through one shared shown flag that follows the first responder.
 * Text controls report focus changes, the flag decides whether the keyboard really appears or
 * goes, and a notification then carries its frame as text.
 */
#include "Platform/UIKit/Application/UIKeyboard.h"

#include <cstdio>

#include "Platform/UIKit/Foundation/NSNotificationCenter.h"

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace
{
bool s_KeyboardShown = false;

void PostKeyboardNotification(const char* name, const CGRect& frame)
{
    NotificationUserInfo info;
    info.emplace_back(UIKeyboardFrameEndUserInfoKey, StringFromCGRect(frame));
    NSNotificationCenter::DefaultCenter().PostNotification(name, nullptr, &info);
}

CGRect KeyboardFrameOnScreen()
{
    const CGRect screen = UIScreen::MainScreen().GetBounds();
    // Anchored to the bottom edge: on a screen 320 by 480 points the frame is {{0, 264}, {320,
    // 216}}.
    const CGRect frame = {0.0f, screen.height - UIKeyboard::kHeight, screen.width, UIKeyboard::kHeight};
    return frame;
}
}

PlatformString StringFromCGRect(const CGRect& rect)
{
    char text[128];
    snprintf(text, sizeof(text), "{{%g, %g}, {%g, %g}}", rect.x, rect.y, rect.width, rect.height);
    return text;
}

CGRect CGRectFromString(const char* text)
{
    CGRect rect = {0.0f, 0.0f, 0.0f, 0.0f};
    // Fewer than four numbers read gives a fresh zero rectangle, so a half-filled one is not
    // returned.
    if (text == nullptr || sscanf(text, "{{%f, %f}, {%f, %f}}", &rect.x, &rect.y, &rect.width, &rect.height) != 4)
        return CGRect{0.0f, 0.0f, 0.0f, 0.0f};
    return rect;
}

UITextInputControl::~UITextInputControl()
{
    // Done here because a virtual callback during the base destructor would no longer reach this
    // class's DidChangeFirstResponder.
    ResignFirstResponder();
}

void UITextInputControl::DidChangeFirstResponder(bool isFirstResponder)
{
    // The keyboard already being up means focus came from another text control, so nothing is
    // posted. Likewise, a loss of focus hides it only if no text control is first responder by
    // then. The flag changes before the post, so observers calling IsShown get the new state.
    if (isFirstResponder && !s_KeyboardShown)
    {
        s_KeyboardShown = true;
        PostKeyboardNotification(UIKeyboardDidShowNotification, KeyboardFrameOnScreen());
    }
    else if (!isFirstResponder && s_KeyboardShown && dynamic_cast<UITextInputControl*>(CurrentFirstResponder()) == nullptr)
    {
        s_KeyboardShown = false;
        PostKeyboardNotification(UIKeyboardWillHideNotification, KeyboardFrameOnScreen());
    }
}

void UITextField::TapReturn()
{
    if (delegate != nullptr)
        delegate->textFieldShouldReturn(*this);
}

bool UIToolbar::TapItem(UIBarButtonItem::Kind kind) const
{
    for (const UIBarButtonItem* item : items)
    {
        if (item != nullptr && item->GetKind() == kind)
        {
            // The loop ends with this tap, so an action may change the toolbar's items. An item
            // without an action still counts as tapped.
            item->Tap();
            return true;
        }
    }
    return false;
}

namespace UIKeyboard
{
bool IsShown()
{
    return s_KeyboardShown;
}

void ChangeFrame(const CGRect& frame)
{
    PostKeyboardNotification(UIKeyboardDidChangeFrameNotification, frame);
}
}
