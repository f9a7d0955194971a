#pragma once
#include <memory>
#include "Platform/UIKit/Application/UIKeyboard.h"
#include "Runtime/iOSPlatform/Input/KeyboardBridge.h"

struct NSNotification;

// The platform keyboard for scripts. The platform shows its keyboard only
// for a focused text control, so the delegate keeps a hidden text field (in
// a toolbar with Done and Cancel above the keyboard) and a text view for
// multi-line input, makes the right one first responder when the engine asks,
// lays them out above the keyboard as it moves, reports the area the keyboard
// covers and keeps the active, done and canceled states the engine polls.
// One per process; the engine reaches it through KeyboardBridge.h. Main thread.
class KeyboardDelegate : public OnScreenKeyboard, public UITextFieldDelegate
{
public:
    // Makes the instance; a second call reports and keeps the first.
    static void Initialize();
    // The instance, made on first use.
    static KeyboardDelegate* Instance();
    // Around a rotation: the input control and toolbar hide, then show and
    // take the keyboard again (only while active).
    static void StartReorientation();
    static void FinishReorientation();
    // Ends the process's instance (tests; the shell keeps it for the process).
    static void Destroy();

    // --- The bridge's calls ---------------------------------------------------------------
    void show(const KeyboardShowParam& param) override;
    void hide() override;
    // The show-time text when canceled, else the control's text.
    EngineString getText() override;
    void setText(const EngineString& text) override;
    bool active() const override { return _active; }
    bool done() const override { return _done; }
    bool canceled() const override { return _canceled; }
    void updateInputHidden() override;
    // The keyboard's rectangle, with the toolbar's while it shows.
    CGRect queryArea() const override;

    // Adds the controls to the engine view and focuses the input control
    // (show: schedules it on the next run-loop turn).
    void showUI();
    // The hide-input request, except that number and phone pads (kinds 4-6) keep their input line.
    void shouldHideInput(bool requested);
    bool isInputViewStillEditing() const;
    void positionInput(const CGRect& keyboard, float x, float y);

    bool textFieldShouldReturn(UITextField& field) override;
    void textInputDone();
    void textInputCancel();
    void keyboardDidShow(const NSNotification* notification);
    void keyboardWillHide(const NSNotification* notification);
    void keyboardDidChangeFrame(const NSNotification* notification);

    UITextView* GetTextView() const { return textView.get(); }
    UITextField* GetTextField() const { return textField.get(); }
    UIToolbar* GetToolbar() const { return toolbar.get(); }
    UIView* GetInputView() const { return inputView; }
    bool IsInputHidden() const { return _inputHidden; }

private:
    KeyboardDelegate();
    ~KeyboardDelegate() override;
    // The keyboard's end frame in engine-view points; zero without an engine view.
    static CGRect KeyboardFrameInEngineView(const NSNotification* notification);
    void HideInputControls();

    std::unique_ptr<UITextView> textView;
    std::unique_ptr<UITextField> textField;
    UIView* inputView = nullptr; // textView or textField, null before the first show
    std::unique_ptr<UIToolbar> toolbar;
    CGRect _area = {0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<UIBarButtonItem> fieldItem, doneItem, cancelItem;
    std::vector<const UIBarButtonItem*> viewToolbarItems;
    std::vector<const UIBarButtonItem*> fieldToolbarItems;
    EngineString initialText;
    int keyboardType = 0;
    bool multiline = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
};
