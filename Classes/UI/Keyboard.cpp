/*
 * Runs one on-screen keyboard session at a time for the engine. show() fills a text control and
 * schedules showUI(), which focuses it. The platform's keyboard notifications then come back
 * through the handlers, which place the toolbar and input above the keyboard and record its area.
 * Done, Cancel and the return key all end in hide(). The engine polls the text, area and state
 * flags in between, so each step has to leave those flags consistent.
 */
#include "Classes/UI/Keyboard.h"

#include <algorithm>

#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/iOSPlatform/Display/EngineView.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
const float kToolbarHeight = 48.0f;
const float kTextViewHeight = 100.0f;
const float kTextViewHeightDense = 75.0f; // above 300 dots per inch
// Taken off the keyboard's width to size the field in the toolbar: a 320-point keyboard leaves 320
// - 154 = 166 points.
const float kFieldMargin = 54.0f + 100.0f;
// The headless screen shows no status bar.
const float kStatusBarHeight = 0.0f;

// Made by Initialize() or Instance(), whichever comes first. The reorientation calls read it
// directly, so a rotation never creates a keyboard.
KeyboardDelegate* s_KeyboardInstance = nullptr;

bool KeepsInputLine(int keyboardType)
{
    // Number pad, phone pad, name-phone pad.
    return keyboardType >= 4 && keyboardType <= 6;
}
}

