#pragma once
#include <vector>
#include "Runtime/IMGUI/GUIListNode.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/Input/InputEvent.h"

class Object;

// The hub of the immediate-mode GUI: dispatches each queued input event to
// the GUI objects front to back, and the repaint back to front, ordered by
// the GUI.depth each object's layout pass leaves. Main thread.
class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void AddGUIScript(GUIListNode& node);
    void ProcessInputEvents();
    void Repaint();
    // On return the event's type is what the receivers left (12 when used).
    void DoGUIEvent(InputEvent& event, bool frontToBack);

    void RecordInputTime(const InputEvent& event);
    float GetLastInputEventTime() const { return m_LastInputTime; }
    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetDidGUIWindowsEatLastEvent(bool ate) { m_WindowsAteLastEvent = ate; }

    // Called by a node leaving the list while an event runs.
    void ForgetReceiver(const GUIListNode* node);

    GUIKeyboardState& GetKeyboardState() { return m_KeyboardState; }

private:
    struct DepthEntry
    {
        int depth;
        GUIListNode* node; // null once the object left the list
    };

    void CollectReceivers(GUIState& state, GUIListNode* exclusive, bool& usedByDirectReceiver);
    bool CallReceiver(GUIListNode* node, GUIState& state);
    void DispatchInput(GUIState& state, int incomingType, bool modal, bool alreadyUsed);
    void DispatchRepaint(GUIState& state, bool modal);
    void CycleFocus(GUIState& state, int direction);

    GUIListNode m_List; // sentinel of the GUI list, in the order objects joined
    bool m_MouseUsed;
    bool m_WindowsAteLastEvent;
    float m_LastInputTime;
    InputEvent m_LastEvent;
    GUIKeyboardState m_KeyboardState;
    // This event's receivers, and the same sorted by depth (lower is in front).
    std::vector<GUIListNode*> m_Receivers;
    std::vector<DepthEntry> m_DepthList;
};

// Creates the manager and then the GUI state; cleanup destroys both.
void InitGUIManager();
void CleanupGUIManager();
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();

// The built-in skin table: three entries, of which entry 0, the game skin of
// the built-in resources, is looked up once (quietly: data without it leaves
// the entry empty) and 1 and 2 stay empty. Null for an empty entry or an
// index outside 0-2.
Object* GetBuiltinGUISkin(int index);
// Entry 0, whatever the skin mode.
inline Object* GetDefaultGUISkin() { return GetBuiltinGUISkin(0); }
