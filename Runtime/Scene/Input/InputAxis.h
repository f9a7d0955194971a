#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class InputManager;

enum InputAxisType
{
    kAxisButton = 0,        // keys or buttons, smoothed towards -1, 0 or 1
    kAxisMouseMovement = 1, // mouse or scroll delta, scaled
    kAxisJoystick = 2       // joystick axis, scaled with a dead zone
};

// A virtual axis: keys, mouse movement or a joystick axis turned into a value
// between -1 and 1 under a name that scripts ask for ("Horizontal", "Fire1").
// Several axes may share a name. Buttons are key codes, 0 for none.
class InputAxis
{
public:
    explicit InputAxis(const char* name = "");
    virtual ~InputAxis() {}

    // Advances the value by one frame of `deltaTime` seconds from the input
    // state of `input`.
    virtual void Update(const InputManager& input, float deltaTime);

    // The reading GetAxisRaw uses: rawValue for buttons, value otherwise.
    float GetRawReading() const { return m_Type == kAxisButton ? m_RawValue : m_Value; }

    EngineString m_Name;
    EngineString m_DescriptiveName;         // text for the positive direction
    EngineString m_DescriptiveNegativeName; // text for the negative direction
    int m_PositiveButton;
    int m_NegativeButton;
    int m_AltPositiveButton;
    int m_AltNegativeButton;
    int m_JoyNum;        // joystick axes: 0 any joystick, 1-11 one joystick
    int m_Type;          // InputAxisType
    float m_Value;       // smoothed; not serialized
    float m_RawValue;    // unsmoothed; not serialized
    int m_Axis;          // mouse: 0 x, 1 y, 2 scroll y, 3 scroll x; joystick: axis 0-19
    float m_Gravity;     // units per second back towards 0
    float m_Dead;        // dead zone of joystick axes
    float m_Sensitivity; // units per second towards the target (buttons) or scale (others)
    bool m_Snap;         // jump to 0 when the opposite direction is pressed
    bool m_Invert;       // negate value and raw value
};
