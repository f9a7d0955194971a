#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Scripting/UserAuthorization.h"

namespace
{
GUIManager* s_GUIManager = nullptr;

const int kCursorLocked = 1;
const float kLockedMousePosition = -10000.0f;
const int kShiftModifier = 1;
const uint16_t kTabCharacter = 9;
const uint16_t kBackTabCharacter = 25;
// OnGUI of objects with automatic layout; skins are chosen by the script.
const int kLayoutModeAuto = 1;
const int kLayoutModeNone = 0;
const int kSkinModeGame = 0;

bool IsUsed(bool reported, GUIState& state)
{
    return reported || state.GetEvent().type == kGUIUsed;
}
}

ORVIX_DEFINE_HOOK_SLOT(GUIComponentReceiver, GUIComponentReceiverFunction)

GUIComponentReceiverFunction GetGUIComponentReceiverFunction()
{
    return GetGUIComponentReceiverHook().Get();
}

GUIListNode::GUIListNode(void* object, const GUIReceiverOps* ops)
    : m_Object(object), m_Ops(ops), m_Prev(nullptr), m_Next(nullptr)
{
}

GUIListNode::~GUIListNode()
{
    RemoveFromList();
}

void GUIListNode::RemoveFromList()
{
    if (!IsInList())
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    if (s_GUIManager != nullptr)
        s_GUIManager->ForgetReceiver(this);
}

void GUIListNode::InsertBefore(GUIListNode& position)
{
    m_Next = &position;
    m_Prev = position.m_Prev;
    m_Prev->m_Next = this;
    position.m_Prev = this;
}

GUIManager::GUIManager()
    : m_List(nullptr, nullptr), m_MouseUsed(false), m_WindowsAteLastEvent(false), m_LastInputTime(0.0f)
{
    m_List.m_Prev = m_List.m_Next = &m_List;
}

GUIManager::~GUIManager()
{
    // Objects outliving the manager keep a node that is in no list.
    while (m_List.m_Next != &m_List)
    {
        GUIListNode* node = m_List.m_Next;
        m_List.m_Next = node->m_Next;
        node->m_Prev = node->m_Next = nullptr;
    }
    m_List.m_Prev = m_List.m_Next = nullptr;
}

void GUIManager::AddGUIScript(GUIListNode& node)
{
    if (node.IsInList())
        node.RemoveFromList();
    node.InsertBefore(m_List);
}

void GUIManager::ForgetReceiver(const GUIListNode* node)
{
    for (GUIListNode*& receiver : m_Receivers)
    {
        if (receiver == node)
            receiver = nullptr;
    }
    for (DepthEntry& entry : m_DepthList)
    {
        if (entry.node == node)
            entry.node = nullptr;
    }
}

void GUIManager::RecordInputTime(const InputEvent& event)
{
    if (event.type != kGUIMouseDown && event.type != kGUIMouseUp && event.type != kGUIKeyDown)
        return;
    if (TimeManager* time = GetTimeManagerPtr())
        m_LastInputTime = static_cast<float>(time->GetRealtimeSinceStartup());
}

void GUIManager::ProcessInputEvents()
{
    InputEventQueue& queue = GetInputEventQueue();
    if (queue.GetCount() > 0)
        m_LastEvent = queue.At(queue.GetCount() - 1);
    // OnGUI code may pop the oldest events (Event.PopEvent): events are
    // followed by their place in the stream, so none is skipped and the used
    // ones are the ones erased.
    std::vector<size_t> used;
    for (size_t place = queue.GetPoppedCount();; ++place)
    {
        place = std::max(place, queue.GetPoppedCount());
        const size_t i = place - queue.GetPoppedCount();
        if (i >= queue.GetCount())
            break;
        InputEvent event = queue.At(i);
        // Mouse moves only reach the managed readers.
        if (event.type == kGUIMouseMove)
            continue;
        RecordInputTime(event);
        DoGUIEvent(event, true);
        if (event.type == kGUIUsed)
            used.push_back(place);
    }
    // Latest first, so the earlier indices stay valid; a used event already
    // popped is gone.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
    {
        if (*it >= queue.GetPoppedCount())
            queue.Erase(*it - queue.GetPoppedCount());
    }
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent event(m_LastEvent);
    event.type = kGUIRepaint;
    DoGUIEvent(event, false);
}

