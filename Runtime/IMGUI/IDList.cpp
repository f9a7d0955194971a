/*
 * Gives immediate-mode controls IDs that persist between events, and moves keyboard focus by name
 * or by Tab order. GUIState::GetControlID asks the current object's IDList, which matches the hint
 * against entries remembered from earlier events and appends one on a miss. Answers depend on
 * request order, so BeginOnGUI has to rewind a list before each pass over its controls. During key
 * downs the same requests note the neighbours of the keyboard control, which CycleKeyboardFocus
 * reads across several lists.
 */
#include "Runtime/IMGUI/IDList.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scene/Input/InputEvent.h"

IDList::IDList() : m_SearchState(kLookingForKeyboardControl), m_Position(0)
{
    BeginOnGUI();
}

void IDList::BeginOnGUI()
{
    // Only the cursor goes back to the start. Without this the next pass would search behind the
    // old entries and append new IDs for the same controls.
    m_Position = 0;
    m_SearchState = kLookingForKeyboardControl;
    m_FirstFocusable = m_LastFocusable = m_BeforeKeyboardControl = m_AfterKeyboardControl = -1;
    m_HasKeyboardControl = false;
}

// Matched by hint only: a control that is drawn only sometimes is skipped
// over, and a new one gets a new ID at the end, so the rest keep theirs.
int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool focusable)
{
    // The search starts behind the last match, so equal hints are told apart by order. With hints
    // A, B, C stored and only A and C requested, A matches entry 0, C matches entry 2, and B keeps
    // its ID for a later pass.
    for (size_t i = m_Position; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].hint == hint && m_Entries[i].id != 0)
        {
            m_Position = i + 1;
            return m_Entries[i].id;
        }
    }
    Entry entry;
    entry.hint = hint;
    entry.id = state.m_Eternal->nextPermanentID++;
    entry.focusable = focusable;
    entry.rect = Rectf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_Entries.push_back(entry);
    // The cursor now stands at the end, so further requests in this pass find nothing to match and
    // append too, until BeginOnGUI rewinds.
    m_Position = m_Entries.size();
    return entry.id;
}

int IDList::GetNext(GUIState& state, int hint, int focusType)
{
    const InputEvent& event = state.GetEvent();
    if (event.type == kGUIUsed)
        return -1;
    const bool focusable = IsFocusableFocusType(focusType);
    const int id = CalculateNextFromHintList(state, hint, focusable);
    if (event.type != kGUIKeyDown || !state.m_OnGUIState.enabled || !focusable)
        return id;
    // Example with focusable IDs 5, 7 and 9 and keyboard control 7: 5 becomes first and before, 7
    // switches the state, 9 becomes after and last. Once the state is kFoundNext only
    // m_LastFocusable still changes.
    if (m_SearchState == kFoundKeyboardControl)
    {
        m_AfterKeyboardControl = id;
        m_SearchState = kFoundNext;
    }
    else if (m_SearchState == kLookingForKeyboardControl)
    {
        if (m_FirstFocusable == -1)
            m_FirstFocusable = id;
        if (id == state.m_KeyboardControl)
        {
            m_SearchState = kFoundKeyboardControl;
            m_HasKeyboardControl = true;
        }
        else
            m_BeforeKeyboardControl = id;
    }
    m_LastFocusable = id;
    return id;
}

int IDList::GetNext(GUIState& state, int hint, int focusType, const Rectf& rect)
{
    const int id = GetNext(state, hint, focusType);
    const int type = state.GetEvent().type;
    // A used event returned -1 without moving the cursor, so the entry behind it belongs to an
    // earlier control and must not get this rect. Layout events record no rect either.
    if (type != kGUILayout && type != kGUIUsed && IsFocusableFocusType(focusType) && m_Position > 0)
        m_Entries[m_Position - 1].rect = rect;
    return id;
}

void NamedKeyControlList::Add(const std::string& name, int id, int windowID)
{
    // The ID's old name goes first. Since this runs on every add, an ID has at most one name, and
    // the loop can stop right after the erase, which invalidates the iterator.
    for (auto it = m_Controls.begin(); it != m_Controls.end(); ++it)
    {
        if (it->second.id == id)
        {
            m_Controls.erase(it);
            break;
        }
    }
    m_Controls[name] = Control{id, windowID};
}

