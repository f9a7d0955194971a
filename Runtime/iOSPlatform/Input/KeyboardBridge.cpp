#include "Runtime/iOSPlatform/Input/KeyboardBridge.h"

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/Display/EngineView.h"

namespace
{
struct KeyboardBridgeState
{
    bool inputHidden = false;
    bool inputHiddenChanged = false;
    OnScreenKeyboard* keyboard = nullptr; // not owned
};

KeyboardBridgeState s_KeyboardBridge;
}

void SetKeyboardDelegate(OnScreenKeyboard* keyboard)
{
    s_KeyboardBridge.keyboard = keyboard;
}

OnScreenKeyboard* GetKeyboardDelegate()
{
    return s_KeyboardBridge.keyboard;
}

void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    OnScreenKeyboard* keyboard = s_KeyboardBridge.keyboard;
    if (keyboard == nullptr)
        return;
    KeyboardShowParam param = {text, placeholder != nullptr ? placeholder : "", type, autocorrection ? 1 : 0,
                               alert ? 1 : 0, multiline, secure};
    keyboard->show(param);
}

void KeyboardHide()
{
    if (s_KeyboardBridge.keyboard != nullptr)
        s_KeyboardBridge.keyboard->hide();
}

void KeyboardSetText(const char* text)
{
    if (s_KeyboardBridge.keyboard != nullptr)
        s_KeyboardBridge.keyboard->setText(EngineString(text != nullptr ? text : ""));
}

EngineString KeyboardGetText()
{
    return s_KeyboardBridge.keyboard != nullptr ? s_KeyboardBridge.keyboard->getText() : EngineString();
}

bool KeyboardIsActive()
{
    return s_KeyboardBridge.keyboard != nullptr && s_KeyboardBridge.keyboard->active();
}

bool KeyboardIsDone()
{
    return s_KeyboardBridge.keyboard != nullptr && s_KeyboardBridge.keyboard->done();
}

bool KeyboardWasCanceled()
{
    return s_KeyboardBridge.keyboard != nullptr && s_KeyboardBridge.keyboard->canceled();
}

void KeyboardSetInputHidden(bool hidden)
{
    s_KeyboardBridge.inputHidden = hidden;
    s_KeyboardBridge.inputHiddenChanged = true;
    if (KeyboardIsActive())
        s_KeyboardBridge.keyboard->updateInputHidden();
}

bool KeyboardIsInputHidden()
{
    return s_KeyboardBridge.inputHidden;
}

bool KeyboardTakeInputHiddenChange()
{
    const bool changed = s_KeyboardBridge.inputHiddenChanged;
    s_KeyboardBridge.inputHiddenChanged = false;
    return changed;
}

void KeyboardGetRect(float& x, float& y, float& w, float& h)
{
    x = y = w = h = 0.0f;
    const OnScreenKeyboard* keyboard = s_KeyboardBridge.keyboard;
    const UIView* view = GetEngineView();
    if (keyboard == nullptr || view == nullptr)
        return;
    const CGRect area = keyboard->queryArea();
    const CGRect bounds = view->GetBounds();
    if (bounds.width <= 0.0f || bounds.height <= 0.0f)
        return;
    ScreenServices& screen = GetScreenServices();
    const float sx = static_cast<float>(screen.GetWidth()) / bounds.width;
    const float sy = static_cast<float>(screen.GetHeight()) / bounds.height;
    y = sy * area.y;
    w = sx * area.width;
    h = sy * area.height;
}
