#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Connected game controllers as the engine's joysticks: the controller at
// list position i is joystick i + 1; its buttons are the keys
// "joystick <j> button <b>" and "joystick button <b>", its sticks,
// d-pad, shoulders, triggers and face buttons joystick axes. Main thread.

// Once per process, in early start-up.
void LoadGameControllerSupport();
// Once per frame, at the end of the touch step.
void UpdateGameControllers();
int GetJoystickCount();
// "[extended|basic,wired|wireless|unknown] joystick <n> by <vendor>"; "unknown" without a controller there.
void GetJoystickName(int index, char* buffer, size_t bufferSize);
// One name per connected controller, each cut to 127 characters.
void CollectJoystickNames(std::vector<EngineString>& out);
// Both key forms of the button to the pressed state.
void SetJoystickButtonState(int joystick, int button, bool pressed);
