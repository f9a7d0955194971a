#include "Runtime/iOSPlatform/Input/GameControllers.h"

#include <cstdio>
#include <cstring>

#include "Platform/UIKit/Device/GameController.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Input/KeyCodes.h"

namespace
{
const int kPauseFlagCount = 4;
const size_t kJoystickNameSize = 128;

struct ControllerState
{
    bool probed = false;
    bool available = false;
    unsigned char pauseFlags[kPauseFlagCount] = {};
};

ControllerState s_Controllers;

std::vector<GCController*> GetConnectedControllers()
{
    if (!s_Controllers.available)
        return std::vector<GCController*>();
    return GCController::Controllers();
}

void SetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void SetKeyState(const char* name, bool pressed)
{
    InputManager* input = GetInputManagerPtr();
    const int code = StringToKey(name);
    if (input != nullptr && code != 0)
        input->SetKeyState(code, pressed ? 1 : 0);
}

// One element that is a button: its keys, then its axis of the same number.
void SetButton(int joystick, int number, const GCControllerElement& element)
{
    SetJoystickButtonState(joystick, number, element.pressed);
    SetJoystickAxis(joystick, number, element.value);
}

void TogglePauseFlag(GCController& controller)
{
    const std::vector<GCController*> controllers = GetConnectedControllers();
    for (size_t i = 0; i < controllers.size() && i < static_cast<size_t>(kPauseFlagCount); ++i)
    {
        if (controllers[i] == &controller)
            s_Controllers.pauseFlags[i] ^= 1;
    }
}

void UpdateController(GCController& controller, int position)
{
    const int joystick = position + 1;
    if (!controller.GetPausedHandler())
        controller.SetPausedHandler(&TogglePauseFlag);
    if (controller.HasExtendedGamepad())
    {
        SetJoystickAxis(joystick, 0, controller.GetElement(GCController::kLeftStickX).value);
        SetJoystickAxis(joystick, 1, -controller.GetElement(GCController::kLeftStickY).value);
        SetJoystickAxis(joystick, 2, controller.GetElement(GCController::kRightStickX).value);
        SetJoystickAxis(joystick, 3, -controller.GetElement(GCController::kRightStickY).value);
    }
    else
    {
        SetJoystickAxis(joystick, 0, controller.GetElement(GCController::kDpadX).value);
        SetJoystickAxis(joystick, 1, -controller.GetElement(GCController::kDpadY).value);
    }
    const struct
    {
        GCController::Element element;
        int number;
    } buttons[] = {{GCController::kDpadUp, 4},       {GCController::kDpadRight, 5},    {GCController::kDpadDown, 6},
                   {GCController::kDpadLeft, 7},     {GCController::kButtonA, 14},     {GCController::kButtonB, 13},
                   {GCController::kButtonY, 12},     {GCController::kButtonX, 15},     {GCController::kLeftShoulder, 8},
                   {GCController::kRightShoulder, 9}};
    for (const auto& button : buttons)
        SetButton(joystick, button.number, controller.GetElement(button.element));
    if (controller.HasExtendedGamepad())
    {
        SetButton(joystick, 10, controller.GetElement(GCController::kLeftTrigger));
        SetButton(joystick, 11, controller.GetElement(GCController::kRightTrigger));
    }
    // The pause button reads held for the one frame after a press.
    bool paused = false;
    if (position < kPauseFlagCount)
    {
        paused = s_Controllers.pauseFlags[position] != 0;
        s_Controllers.pauseFlags[position] = 0;
    }
    SetJoystickButtonState(joystick, 0, paused);
}
}

void LoadGameControllerSupport()
{
    if (s_Controllers.probed)
        return;
    s_Controllers.probed = true;
    s_Controllers.available = GCController::IsAvailable();
}

void UpdateGameControllers()
{
    const std::vector<GCController*> controllers = GetConnectedControllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        UpdateController(*controllers[i], static_cast<int>(i));
}

int GetJoystickCount()
{
    return static_cast<int>(GetConnectedControllers().size());
}

void GetJoystickName(int index, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return;
    const std::vector<GCController*> controllers = GetConnectedControllers();
    if (index < 0 || static_cast<size_t>(index) >= controllers.size())
    {
        strncpy(buffer, "unknown", bufferSize - 1);
        buffer[bufferSize - 1] = '\0';
        return;
    }
    const GCController& controller = *controllers[static_cast<size_t>(index)];
    const std::string& vendor = controller.GetVendorName();
    const char* connection = vendor.empty() || vendor.find("Forwarded") != std::string::npos ? "unknown"
                             : controller.IsAttachedToDevice()                                ? "wired"
                                                                                              : "wireless";
    snprintf(buffer, bufferSize, "[%s,%s] joystick %d by %s", controller.HasExtendedGamepad() ? "extended" : "basic",
             connection, index + 1, vendor.c_str());
}

void CollectJoystickNames(std::vector<EngineString>& out)
{
    out.clear();
    const int count = GetJoystickCount();
    for (int i = 0; i < count; ++i)
    {
        char name[kJoystickNameSize] = {};
        GetJoystickName(i, name, sizeof(name));
        out.push_back(name);
    }
}

void SetJoystickButtonState(int joystick, int button, bool pressed)
{
    char name[64];
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyState(name, pressed);
    snprintf(name, sizeof(name), "joystick button %d", button);
    SetKeyState(name, pressed);
}
