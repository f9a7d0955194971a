#pragma once
#include <functional>
#include <vector>
#include "Platform/UIKit/Application/UIView.h"
#include "Platform/Memory/PlatformString.h"

// The text controls, the toolbar and the system keyboard as plain objects.
// The keyboard shows when a text control becomes first responder and hides
// when the last one resigns, posting the keyboard notifications on the
// default centre with the keyboard's frame in screen points under
// UIKeyboardFrameEndUserInfoKey ("{{x, y}, {w, h}}"). What the user does
// (typing, Return, toolbar taps, the keyboard changing its frame) comes from
// the test that drives the shell.

extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;
extern const char* const UIKeyboardFrameEndUserInfoKey;

// "{{x, y}, {w, h}}" and back; a text of another form reads as all zero.
PlatformString StringFromCGRect(const CGRect& rect);
CGRect CGRectFromString(const char* text);

enum UIReturnKeyType
{
    UIReturnKeyDefault = 0,
    UIReturnKeyDone = 9
};

// What the two text controls share: text and the keyboard's traits.
class UITextInputControl : public UIView
{
public:
    explicit UITextInputControl(const CGRect& frame) : UIView(frame) {}
    ~UITextInputControl() override;

    const PlatformString& GetText() const { return m_Text; }
    void SetText(const PlatformString& text) { m_Text = text; }
    // The text-input interface: replaces the whole document with the text.
    void ReplaceAllText(const PlatformString& text) { m_Text = text; }
    int keyboardType = 0;
    int autocorrectionType = 0;
    int keyboardAppearance = 0;
    bool secureTextEntry = false;
    float fontSize = 0.0f;

    bool CanBecomeFirstResponder() const override { return true; }
    void DidChangeFirstResponder(bool isFirstResponder) override;

    // --- The user ------------------------------------------------------------------------
    void Type(const char* text) { m_Text += text; }

private:
    PlatformString m_Text;
};

class UITextField;
class UITextFieldDelegate
{
public:
    virtual ~UITextFieldDelegate() {}
    virtual bool textFieldShouldReturn(UITextField& /*field*/) { return true; }
};

class UITextField : public UITextInputControl
{
public:
    explicit UITextField(const CGRect& frame) : UITextInputControl(frame) {}
    PlatformString placeholder;
    int returnKeyType = UIReturnKeyDefault;
    int borderStyle = 0;
    int clearButtonMode = 0;
    UITextFieldDelegate* delegate = nullptr; // not owned

    // The user taps Return.
    void TapReturn();
};

class UITextView : public UITextInputControl
{
public:
    explicit UITextView(const CGRect& frame) : UITextInputControl(frame) {}
};

class UIBarButtonItem
{
public:
    enum Kind
    {
        kCustomView,
        kDone,
        kCancel
    };
    UIBarButtonItem(Kind kind, UIView* customView, const std::function<void()>& action)
        : m_Kind(kind), m_CustomView(customView), m_Action(action)
    {
    }
    Kind GetKind() const { return m_Kind; }
    UIView* GetCustomView() const { return m_CustomView; }
    // The user taps the item.
    void Tap() const
    {
        if (m_Action)
            m_Action();
    }

private:
    Kind m_Kind;
    UIView* m_CustomView; // not owned
    std::function<void()> m_Action;
};

class UIToolbar : public UIView
{
public:
    explicit UIToolbar(const CGRect& frame) : UIView(frame) {}
    // Not owned.
    std::vector<const UIBarButtonItem*> items;
    // The user taps the first item of the kind; false when there is none.
    bool TapItem(UIBarButtonItem::Kind kind) const;
};

// The system keyboard.
namespace UIKeyboard
{
// The keyboard's height in points at the bottom of the main screen.
const float kHeight = 216.0f;
bool IsShown();
// The user's keyboard moves to the frame (screen points): the did-change-frame notification.
void ChangeFrame(const CGRect& frame);
}
