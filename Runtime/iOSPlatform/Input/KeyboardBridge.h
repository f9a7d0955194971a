#pragma once
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The engine's side of the on-screen keyboard: the calls that open, read and
// close it, over the shell's single keyboard delegate. Main thread.

// What the delegate is asked to show; values reach the platform unchanged.
struct KeyboardShowParam
{
    const char* text;        // the initial text; may be null
    const char* placeholder;
    int keyboardType;        // 0-7
    int autocorrectionType;  // 0 default, 1 no
    int keyboardAppearance;  // 0 default, 1 alert
    bool multiline;
    bool secure;
};

// The keyboard delegate as the bridge sees it (Classes/UI/Keyboard.h).
class OnScreenKeyboard
{
public:
    virtual ~OnScreenKeyboard() {}
    virtual void show(const KeyboardShowParam& param) = 0;
    virtual void hide() = 0;
    virtual EngineString getText() = 0;
    virtual void setText(const EngineString& text) = 0;
    virtual bool active() const = 0;
    virtual bool done() const = 0;
    virtual bool canceled() const = 0;
    virtual void updateInputHidden() = 0;
    // Engine-view points.
    virtual CGRect queryArea() const = 0;
};
// The delegate registers itself when made (null: none). Not owned.
void SetKeyboardDelegate(OnScreenKeyboard* keyboard);
OnScreenKeyboard* GetKeyboardDelegate();

void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder);
void KeyboardHide();
void KeyboardSetText(const char* text);
// Empty without a delegate.
EngineString KeyboardGetText();
// False without a delegate.
bool KeyboardIsActive();
bool KeyboardIsDone();
bool KeyboardWasCanceled();
// Stored, marked changed, and applied at once to an active keyboard (else at the next show).
void KeyboardSetInputHidden(bool hidden);
bool KeyboardIsInputHidden();
// The delegate asks whether the flag changed since it last applied it, and clears the mark.
bool KeyboardTakeInputHiddenChange();
// The covered area in rendering pixels of the main surface (the engine's
// screen size over the engine view's points), always from x 0; all zero
// without a delegate or an engine view.
void KeyboardGetRect(float& x, float& y, float& w, float& h);
