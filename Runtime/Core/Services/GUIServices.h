#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// What the engine asks of the immediate-mode GUI. Until it exists no GUI
// runs: no input is used, nothing is repainted, no window is modal.
class GUIServices
{
public:
    virtual ~GUIServices() {}

    virtual void CreateManagers() {}
    virtual void DestroyManagers() {}
    // This frame's input events.
    virtual void ProcessInput() {}
    // The GUI's mouse-used flag after ProcessInput.
    virtual bool GetMouseUsed() { return false; }
    // Repaint event (the caller clears the text-field-input flag first).
    virtual void Repaint() {}
    // The input event queue's end-of-frame cleanup.
    virtual void InputEventQueueEndFrame() {}
    // Null: the built-in "Arial.ttf".
    virtual void SetDefaultFont() {}
    // Whether a modal GUI window holds the input.
    virtual bool HasModalWindow() { return false; }
};

EngineServiceSlot<GUIServices>& GetGUIServicesSlot();
inline GUIServices& GetGUIServices()
{
    return GetGUIServicesSlot().Get();
}
