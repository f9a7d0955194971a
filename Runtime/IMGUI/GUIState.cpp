#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Scene/Input/InputEvent.h"

namespace
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
GUIState* s_GUIState = nullptr;
}

ORVIX_DEFINE_HOOK_SLOT(GUIMakeMasterEventCurrent, GUIMakeMasterEventCurrentFunction)

OnGUIState::OnGUIState()
    : color(kWhite), backgroundColor(kWhite), contentColor(kWhite), enabled(true), changed(false), depth(0),
      showKeyboardControl(true), hasNextControlName(false)
{
}

GUIState::GUIState()
    : m_KeyboardControl(0), m_NamedControls(nullptr), m_Windows(nullptr), m_ObjectGUIState(nullptr),
      m_MouseUsed(false), m_Eternal(&GetEternalGUIState()), m_OnGUIDepth(0), m_OwnEvent(new InputEvent()), m_CurrentEvent(m_OwnEvent)
{
}

GUIState::~GUIState()
{
    delete m_NamedControls;
    delete m_Windows;
    delete m_OwnEvent;
}

void GUIState::SetEvent(const InputEvent& event)
{
    if (GUIMakeMasterEventCurrentFunction makeCurrent = GetGUIMakeMasterEventCurrentHook().Get())
        makeCurrent();
    *m_CurrentEvent = event;
}

void GUIState::SetCurrentEventRecord(InputEvent* record)
{
    m_CurrentEvent = record != nullptr ? record : m_OwnEvent;
}

void GUIState::BeginOnGUI(ObjectGUIState* objectState)
{
    m_ObjectGUIState = objectState;
    m_OnGUIState.color = m_OnGUIState.backgroundColor = m_OnGUIState.contentColor = kWhite;
    m_OnGUIState.enabled = true;
    m_OnGUIState.changed = false;
    m_OnGUIState.depth = 1;
    if (objectState != nullptr)
        objectState->BeginOnGUI();
    ++m_OnGUIDepth;
}

// The depth stays: the manager reads what the OnGUI left in it.
void GUIState::EndOnGUI()
{
    m_OnGUIState.hasNextControlName = false;
    m_OnGUIState.nextControlName.clear();
    m_OnGUIState.mouseTooltip.Release();
    m_OnGUIState.keyTooltip.Release();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

GUIKeyboardState::~GUIKeyboardState()
{
    delete m_NamedControls;
    delete m_Windows;
}

void GUIKeyboardState::EndFrame()
{
    if (m_Windows != nullptr)
        m_Windows->ReleaseHandles();
}

// The state owns the named controls and windows while an event runs.
void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    state.m_KeyboardControl = m_KeyboardControl;
    state.m_OnGUIState.showKeyboardControl = m_ShowKeyboardControl;
    state.m_NamedControls = m_NamedControls;
    state.m_Windows = m_Windows;
    m_NamedControls = nullptr;
    m_Windows = nullptr;
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    m_KeyboardControl = state.m_KeyboardControl;
    m_ShowKeyboardControl = state.m_OnGUIState.showKeyboardControl;
    if (m_NamedControls != state.m_NamedControls)
        delete m_NamedControls;
    m_NamedControls = state.m_NamedControls;
    if (m_Windows != state.m_Windows)
        delete m_Windows;
    m_Windows = state.m_Windows;
    state.m_NamedControls = nullptr;
    state.m_Windows = nullptr;
}

GUIState* GetIMGUIStatePtr()
{
    return s_GUIState;
}

GUIState& GetIMGUIState()
{
    return *s_GUIState;
}

void CreateIMGUIState()
{
    if (s_GUIState == nullptr)
        s_GUIState = new GUIState();
}

void DestroyIMGUIState()
{
    delete s_GUIState;
    s_GUIState = nullptr;
}

EternalGUIState& GetEternalGUIState()
{
    // Never destroyed: IDs stay unique for the whole process.
    static EternalGUIState* s_Eternal = new EternalGUIState();
    return *s_Eternal;
}

int GetPermanentControlID()
{
    return GetEternalGUIState().nextPermanentID++;
}

int GetEventTypeForCurrentControl(const GUIState& state, const InputEvent& event)
{
    const int t = event.type;
    if (!state.m_OnGUIState.enabled)
        return t == kGUIRepaint || t == kGUILayout || t == kGUIUsed ? t : kGUIIgnore;
    if (state.m_ClipState.GetEnabled())
        return t;
    switch (t)
    {
    case kGUIMouseDown:
    case kGUIMouseUp:
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case kGUIPlatformMouse:
        return kGUIIgnore;
    default:
        return t;
    }
}

int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int id)
{
    const int hot = state.m_Eternal->hotControl;
    if (hot == 0)
        return GetEventTypeForCurrentControl(state, event);
    const int t = event.type;
    const bool enabled = state.m_OnGUIState.enabled;
    const bool inside = state.m_ClipState.GetEnabled();
    switch (t)
    {
    case kGUIKeyDown:
    case kGUIKeyUp:
    case kGUIScrollWheel:
        if (!enabled)
            return kGUIIgnore;
        if (inside || id == hot || id == state.m_KeyboardControl)
            return t;
        return kGUIIgnore;
    case kGUIMouseDown:
    case kGUIMouseUp:
    case kGUIMouseMove:
    case kGUIMouseDrag:
        if (!enabled)
            return kGUIIgnore;
        return inside || id == hot ? t : kGUIIgnore;
    default:
        return t;
    }
}