const NamedKeyControlList::Control* NamedKeyControlList::Find(const std::string& name) const
{
    // The returned pointer refers into the map and holds until that name is erased; adding other
    // names does not move it.
    auto it = m_Controls.find(name);
    return it == m_Controls.end() ? nullptr : &it->second;
}

std::string NamedKeyControlList::GetNameOf(int id) const
{
    for (const auto& control : m_Controls)
    {
        if (control.second.id == id)
            return control.first;
    }
    return std::string();
}

// GUIState's control-ID side.

int GUIState::GetControlIDCore(int hint, int focusType, const Rectf* rect)
{
    if (m_ObjectGUIState == nullptr)
        return GetPermanentControlID();
    const int id = rect != nullptr ? m_ObjectGUIState->GetNext(*this, hint, focusType, *rect)
                                   : m_ObjectGUIState->GetNext(*this, hint, focusType);
    // A pending name waits past passive controls (type 2) and is used up by the next request of
    // another type, so it names one control only.
    if (focusType != 2 && m_OnGUIState.hasNextControlName)
    {
        if (m_NamedControls == nullptr)
            m_NamedControls = new NamedKeyControlList();
        // The window ID is stored with the name so that FocusKeyboardControl can focus the window
        // along with the control.
        const GUIWindow* window = m_Windows != nullptr ? m_Windows->m_CurrentWindow : nullptr;
        m_NamedControls->Add(m_OnGUIState.nextControlName, id, window != nullptr ? window->m_ID : -1);
        m_OnGUIState.hasNextControlName = false;
        m_OnGUIState.nextControlName.clear();
    }
    return id;
}

int GUIState::GetControlID(int hint, int focusType)
{
    return GetControlIDCore(hint, focusType, nullptr);
}

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    return GetControlIDCore(hint, focusType, &rect);
}

void GUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    m_OnGUIState.nextControlName = name;
    m_OnGUIState.hasNextControlName = true;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    return m_NamedControls == nullptr ? std::string() : m_NamedControls->GetNameOf(m_KeyboardControl);
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    const NamedKeyControlList::Control* control = m_NamedControls != nullptr ? m_NamedControls->Find(name) : nullptr;
    // An unknown name clears the keyboard control and passes -1 as the window to focus.
    m_KeyboardControl = control != nullptr ? control->id : 0;
    ::FocusWindow(*this, control != nullptr ? control->windowID : -1);
}

void GUIState::CycleKeyboardFocus(const IDList* const* lists, int count, bool forward)
{
    // Focus is cleared up front, so it stays 0 when no list has a focusable control. The search
    // below uses the lists' own notes, not this field.
    m_KeyboardControl = 0;
    if (count <= 0)
        return;
    int q = -1;
    for (int i = 0; i < count && q < 0; ++i)
    {
        if (lists[i]->m_HasKeyboardControl)
            q = i;
    }
    if (forward)
    {
        if (q >= 0 && lists[q]->m_AfterKeyboardControl != -1)
        {
            m_KeyboardControl = lists[q]->m_AfterKeyboardControl;
            return;
        }
        // The walk starts at the list after the one with focus and reaches that one last, so Tab
        // on its last control wraps to its first when no other list has any.
        const int start = q >= 0 ? (q + 1) % count : 0;
        for (int n = 0; n < count; ++n)
        {
            const IDList* list = lists[(start + n) % count];
            if (list->m_FirstFocusable != -1)
            {
                m_KeyboardControl = list->m_FirstFocusable;
                return;
            }
        }
        return;
    }
    if (q >= 0 && lists[q]->m_BeforeKeyboardControl != -1)
    {
        m_KeyboardControl = lists[q]->m_BeforeKeyboardControl;
        return;
    }
    // Adding count keeps the remainder from going negative. With three lists and focus in list 0,
    // the order is 2, 1, 0.
    const int start = q >= 0 ? (q - 1 + count) % count : count - 1;
    for (int n = 0; n < count; ++n)
    {
        const IDList* list = lists[(start - n + count) % count];
        if (list->m_LastFocusable != -1)
        {
            m_KeyboardControl = list->m_LastFocusable;
            return;
        }
    }
}