void KeyboardDelegate::Initialize()
{
    if (s_KeyboardInstance != nullptr)
    {
        ErrorString("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    s_KeyboardInstance = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_KeyboardInstance == nullptr)
        s_KeyboardInstance = new KeyboardDelegate();
    return s_KeyboardInstance;
}

void KeyboardDelegate::Destroy()
{
    // Deleting null does nothing, so this may run without an instance. Clearing the pointer lets a
    // later Instance() start afresh.
    delete s_KeyboardInstance;
    s_KeyboardInstance = nullptr;
}

KeyboardDelegate::KeyboardDelegate()
{
    textView.reset(new UITextView(CGRect{0.0f, 480.0f, 480.0f, 30.0f}));
    textView->fontSize = 18.0f;
    textView->SetHidden(true);

    // positionInput() later replaces only the width, so the origin and the 30-point height given
    // here last.
    textField.reset(new UITextField(CGRect{0.0f, 0.0f, 120.0f, 30.0f}));
    textField->delegate = this;
    textField->borderStyle = 3;     // rounded rectangle
    textField->fontSize = 20.0f;
    textField->clearButtonMode = 1; // while editing

    toolbar.reset(new UIToolbar(CGRect{0.0f, 160.0f, 320.0f, 64.0f}));
    toolbar->SetHidden(true);
    // Touches on the toolbar never reach the engine.
    RegisterTouchView(toolbar.get(), 0);

    // The field lives inside the toolbar as a custom item. That is why showUI() adds only the text
    // view separately, and why hiding the toolbar also takes the field off the screen.
    fieldItem.reset(new UIBarButtonItem(UIBarButtonItem::kCustomView, textField.get(), std::function<void()>()));
    doneItem.reset(new UIBarButtonItem(UIBarButtonItem::kDone, nullptr, [this]() { textInputDone(); }));
    cancelItem.reset(new UIBarButtonItem(UIBarButtonItem::kCancel, nullptr, [this]() { textInputCancel(); }));
    // These lists hold plain pointers; the unique_ptr members own the items and must outlive their
    // use by the toolbar.
    viewToolbarItems = {doneItem.get(), cancelItem.get()};
    fieldToolbarItems = {fieldItem.get(), doneItem.get(), cancelItem.get()};

    // The observers capture this and are registered under it, so the destructor can remove all
    // three with one call.
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(this, UIKeyboardDidShowNotification,
                       [this](const NSNotification& notification) { keyboardDidShow(&notification); });
    center.AddObserver(this, UIKeyboardWillHideNotification,
                       [this](const NSNotification& notification) { keyboardWillHide(&notification); });
    center.AddObserver(this, UIKeyboardDidChangeFrameNotification,
                       [this](const NSNotification& notification) { keyboardDidChangeFrame(&notification); });
    SetKeyboardDelegate(this);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Undoes the constructor's registrations while the members still exist; otherwise the bridge,
    // the notification center and the touch registry would keep pointers to a dead object.
    SetKeyboardDelegate(nullptr);
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    UnregisterTouchView(toolbar.get());
}

void KeyboardDelegate::show(const KeyboardShowParam& param)
{
    // Must come before the fields below are overwritten: hide() uses the old inputView and
    // multiline to take the previous session's control down.
    if (_active)
        hide();
    // Kept for the whole session, since getText() returns it after a cancel.
    initialText = param.text != nullptr ? param.text : "";
    multiline = param.multiline;
    keyboardType = param.keyboardType;

    UITextInputControl* control = multiline ? static_cast<UITextInputControl*>(textView.get()) : textField.get();
    if (!multiline)
        textField->placeholder = param.placeholder != nullptr ? param.placeholder : "";
    control->SetText(initialText);
    control->keyboardType = param.keyboardType;
    control->autocorrectionType = param.autocorrectionType;
    control->secureTextEntry = param.secure;
    control->keyboardAppearance = param.keyboardAppearance;

    inputView = control;
    toolbar->items = multiline ? viewToolbarItems : fieldToolbarItems;
    // Needs keyboardType from above, because kinds 4 to 6 refuse the hide request.
    shouldHideInput(KeyboardIsInputHidden());
    // The toolbar stays hidden until positionInput() knows where the keyboard is and
    // updateInputHidden() reveals it.
    toolbar->SetHidden(true);
    // Reset after the hide() above, which sets _done. The new session counts as active at once,
    // before the delayed showUI() has focused anything.
    _done = false;
    _canceled = false;
    _active = true;
    NSRunLoop::Main().PerformAfterDelay([this]() { showUI(); }, 0.0);
}

void KeyboardDelegate::showUI()
{
    UIView* engineView = GetEngineView();
    if (engineView != nullptr)
    {
        // The controls join the view tree before the focus request, since a control outside a
        // window cannot become first responder.
        engineView->AddSubview(toolbar.get());
        if (multiline)
            engineView->AddSubview(inputView);
    }
    if (inputView != nullptr)
        inputView->BecomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    // Called directly with null to clear the area and hide the controls without waiting for a
    // notification. The control may still have focus here, so _active settles in a handler that
    // runs after the focus is given up.
    keyboardWillHide(nullptr);
    if (inputView != nullptr)
    {
        inputView->ResignFirstResponder();
        if (multiline)
            inputView->RemoveFromSuperview();
    }
    toolbar->RemoveFromSuperview();
    // Set however the session ends; after a cancel both _done and _canceled are true.
    _done = true;
}

EngineString KeyboardDelegate::getText()
{
    if (_canceled)
        return initialText;
    return multiline ? textView->GetText() : textField->GetText();
}

void KeyboardDelegate::setText(const EngineString& text)
{
    // Chosen by multiline rather than inputView, so it also works before the first show.
    // initialText is left alone: a cancel still returns the show-time text.
    UITextInputControl* control = multiline ? static_cast<UITextInputControl*>(textView.get()) : textField.get();
    // Systems from 7.0 below 8.0 keep a stale document unless it is replaced through the text-input interface.
    const PlatformVersionFlags& flags = GetPlatformVersionFlags();
    if (flags.ios70orNewer && !flags.ios80orNewer)
        control->ReplaceAllText(text);
    control->SetText(text);
}

CGRect KeyboardDelegate::queryArea() const
{
    if (toolbar->IsHidden())
        return _area;
    const CGRect bar = toolbar->GetFrame();
    // An empty area must not enter the union, or its zero origin would stretch the result to the
    // view's top left corner.
    if (_area.width <= 0.0f && _area.height <= 0.0f)
        return bar;
    // Smallest rectangle around both. Keyboard {0, 264, 320, 216} and toolbar {0, 216, 320, 48}
    // give top 216 and bottom 480, so {0, 216, 320, 264}.
    const float left = std::min(_area.x, bar.x);
    const float top = std::min(_area.y, bar.y);
    const float right = std::max(_area.x + _area.width, bar.x + bar.width);
    const float bottom = std::max(_area.y + _area.height, bar.y + bar.height);
    return CGRect{left, top, right - left, bottom - top};
}

void KeyboardDelegate::shouldHideInput(bool requested)
{
    _inputHidden = requested && !KeepsInputLine(keyboardType);
}

void KeyboardDelegate::updateInputHidden()
{
    if (KeyboardTakeInputHiddenChange())
        shouldHideInput(KeyboardIsInputHidden());
    // With the input hidden the toolbar's Done button is gone too, so the return key takes that
    // role; textFieldShouldReturn() ends the session.
    textField->returnKeyType = _inputHidden ? UIReturnKeyDone : UIReturnKeyDefault;
    toolbar->SetHidden(_inputHidden);
    if (inputView != nullptr)
        inputView->SetHidden(_inputHidden);
}

bool KeyboardDelegate::isInputViewStillEditing() const
{
    return inputView != nullptr && inputView->IsFirstResponder();
}

void KeyboardDelegate::positionInput(const CGRect& keyboard, float x, float y)
{
    (void)x;
    const float width = keyboard.width;
    if (multiline)
    {
        // y is the keyboard's top edge and everything stacks upward from it. With y = 264 the
        // toolbar starts at 216 and a 100-point text view at 116, or a 75-point one at 141.
        toolbar->SetFrame(CGRect{0.0f, y - kToolbarHeight, width, kToolbarHeight});
        const float height = GetScreenDPI() > 300.0f ? kTextViewHeightDense : kTextViewHeight;
        textView->SetFrame(CGRect{0.0f, y - kToolbarHeight - height, width, height});
    }
    else
    {
        const float statusBar = static_cast<float>(static_cast<int>(kStatusBarHeight));
        toolbar->SetFrame(CGRect{0.0f, y - kToolbarHeight - statusBar, width, kToolbarHeight});
        CGRect field = textField->GetFrame();
        field.width = width - kFieldMargin;
        textField->SetFrame(field);
    }
    // Only the keyboard itself is stored; queryArea() adds the toolbar while it shows.
    _area = keyboard;
    // Comes last, so the controls appear already in their new place.
    updateInputHidden();
}

bool KeyboardDelegate::textFieldShouldReturn(UITextField&)
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // hide() leaves this flag alone, so getText() returns the initial text from here until the
    // next show().
    _canceled = true;
    hide();
}

CGRect KeyboardDelegate::KeyboardFrameInEngineView(const NSNotification* notification)
{
    const UIView* engineView = GetEngineView();
    if (engineView == nullptr || notification == nullptr || notification->userInfo == nullptr)
        return CGRect{0.0f, 0.0f, 0.0f, 0.0f};
    for (const auto& entry : *notification->userInfo)
    {
        if (entry.first != UIKeyboardFrameEndUserInfoKey)
            continue;
        // Screen points to the engine view's: the view's frame is in the (full-screen) window.
        CGRect frame = CGRectFromString(entry.second.c_str());
        // Example: a keyboard at y = 264 over an engine view placed at y = 20 gives 244.
        frame.x -= engineView->GetFrame().x;
        frame.y -= engineView->GetFrame().y;
        return frame;
    }
    return CGRect{0.0f, 0.0f, 0.0f, 0.0f};
}

void KeyboardDelegate::keyboardDidShow(const NSNotification* notification)
{
    // Before the first show() there is no control to place, so a keyboard raised by another
    // control is ignored here.
    if (notification == nullptr || notification->userInfo == nullptr || inputView == nullptr)
        return;
    const CGRect frame = KeyboardFrameInEngineView(notification);
    positionInput(frame, frame.x, frame.y);
    _active = true;
}

void KeyboardDelegate::HideInputControls()
{
    toolbar->SetHidden(true);
    textView->SetHidden(true);
}

void KeyboardDelegate::keyboardDidChangeFrame(const NSNotification* notification)
{
    _active = true;
    const CGRect frame = KeyboardFrameInEngineView(notification);
    const UIView* engineView = GetEngineView();
    const float viewHeight = engineView != nullptr ? engineView->GetBounds().height : 0.0f;
    // In a 480-point view, y = 480 means the keyboard is off the screen, while y = 264 lays the
    // input out. Without an engine view both values are 0 and this branch is taken as well.
    if (frame.y >= viewHeight)
    {
        // The keyboard left the screen.
        _active = isInputViewStillEditing();
        HideInputControls();
        return;
    }
    positionInput(frame, frame.x, frame.y);
}

void KeyboardDelegate::keyboardWillHide(const NSNotification*)
{
    _area = CGRect{0.0f, 0.0f, 0.0f, 0.0f};
    // The area is cleared in any case, but without a control _active keeps its value.
    if (inputView == nullptr)
        return;
    HideInputControls();
    _active = isInputViewStillEditing();
}

void KeyboardDelegate::StartReorientation()
{
    KeyboardDelegate* keyboard = s_KeyboardInstance;
    if (keyboard == nullptr || !keyboard->_active)
        return;
    // Another control's keyboard makes the keyboard active before any
    // session of its own set a control up: there is no control to turn then.
    if (keyboard->multiline && keyboard->inputView != nullptr)
        keyboard->inputView->SetHidden(true);
    keyboard->toolbar->SetHidden(true);
}

void KeyboardDelegate::FinishReorientation()
{
    KeyboardDelegate* keyboard = s_KeyboardInstance;
    if (keyboard == nullptr || !keyboard->_active)
        return;
    // Without a control of its own the toolbar stays hidden: nothing of it is on the screen.
    if (keyboard->inputView == nullptr)
        return;
    keyboard->toolbar->SetHidden(false);
    if (keyboard->multiline)
        keyboard->inputView->SetHidden(false);
    // Giving up the focus and taking it back makes the platform raise the keyboard again for the
    // new orientation; its notifications then lay the controls out through positionInput().
    keyboard->inputView->ResignFirstResponder();
    keyboard->inputView->BecomeFirstResponder();
}
