#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class IDList;
typedef IDList ObjectGUIState;
namespace Orvix
{
class Component;
}

// What the GUI calls on an object that runs OnGUI. The scripting bridge
// supplies it for behaviours; the GUI knows nothing else of them.
struct GUIReceiverOps
{
    // Runs the object's OnGUI in the GUI state's current event (layout mode 1:
    // automatic layout); true when the event was used.
    bool (*doGUI)(void* object, int layoutMode, int skinMode);
    ObjectGUIState* (*getObjectGUIState)(void* object);
    // Whether the object takes layout events (MonoBehaviour.useGUILayout).
    bool (*usesGUILayout)(void* object);
};

// The node an object carries to join the GUI list. Destroying or unlinking it
// during an event also drops it from that event's remaining receivers.
class GUIListNode
{
public:
    GUIListNode(void* object, const GUIReceiverOps* ops);
    ~GUIListNode();
    GUIListNode(const GUIListNode&) = delete;
    GUIListNode& operator=(const GUIListNode&) = delete;

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList();

    void* const m_Object;
    const GUIReceiverOps* const m_Ops;

private:
    friend class GUIManager;
    void InsertBefore(GUIListNode& position);
    GUIListNode* m_Prev;
    GUIListNode* m_Next;
};

// While a user-authorization request is open its prompt is the one GUI
// receiver; the scripting bridge maps the prompt's script to its node.
typedef GUIListNode* (*GUIComponentReceiverFunction)(Orvix::Component* component);
EngineHookSlot<GUIComponentReceiverFunction>& GetGUIComponentReceiverHook();
GUIComponentReceiverFunction GetGUIComponentReceiverFunction();
