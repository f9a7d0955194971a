#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Key codes number every digital input: keys, mouse buttons and joystick
// buttons. 0 is "none"; valid codes are 1-569.
enum
{
    kKeyCodeCount = 570,
    kMouseButtonKeyCode = 323,    // + button 0-6
    kMouseButtonCount = 7,
    kJoystickButtonKeyCode = 330, // + button 0-19 for any joystick; + 20 * joystick (1-11) for one
    kJoystickButtonCount = 20,
    kJoystickCount = 11
};

// Names are lower case and compared exactly ("space", "mouse 0",
// "joystick 3 button 4"). 0 for an unknown name.
int StringToKey(const char* name);
// The empty string for a code without a name.
EngineString KeyToString(int code);
// Number of named codes.
int GetNamedKeyCount();

// The process-wide tables: built on first use or by the input manager's class
// initialisation (once; later calls do nothing), freed by its class cleanup.
void BuildKeyNameTables();
void FreeKeyNameTables();
