/*
 * Turns one frame of key, mouse or joystick state into the value of a virtual axis. Joystick and
 * mouse values are computed afresh from the input manager, while a button axis moves its previous
 * value by steps scaled with deltaTime. Update reads the manager and writes m_Value and
 * m_RawValue, so the raw input has to be in place before it runs. Inversion wraps the whole
 * computation: it is undone at the start and applied again at the end.
 */
#include "Runtime/Scene/Input/InputAxis.h"

#include <cmath>

#include "Runtime/Scene/Input/InputManager.h"

InputAxis::InputAxis(const char* name)
    : m_Name(name)
    , m_PositiveButton(0)
    , m_NegativeButton(0)
    , m_AltPositiveButton(0)
    , m_AltNegativeButton(0)
    , m_JoyNum(0)
    , m_Type(kAxisButton)
    , m_Value(0.0f)
    , m_RawValue(0.0f)
    , m_Axis(0)
    , m_Gravity(0.0f)
    , m_Dead(0.001f)
    , m_Sensitivity(0.1f)
    , m_Snap(false)
    , m_Invert(false)
{
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The value is kept uninverted between frames while it is worked on.
    if (m_Invert)
        m_Value = -m_Value;

    if (m_Type == kAxisJoystick)
    {
        const float raw = input.GetJoystickPosition(m_JoyNum, m_Axis);
        m_RawValue = raw;
        // Scaling comes before the clamp and the dead zone, so m_Dead is compared with the scaled
        // value. What lies beyond the dead zone is stretched to start at 0 and still reach 1: with
        // m_Dead 0.19 a value of 0.595 becomes 0.405 / 0.81 = 0.5.
        float value = raw * m_Sensitivity;
        if (value > 1.0f)
            value = 1.0f;
        else if (value < -1.0f)
            value = -1.0f;
        else if (value > -m_Dead && value < m_Dead)
            value = 0.0f;
        else if (m_Dead >= 1.0f)
            value = 0.0f; // the whole range is dead: no division by zero
        else
            value = (value > 0.0f ? 1.0f : -1.0f) * (std::fabs(value) - m_Dead) / (1.0f - m_Dead);
        m_Value = value;
    }
    else if (m_Type == kAxisMouseMovement)
    {
        float delta;
        switch (m_Axis)
        {
            case 0: delta = input.GetMouseDelta().x; break;
            case 1: delta = input.GetMouseDelta().y; break;
            case 3: delta = input.GetMouseScrollDelta().x; break;
            default: delta = input.GetMouseScrollDelta().y; break;
        }
        m_RawValue = delta;
        // The delta already covers the whole frame, so deltaTime plays no part, and nothing is
        // clamped: a delta of 30 at sensitivity 0.1 gives 3.
        m_Value = delta * m_Sensitivity;
    }
    else if (m_Type == kAxisButton)
    {
        const bool positive = input.GetKey(m_PositiveButton) || input.GetKey(m_AltPositiveButton);
        const bool negative = input.GetKey(m_NegativeButton) || input.GetKey(m_AltNegativeButton);
        m_RawValue = 0.0f;
        if (positive && negative)
        {
            // Opposite directions cancel: the value stays where it is.
        }
        else if (positive)
        {
            // Snapping uses up the frame: from -0.5 the value reads 0 now and starts to rise on
            // the next update.
            if (m_Snap && m_Value < 0.0f)
            {
                m_Value = 0.0f;
            }
            else
            {
                m_Value += m_Sensitivity * deltaTime;
                // Without snap, gravity adds to the push until zero is crossed: at sensitivity 3,
                // gravity 3 and 0.02 seconds, -0.5 becomes -0.38.
                if (m_Value < 0.0f)
                    m_Value += m_Gravity * deltaTime;
            }
            if (m_Value > 1.0f)
                m_Value = 1.0f;
            m_RawValue = 1.0f;
        }
        else if (negative)
        {
            if (m_Snap && m_Value > 0.0f)
            {
                m_Value = 0.0f;
            }
            else
            {
                m_Value -= m_Sensitivity * deltaTime;
                if (m_Value > 0.0f)
                    m_Value -= m_Gravity * deltaTime;
            }
            if (m_Value < -1.0f)
                m_Value = -1.0f;
            m_RawValue = -1.0f;
        }
        else if (m_Gravity != 0.0f)
        {
            // The stop at 0 keeps a large step from overshooting: gravity 1000 over 0.02 seconds
            // would take 1 to -19. With gravity 0 this branch is not entered and the value holds.
            if (m_Value > 0.0f)
            {
                m_Value -= m_Gravity * deltaTime;
                if (m_Value < 0.0f)
                    m_Value = 0.0f;
            }
            else if (m_Value < 0.0f)
            {
                m_Value += m_Gravity * deltaTime;
                if (m_Value > 0.0f)
                    m_Value = 0.0f;
            }
        }
    }

    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}