bool GUIManager::CallReceiver(GUIListNode* node, GUIState& state)
{
    if (node == nullptr)
        return false;
    return IsUsed(node->m_Ops->doGUI(node->m_Object, kLayoutModeAuto, kSkinModeGame), state);
}

// Objects without automatic layout run at once, in list order, and never see
// layout events; the rest are collected. Walking a list set aside and moving
// each node back as it is visited keeps the walk valid while OnGUI adds or
// removes objects. An exclusive receiver is the only one.
void GUIManager::CollectReceivers(GUIState& state, GUIListNode* exclusive, bool& usedByDirectReceiver)
{
    usedByDirectReceiver = false;
    m_Receivers.clear();
    if (exclusive != nullptr)
    {
        m_Receivers.push_back(exclusive);
        return;
    }
    GUIListNode pending(nullptr, nullptr);
    pending.m_Prev = pending.m_Next = &pending;
    if (m_List.m_Next != &m_List)
    {
        pending.m_Next = m_List.m_Next;
        pending.m_Prev = m_List.m_Prev;
        pending.m_Next->m_Prev = &pending;
        pending.m_Prev->m_Next = &pending;
        m_List.m_Prev = m_List.m_Next = &m_List;
    }
    while (pending.m_Next != &pending)
    {
        GUIListNode* node = pending.m_Next;
        node->m_Prev->m_Next = node->m_Next;
        node->m_Next->m_Prev = node->m_Prev;
        node->InsertBefore(m_List);
        if (node->m_Ops->usesGUILayout(node->m_Object))
            m_Receivers.push_back(node);
        else if (!usedByDirectReceiver)
            usedByDirectReceiver = IsUsed(node->m_Ops->doGUI(node->m_Object, kLayoutModeNone, kSkinModeGame), state);
    }
    pending.m_Prev = pending.m_Next = nullptr;
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    GUIState& state = GetIMGUIState();
    // The cursor-locked position is set before the state copies the event.
    if (GetScreenServices().GetCursorLockState() == kCursorLocked)
        event.mousePosition = Vector2f(kLockedMousePosition, kLockedMousePosition);
    state.SetEvent(event);
    m_KeyboardState.LoadIntoGUIState(state);

    Orvix::Component* prompt = UpdateUserAuthorizationDialog();
    GUIComponentReceiverFunction receiver = GetGUIComponentReceiverFunction();
    GUIListNode* exclusive = prompt != nullptr && receiver != nullptr ? receiver(prompt) : nullptr;
    if (exclusive == nullptr && m_List.m_Next == &m_List)
    {
        m_MouseUsed = false;
        m_KeyboardState.SaveFromGUIState(state);
        return;
    }

    int tabDirection = 0;
    if (event.type == kGUIKeyDown && (event.character == kTabCharacter || event.character == kBackTabCharacter))
        tabDirection = (event.modifiers & kShiftModifier) != 0 ? -1 : 1;

    bool usedByDirectReceiver = false;
    CollectReceivers(state, exclusive, usedByDirectReceiver);

    const bool modal = HasModalWindow(state);
    m_DepthList.clear();
    if (!m_Receivers.empty())
    {
        InputEvent& current = state.GetEvent();
        const int incomingType = current.type;
        current.type = kGUILayout;
        BeginWindows(state, true, !modal);
        for (size_t i = 0; i < m_Receivers.size(); ++i)
        {
            GUIListNode* node = m_Receivers[i];
            if (node == nullptr)
                continue;
            CallReceiver(node, state);
            // The node may have left the list during its own OnGUI.
            m_DepthList.push_back(DepthEntry{state.m_OnGUIState.depth, m_Receivers[i]});
        }
        // The windows declared in this pass run their layout.
        state.m_ClipState.BeginOnGUI(state.GetEvent());
        EndWindows(state, !modal);
        state.m_ClipState.EndOnGUI(state.GetEvent());
        std::stable_sort(m_DepthList.begin(), m_DepthList.end(),
                         [](const DepthEntry& a, const DepthEntry& b) { return a.depth < b.depth; });
        state.GetEvent().type = incomingType;
    }

    if (frontToBack)
        DispatchInput(state, event.type, modal, usedByDirectReceiver);
    else
        DispatchRepaint(state, modal);

    if (tabDirection != 0 && state.GetEvent().type != kGUIUsed && !m_DepthList.empty())
        CycleFocus(state, tabDirection);

    m_KeyboardState.SaveFromGUIState(state);
    m_KeyboardState.EndFrame();
    m_MouseUsed = state.m_MouseUsed;
    event.type = state.GetEvent().type;
}

