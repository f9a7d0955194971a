/*
 * Holds the raw key, mouse and joystick state and answers queries by key code and by axis name.
 * The setters record input, ProcessInput merges the joysticks and updates the axes, and EndFrame
 * clears what lasts a single frame. ProcessInput has to run before EndFrame, or the axes would
 * miss that frame's mouse movement and short key presses. Button queries read the key bits
 * directly, while GetAxis and GetAxisRaw return what the last axis update stored. The default axes
 * come from two tables whose key names are translated to codes as the rows are appended.
 */
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Core/Services/GUIServices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{

// One row of the default axis tables. The rows are initialised by position, so reordering these
// fields means reordering every row.
struct DefaultAxis
{
    const char* name;
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int axis;
};

// Null buttons are none (code 0).
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", kAxisButton, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Vertical", kAxisButton, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Fire1", kAxisButton, "left ctrl", nullptr, "mouse 0", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", kAxisButton, "left alt", nullptr, "mouse 1", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", kAxisButton, "left cmd", nullptr, "mouse 2", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", kAxisButton, "space", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Mouse X", kAxisMouseMovement, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 0.1f, false, false, 0},
    {"Mouse Y", kAxisMouseMovement, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", kAxisMouseMovement, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 0.1f, false, false, 2},
    {"Horizontal", kAxisJoystick, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.19f, 1.0f, false, false, 0},
    {"Vertical", kAxisJoystick, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.19f, 1.0f, false, true, 1},
    {"Fire1", kAxisButton, "joystick button 0", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", kAxisButton, "joystick button 1", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", kAxisButton, "joystick button 2", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", kAxisButton, "joystick button 3", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

// An axis has only two positive buttons, so the four keys of "Submit" are spread over two axes of
// the same name. The table is separate so that UpgradeInputAxes can append these rows alone.
const DefaultAxis kSubmitAndCancelAxes[] = {
    {"Submit", kAxisButton, "return", nullptr, "joystick button 0", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Submit", kAxisButton, "enter", nullptr, "space", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Cancel", kAxisButton, "escape", nullptr, "joystick button 1", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

// A null name gives 0, a code SetKeyState refuses to set, so an unassigned button never reads as
// pressed.
int KeyOrNone(const char* name)
{
    return name != nullptr ? StringToKey(name) : 0;
}

// Adds to what is already in the list; a caller that wants only the defaults clears it first.
// Fields without a table column keep their constructor values, so m_JoyNum stays 0 and default
// joystick axes read the merged row.
void AppendAxes(InputAxes& axes, const DefaultAxis* defaults, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const DefaultAxis& d = defaults[i];
        InputAxis axis(d.name);
        axis.m_Type = d.type;
        axis.m_PositiveButton = KeyOrNone(d.positive);
        axis.m_NegativeButton = KeyOrNone(d.negative);
        axis.m_AltPositiveButton = KeyOrNone(d.altPositive);
        axis.m_AltNegativeButton = KeyOrNone(d.altNegative);
        axis.m_Gravity = d.gravity;
        axis.m_Dead = d.dead;
        axis.m_Sensitivity = d.sensitivity;
        axis.m_Snap = d.snap;
        axis.m_Invert = d.invert;
        axis.m_Axis = d.axis;
        axes.push_back(axis);
    }
}

// A null name matches no axis, which makes the queries by name answer false or 0 for it.
inline bool NameEquals(const InputAxis& axis, const char* name)
{
    return name != nullptr && axis.m_Name == name;
}

inline bool IsValidKeyCode(int code)
{
    return code >= 0 && code < kKeyCodeCount;
}
}

void AddSubmitAndCancelAxes(InputAxes& axes)
{
    AppendAxes(axes, kSubmitAndCancelAxes, sizeof(kSubmitAndCancelAxes) / sizeof(kSubmitAndCancelAxes[0]));
}

// The decision rests on the version alone, not on the names present: a second call on the same old
// axes would append the three again.
void UpgradeInputAxes(InputAxes& axes, int fileVersion)
{
    if (fileVersion <= 1)
        AddSubmitAndCancelAxes(axes);
}

void MakeDefaultInputAxes(InputAxes& axes)
{
    AppendAxes(axes, kDefaultAxes, sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]));
    AddSubmitAndCancelAxes(axes);
}

InputManager::InputManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_TextFieldInput(false)
    , m_EatKeyPressOnTextFieldFocus(true)
    , m_IMECompositionMode(0)
    , m_IMEIsSelected(false)
    , m_ShouldQuit(false)
    , m_SimulateMouseWithTouches(true)
{
    // The initialiser list leaves these arrays out, and an indeterminate bit would read as a held
    // key.
    memset(m_CurrentKeyState, 0, sizeof(m_CurrentKeyState));
    memset(m_ThisFrameKeyDown, 0, sizeof(m_ThisFrameKeyDown));
    memset(m_ThisFrameKeyUp, 0, sizeof(m_ThisFrameKeyUp));
    memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    MakeDefaultInputAxes(m_Axes);
}

InputManager::~InputManager()
{
}

// The list is emptied first because MakeDefaultInputAxes appends. Key bits, joystick positions and
// the flags keep their state.
void InputManager::Reset()
{
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultInputAxes(m_Axes);
}

bool InputManager::TestBit(const KeyBits& bits, int code)
{
    // The range check has to come first, as it guards the array index. Each word holds 32 codes:
    // code 323 is in word 10 (323 >> 5), bit 3 (323 & 31).
    return IsValidKeyCode(code) && ((bits[code >> 5] >> (code & 31)) & 1u) != 0;
}

bool InputManager::AnyBit(const KeyBits& bits)
{
    for (int i = 0; i < kKeyWordCount; ++i)
    {
        if (bits[i] != 0)
            return true;
    }
    return false;
}

void InputManager::SetKeyState(int code, int down)
{
    // Code 0 is "none": setting it would make every unassigned button read held.
    if (code <= 0 || code >= kKeyCodeCount)
        return;
    const uint32_t bit = 1u << (code & 31);
    const int word = code >> 5;
    // A repeated press of a held key sets no new down bit, so GetKeyDown reports it once. A
    // release leaves the down bit alone, so a press and release within one frame report both
    // GetKeyDown and GetKeyUp.
    if (down == 1)
    {
        if ((m_CurrentKeyState[word] & bit) == 0)
            m_ThisFrameKeyDown[word] |= bit;
        m_CurrentKeyState[word] |= bit;
    }
    else if (m_CurrentKeyState[word] & bit)
    {
        m_ThisFrameKeyUp[word] |= bit;
        m_CurrentKeyState[word] &= ~bit;
    }
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return;
    m_JoystickPos[joystick][axis] = value;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return 0.0f;
    return m_JoystickPos[joystick][axis];
}

bool InputManager::GetKey(int code) const
{
    return TestBit(m_CurrentKeyState, code) || TestBit(m_ThisFrameKeyDown, code);
}

bool InputManager::GetKeyDown(int code) const
{
    return TestBit(m_ThisFrameKeyDown, code);
}

bool InputManager::GetKeyUp(int code) const
{
    return TestBit(m_ThisFrameKeyUp, code);
}

bool InputManager::GetAnyKey() const
{
    return AnyBit(m_CurrentKeyState) || AnyBit(m_ThisFrameKeyDown);
}

bool InputManager::GetAnyKeyDown() const
{
    return AnyBit(m_ThisFrameKeyDown);
}

// GetButton passes includeHeld to see held keys as well; the down and up queries pass false so
// that only a change in this frame counts.
bool InputManager::ButtonMatches(const InputAxis& axis, const KeyBits& bits, bool includeHeld) const
{
    const int buttons[4] = {axis.m_PositiveButton, axis.m_NegativeButton, axis.m_AltPositiveButton,
                            axis.m_AltNegativeButton};
    for (int button : buttons)
    {
        if (TestBit(bits, button) || (includeHeld && TestBit(m_CurrentKeyState, button)))
            return true;
    }
    return false;
}

// Axes that share a name act as alternatives: with the defaults, "Fire1" answers to left ctrl,
// mouse 0 and joystick button 0.
bool InputManager::GetButton(const char* name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (NameEquals(axis, name) && ButtonMatches(axis, m_ThisFrameKeyDown, true))
            return true;
    }
    return false;
}

