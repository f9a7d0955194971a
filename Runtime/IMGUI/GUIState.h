#pragma once
#include <string>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/Utf16Text.h"

class InputEvent;
class IDList;
class NamedKeyControlList;
class GUIWindowState;
typedef IDList ObjectGUIState;

// Event types as the GUI reads them (the managed EventType numbers).
enum GUIEventType
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUIRepaint = 7,
    kGUILayout = 8,
    kGUIDragUpdated = 9,
    kGUIDragPerform = 10,
    kGUIIgnore = 11,
    kGUIUsed = 12,
    // The platform's own type that the event queue drops; to controls it is a
    // mouse event, so it is filtered like one.
    kGUIPlatformMouse = 16
};

// What GUI.color, GUI.enabled and the rest read; reset for every OnGUI.
struct OnGUIState
{
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    bool enabled;
    bool changed;
    int depth; // GUI.depth; 1 at the start of every OnGUI, read by the manager after it
    bool showKeyboardControl;
    bool hasNextControlName;
    std::string nextControlName;
    // Owned; empty: none (the managed side reads null).
    Utf16Text mouseTooltip;
    Utf16Text keyTooltip;

    OnGUIState();
};

// Outlives every event and every GUI state.
struct EternalGUIState
{
    int nextPermanentID = 1;
    int hotControl = 0;       // the control that holds the mouse; 0 none
    bool hoverAllowed = true; // written by windows, read by style drawing
};

// The one process-wide record all immediate-mode GUI code works on. Main thread.
class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Lets the scripts make their master event current first (its record
    // then becomes the current one), then copies the event into the current
    // record.
    void SetEvent(const InputEvent& event);
    InputEvent& GetEvent() { return *m_CurrentEvent; }
    // The record a script event owns becomes current; null: the state's own.
    // The script side keeps that event alive while it is current.
    void SetCurrentEventRecord(InputEvent* record);

    // Bracket every OnGUI call.
    void BeginOnGUI(ObjectGUIState* objectState);
    void EndOnGUI();

    // Control IDs (IDList.cpp). Outside OnGUI the permanent counter answers.
    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    void SetNameOfNextKeyboardControl(const std::string& name);
    std::string GetNameOfFocusedControl() const;
    void FocusKeyboardControl(const std::string& name);
    // Moves keyboard focus through the lists (0 when nothing is focusable).
    void CycleKeyboardFocus(const IDList* const* lists, int count, bool forward);

    // Owned copies; an empty text clears the tooltip.
    void SetMouseTooltip(const Utf16Text& text) { m_OnGUIState.mouseTooltip = text; }
    void SetKeyTooltip(const Utf16Text& text) { m_OnGUIState.keyTooltip = text; }

    int m_KeyboardControl;
    NamedKeyControlList* m_NamedControls; // created on first use
    GUIWindowState* m_Windows;            // made by the first window declaration
    OnGUIState m_OnGUIState;
    ObjectGUIState* m_ObjectGUIState; // null outside OnGUI
    GUIClipState m_ClipState;
    bool m_MouseUsed;
    EternalGUIState* m_Eternal;
    int m_OnGUIDepth; // nesting of OnGUI calls

private:
    int GetControlIDCore(int hint, int focusType, const Rectf* rect);

    InputEvent* m_OwnEvent;     // owned
    InputEvent* m_CurrentEvent; // m_OwnEvent or a script event's record
};

// Keyboard focus, named controls and windows kept between events.
class GUIKeyboardState
{
public:
    GUIKeyboardState() = default;
    ~GUIKeyboardState();
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;

    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    // The windows' managed references last one event.
    void EndFrame();

    int m_KeyboardControl = 0;
    bool m_ShowKeyboardControl = true;
    NamedKeyControlList* m_NamedControls = nullptr;  // owned
    GUIWindowState* m_Windows = nullptr;             // owned
};

// Set by the scripting bridge: makes the scripts' master event current
// (Event.Internal_MakeMasterEventCurrent) before each GUI event is set.
typedef void (*GUIMakeMasterEventCurrentFunction)();
EngineHookSlot<GUIMakeMasterEventCurrentFunction>& GetGUIMakeMasterEventCurrentHook();

// Created and destroyed with the GUI manager; null outside it.
GUIState* GetIMGUIStatePtr();
GUIState& GetIMGUIState();
void CreateIMGUIState();
void DestroyIMGUIState();
EternalGUIState& GetEternalGUIState();
int GetPermanentControlID();

// The event type as the current control and as control `id` read it.
int GetEventTypeForCurrentControl(const GUIState& state, const InputEvent& event);
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int id);