// Lower depth is in front. The windows get the event just before the first
// object behind them (depth above 0), or before the last object, and before
// everything when one is modal. An event a receiver without layout used
// reaches no one else but still counts as used.
void GUIManager::DispatchInput(GUIState& state, int incomingType, bool modal, bool alreadyUsed)
{
    state.m_MouseUsed = m_MouseUsed;
    bool used = alreadyUsed;
    bool windowsDone = false;
    for (size_t i = 0; i < m_DepthList.size() && !used; ++i)
    {
        const bool windowsHere =
            !windowsDone && (modal || i + 1 == m_DepthList.size() || m_DepthList[i].depth > 0);
        if (windowsHere)
        {
            windowsDone = true;
            BeginWindows(state, true, !modal);
            used = state.GetEvent().type == kGUIUsed;
        }
        if (!used)
            used = CallReceiver(m_DepthList[i].node, state);
        if (windowsHere)
            EndWindows(state, !modal);
    }
    if (used)
        state.GetEvent().type = kGUIUsed;
    // A click on empty space takes keyboard focus away.
    if (incomingType == kGUIMouseDown && !used)
        state.m_KeyboardControl = 0;
    if (incomingType == kGUIMouseDown || incomingType == kGUIMouseUp)
        state.m_MouseUsed = state.m_MouseUsed || used;
}

// Back to front; the windows are drawn after the first object in front of
// the scene (depth below 1), and a modal window last of all.
void GUIManager::DispatchRepaint(GUIState& state, bool modal)
{
    state.m_MouseUsed = false;
    m_MouseUsed = false;
    BeginWindows(state, true, !modal);
    bool windowsDrawn = false;
    for (size_t i = m_DepthList.size(); i-- > 0;)
    {
        CallReceiver(m_DepthList[i].node, state);
        if (!windowsDrawn && (m_DepthList[i].depth < 1 || i == 0))
        {
            windowsDrawn = true;
            state.m_ClipState.BeginOnGUI(state.GetEvent());
            EndWindows(state, !modal);
            state.m_ClipState.EndOnGUI(state.GetEvent());
        }
    }
    if (modal)
    {
        state.m_ClipState.BeginOnGUI(state.GetEvent());
        RepaintModalWindow(state);
        state.m_ClipState.EndOnGUI(state.GetEvent());
    }
}

void GUIManager::CycleFocus(GUIState& state, int direction)
{
    std::vector<const IDList*> lists;
    const GUIWindow* focusedWindow =
        state.m_Windows != nullptr ? state.m_Windows->FindWindowWithID(state.m_Windows->m_FocusedWindow) : nullptr;
    if (focusedWindow != nullptr)
        lists.push_back(&focusedWindow->m_IDList);
    else
    {
        lists.reserve(m_DepthList.size());
        for (const DepthEntry& entry : m_DepthList)
        {
            if (entry.node == nullptr)
                continue;
            if (const IDList* list = entry.node->m_Ops->getObjectGUIState(entry.node->m_Object))
                lists.push_back(list);
        }
    }
    state.CycleKeyboardFocus(lists.data(), static_cast<int>(lists.size()), direction > 0);
}

void InitGUIManager()
{
    if (s_GUIManager == nullptr)
        s_GUIManager = new GUIManager();
    CreateIMGUIState();
}

void CleanupGUIManager()
{
    DestroyIMGUIState();
    delete s_GUIManager;
    s_GUIManager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return s_GUIManager;
}

GUIManager& GetGUIManager()
{
    return *s_GUIManager;
}

Object* GetBuiltinGUISkin(int index)
{
    if (index != 0)
        return nullptr;
    // The entry by its instance ID: the skin is never held past an unload.
    const int instanceID =
        GetDefaultResourceManager().GetResourceInstanceID(ClassID_MonoBehaviour, "GameSkin/GameSkin.guiskin");
    Object* skin = DereferenceInstanceID(instanceID, kDereferenceMainThread);
    return skin != nullptr && skin->GetClassID() == ClassID_MonoBehaviour ? skin : nullptr;
}