bool InputManager::GetButtonDown(const char* name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Type == kAxisButton && NameEquals(axis, name) && ButtonMatches(axis, m_ThisFrameKeyDown, false))
            return true;
    }
    return false;
}

bool InputManager::GetButtonUp(const char* name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Type == kAxisButton && NameEquals(axis, name) && ButtonMatches(axis, m_ThisFrameKeyUp, false))
            return true;
    }
    return false;
}

// Magnitude decides and the sign is kept: a key axis at 0.3 and a joystick axis at -0.8 under one
// name give -0.8.
float InputManager::GetAxis(const char* name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (NameEquals(axis, name) && std::fabs(axis.m_Value) > std::fabs(result))
            result = axis.m_Value;
    }
    return result;
}

float InputManager::GetAxisRaw(const char* name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        float reading = axis.GetRawReading();
        if (NameEquals(axis, name) && std::fabs(reading) > std::fabs(result))
            result = reading;
    }
    return result;
}

bool InputManager::GetEatKeyPressOnTextFieldFocus() const
{
    return m_EatKeyPressOnTextFieldFocus || GetGUIServices().HasModalWindow();
}

void InputManager::ProcessInput()
{
    const TimeManager* time = GetTimeManagerPtr();
    // With a delta of 0 button axes take no sensitivity or gravity steps, though snapping, mouse
    // and joystick values still update.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 takes, per axis, the value of largest magnitude over all joysticks.
    for (int i = 0; i < kJoystickAxes; ++i)
        m_JoystickPos[0][i] = 0.0f;
    // Row 0 is the result, so the search starts at 1, and anything SetJoystickPosition wrote to
    // row 0 is overwritten. Joysticks at 0.3 and -0.7 on one axis give -0.7.
    for (int row = 1; row < kJoystickRows; ++row)
    {
        for (int i = 0; i < kJoystickAxes; ++i)
        {
            if (std::fabs(m_JoystickPos[row][i]) > std::fabs(m_JoystickPos[0][i]))
                m_JoystickPos[0][i] = m_JoystickPos[row][i];
        }
    }

    // This follows the merge because axes with m_JoyNum 0 read row 0.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys, joystick positions and the mouse position stay, since they describe a lasting state
// and not something that happened in this frame.
void InputManager::EndFrame()
{
    memset(m_ThisFrameKeyDown, 0, sizeof(m_ThisFrameKeyDown));
    memset(m_ThisFrameKeyUp, 0, sizeof(m_ThisFrameKeyUp));
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
    m_InputString.clear();
}

// Held bits are dropped without setting up bits, so GetKeyUp does not report these keys. A later
// release finds its bit clear and is ignored, while another press report for a key still held
// counts as a new press. The typed text and the mouse position are left alone.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.m_Value = 0.0f;
        axis.m_RawValue = 0.0f;
    }
    memset(m_CurrentKeyState, 0, sizeof(m_CurrentKeyState));
    memset(m_ThisFrameKeyDown, 0, sizeof(m_ThisFrameKeyDown));
    memset(m_ThisFrameKeyUp, 0, sizeof(m_ThisFrameKeyUp));
    memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
}

InputManager* GetInputManagerPtr()
{
    return ObjectCast<InputManager>(GetManagerFromContext(kInputManagerIndex));
}

InputManager& GetInputManager()
{
    InputManager* manager = GetInputManagerPtr();
    if (manager == nullptr)
    {
        FatalErrorString("The input manager is not loaded.");
        // Keeps the null pointer from being dereferenced below should the error report return.
        abort();
    }
    return *manager;
}

namespace
{
Object* InputManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<InputManager>(label);
}
}

void RegisterClass_InputManager()
{
    // The base class has to be known before it is named as the parent below; the check avoids
    // registering it a second time.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_InputManager, ClassID_GlobalGameManager, "InputManager", sizeof(InputManager),
                          InputManagerFactory, false, false);
}

void InitializeClass_InputManager()
{
    BuildKeyNameTables();
}

// Counterpart of InitializeClass_InputManager: it releases the tables built there, so key names
// should not be looked up after it.
void CleanupClass_InputManager()
{
    FreeKeyNameTables();
}
