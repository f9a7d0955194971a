#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Vector2.h"

// The native record behind the immediate-mode GUI's managed event. The
// managed object keeps a pointer to it; fields are read and written through
// the event's internal calls. The command name is owned: copies get their own.
class InputEvent
{
public:
    // Event types this layer names; the rest belong to the GUI.
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kRepaint = 7,
        kIgnore = 11, // a freshly made record
        kUsed = 12,   // set by Event.Use
        kLayout = 16
    };

    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Copies the text (null clears it).
    void SetCommandName(const char* name);
    const char* GetCommandName() const { return commandName; }
    void Use() { type = kUsed; }

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;

private:
    void CopyFields(const InputEvent& other);

    char* commandName; // owned, null for none
};
