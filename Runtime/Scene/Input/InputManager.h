#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include <cstdint>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scene/Input/InputAxis.h"
#include "Runtime/Scene/Input/KeyCodes.h"

typedef std::vector<InputAxis, stl_allocator<InputAxis, kMemInput> > InputAxes;

// Appends the two "Submit" axes and the "Cancel" axis: the last three default
// axes, which input settings of file version 1 or lower lack.
void AddSubmitAndCancelAxes(InputAxes& axes);
// Brings axes read from input settings of the given file version up to date.
void UpgradeInputAxes(InputAxes& axes, int fileVersion);
// The default axes, in order.
void MakeDefaultInputAxes(InputAxes& axes);


// Class 13, global manager 1: the state of every digital input (by key code),
// the mouse, scroll and joystick values, the text typed this frame, and the
// virtual axes. The platform layer writes raw input as events arrive; the
// player loop advances the axes once per frame and clears the per-frame
// state at its end. Main thread only.
class InputManager : public GlobalGameManager
{
public:
    explicit InputManager(MemLabelIdentifier label);
    ~InputManager() override;

    ORVIX_DECLARE_CLASS_ID(InputManager)
    // The serialized fields; bodies in InputManagerTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override { ResetInputAxes(); }
    // Back to the default axes, with an empty composition string.
    void Reset() override;

    // --- Raw input ------------------------------------------------------------
    // down 1: press (marked pressed this frame unless already held); anything
    // else: release (marked released this frame if it was held). Codes outside
    // 1-569 are ignored.
    void SetKeyState(int code, int down);
    // Rows: 0 any joystick, 1-11 one joystick; axes 0-19. Others are ignored.
    void SetJoystickPosition(int joystick, int axis, float value);

    // --- Queries ----------------------------------------------------------------
    // Held or pressed this frame (a press and release within one frame reads
    // as held for that frame). Codes outside 0-569 answer false.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;
    // Any axis of the name (any type) with a button held or pressed.
    bool GetButton(const char* name) const;
    // Button axes of the name only.
    bool GetButtonDown(const char* name) const;
    bool GetButtonUp(const char* name) const;
    // Of all axes of the name, the reading of largest magnitude (the first
    // of equal magnitudes); 0 when none has the name.
    float GetAxis(const char* name) const;
    float GetAxisRaw(const char* name) const;
    // 0 outside the rows and axes.
    float GetJoystickPosition(int joystick, int axis) const;

    // --- Per frame ----------------------------------------------------------------
    // Merges the joysticks into row 0 and advances every axis by the time
    // manager's delta time (0 without one).
    void ProcessInput();
    void ProcessInput(float deltaTime);
    void EndFrame();
    // Zeroes the axes, every key bit, the joysticks and the deltas.
    void ResetInputAxes();

    // --- Plain fields ---------------------------------------------------------------
    InputAxes& GetAxes() { return m_Axes; }
    const InputAxes& GetAxes() const { return m_Axes; }

    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }

    const EngineString& GetInputString() const { return m_InputString; }
    void SetInputString(const EngineString& text) { m_InputString = text; }
    const EngineString& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const EngineString& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
    // Its own flag, or a modal window of the GUI.
    bool GetEatKeyPressOnTextFieldFocus() const;
    void SetEatKeyPressOnTextFieldFocus(bool value) { m_EatKeyPressOnTextFieldFocus = value; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool value) { m_IMEIsSelected = value; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void QuitApplication() { m_ShouldQuit = true; }
    void CancelQuitApplication() { m_ShouldQuit = false; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool value) { m_SimulateMouseWithTouches = value; }

    enum
    {
        kKeyWordCount = (kKeyCodeCount + 31) / 32, // 18; bits past 569 stay 0
        kJoystickRows = 12,                         // 0 any joystick, 1-11 one each
        kJoystickAxes = 20
    };

private:
    typedef uint32_t KeyBits[kKeyWordCount];

    static bool TestBit(const KeyBits& bits, int code);
    static bool AnyBit(const KeyBits& bits);
    bool ButtonMatches(const InputAxis& axis, const KeyBits& bits, bool includeHeld) const;

    InputAxes m_Axes;
    KeyBits m_CurrentKeyState; // held
    KeyBits m_ThisFrameKeyDown;
    KeyBits m_ThisFrameKeyUp;
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickPos[kJoystickRows][kJoystickAxes];
    EngineString m_InputString;       // typed this frame
    EngineString m_CompositionString; // being composed in the input method
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;              // a GUI text field takes the keyboard
    bool m_EatKeyPressOnTextFieldFocus;
    int m_IMECompositionMode;
    bool m_IMEIsSelected;
    bool m_ShouldQuit;                  // Application.Quit was called
    bool m_SimulateMouseWithTouches;    // the first three touches act as mouse buttons 0-2
};

// The manager of table index 1; null when the table has none.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();

void RegisterClass_InputManager();
// Class initialisation and cleanup: the key-name tables.
void InitializeClass_InputManager();
void CleanupClass_InputManager();
