/*
 * Manages the command text an input event owns; the other fields are copied by plain assignment.
 * Copy construction, assignment and SetCommandName store a private copy made by CopyText, and the
 * destructor frees it, so no two events share a buffer.
 */
#include "Runtime/Scene/Input/InputEvent.h"

#include <cstring>
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = strlen(text);
    // The extra byte holds the terminator, which memcpy copies along. The label has to match the
    // one given to FreeWithLabel.
    char* copy = static_cast<char*>(MallocInternal(length + 1, 16, kMemInput, 0, "", __LINE__));
    memcpy(copy, text, length + 1);
    return copy;
}
}

InputEvent::InputEvent()
    : type(kIgnore), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0.0f),
      clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    CopyFields(other);
    commandName = CopyText(other.commandName);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    CopyFields(other);
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    if (commandName != nullptr)
        FreeWithLabel(commandName, kMemInput);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copy first: the name may be this event's own text.
    char* copy = CopyText(name);
    if (commandName != nullptr)
        FreeWithLabel(commandName, kMemInput);
    commandName = copy;
}

// Both copy paths rely on this list, so a new field belongs here too. commandName is left out
// because copying the pointer would make two events free one buffer.
void InputEvent::CopyFields(const InputEvent& other)
{
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
}
