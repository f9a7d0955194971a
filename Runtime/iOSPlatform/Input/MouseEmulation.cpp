#include "Runtime/iOSPlatform/Input/MouseEmulation.h"

#include <algorithm>
#include <cfloat>

#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Scene/Input/InputEvent.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
const int kFirstMouseKeyCode = 323; // mouse button 0; 324 and 325 follow
const int kEmulatedButtonCount = 3;

struct EmulatedMouse
{
    unsigned previousDownCount = 0;
    Vector2f position;     // touch coordinates, origin bottom left
    Vector2f delta;
    bool buttonPressed[2] = {false, false};
};

EmulatedMouse s_EmulatedMouse;

int LargestTapCount()
{
    int largest = 1;
    TouchRecord touch;
    const int count = GetActiveTouchCount();
    for (int i = 0; i < count; ++i)
    {
        if (GetTouch(i, touch))
            largest = std::max(largest, touch.tapCount);
    }
    return largest;
}

// Events count y from the top.
InputEvent MakeMouseInputEvent(int type, int button)
{
    InputEvent event;
    event.type = type;
    event.mousePosition =
        Vector2f(s_EmulatedMouse.position.x, static_cast<float>(GetScreenServices().GetHeight()) - s_EmulatedMouse.position.y);
    event.delta = s_EmulatedMouse.delta;
    event.button = button;
    event.pressure = 1.0f;
    event.clickCount = LargestTapCount();
    return event;
}

void PostMouseButtonEvent(int button, bool pressed)
{
    InputEvent event = MakeMouseInputEvent(pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp, button);
    GetInputEventQueue().Add(event);
    if (pressed)
        return;
    // A second release far away, so that nothing stays under the lifted finger.
    event.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    GetInputEventQueue().Add(event);
}

void UpdateMouseKeys(InputManager* input, unsigned downCount)
{
    if (input == nullptr || !input->GetSimulateMouseWithTouches())
        return;
    for (unsigned i = 0; i < static_cast<unsigned>(kEmulatedButtonCount); ++i)
    {
        if (i < downCount)
            input->SetKeyState(kFirstMouseKeyCode + static_cast<int>(i), 1);
        else if (i < s_EmulatedMouse.previousDownCount)
            input->SetKeyState(kFirstMouseKeyCode + static_cast<int>(i), 0);
    }
}

// False when no touch is active: position and delta keep their values.
bool UpdateMousePosition(InputManager* input)
{
    const int count = GetActiveTouchCount();
    if (count == 0)
        return false;
    Vector2f sum;
    TouchRecord touch;
    for (int i = 0; i < count; ++i)
    {
        if (GetTouch(i, touch))
            sum += touch.position;
    }
    const Vector2f position = sum / static_cast<float>(count);
    s_EmulatedMouse.delta = position - s_EmulatedMouse.position;
    s_EmulatedMouse.position = position;
    if (input != nullptr)
    {
        input->SetMousePosition(position);
        input->SetMouseDelta(s_EmulatedMouse.delta);
    }
    return true;
}
}

void UpdateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    const unsigned downCount = static_cast<unsigned>(GetTouchesDownCount());
    UpdateMouseKeys(input, downCount);
    s_EmulatedMouse.previousDownCount = downCount;
    // The kept delta of a frame without touches is last frame's: posting it
    // again would repeat the last move every frame until the next touch.
    const bool positionUpdated = UpdateMousePosition(input);

    const bool pressed[2] = {downCount > 0, downCount > 1};
    if (positionUpdated && SqrMagnitude(s_EmulatedMouse.delta) > 1e-6f)
    {
        int type = InputEvent::kMouseMove;
        int button = 0;
        if (pressed[1] && s_EmulatedMouse.buttonPressed[1])
        {
            type = InputEvent::kMouseDrag;
            button = 1;
        }
        else if (pressed[0] && s_EmulatedMouse.buttonPressed[0])
            type = InputEvent::kMouseDrag;
        GetInputEventQueue().Add(MakeMouseInputEvent(type, button));
    }
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == s_EmulatedMouse.buttonPressed[button])
            continue;
        PostMouseButtonEvent(button, pressed[button]);
        s_EmulatedMouse.buttonPressed[button] = pressed[button];
    }
}
