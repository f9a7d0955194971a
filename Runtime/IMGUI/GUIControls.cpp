#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/InputEvent.h"

namespace
{
const int kFocusNone = 0;
const uint16_t kSpace = 32;

bool Inside(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The press-and-release logic shared by buttons and toggles; true for a click.
bool HandleClick(GUIState& state, const Rectf& rect, int id)
{
    InputEvent& event = state.GetEvent();
    int& hot = state.m_Eternal->hotControl;
    switch (GetEventTypeForControl(state, event, id))
    {
    case kGUIMouseDown:
        if (Inside(rect, event.mousePosition))
        {
            hot = id;
            event.Use();
        }
        return false;
    case kGUIMouseUp:
        if (hot != id)
            return false;
        hot = 0;
        event.Use();
        if (!Inside(rect, event.mousePosition))
            return false;
        state.m_OnGUIState.changed = true;
        return true;
    case kGUIMouseDrag:
        if (hot == id)
            event.Use();
        return false;
    case kGUIKeyDown:
        if (event.character != kSpace || state.m_KeyboardControl != id)
            return false;
        event.Use();
        state.m_OnGUIState.changed = true;
        return true;
    default:
        // Repaint: drawing comes with the style drawing.
        return false;
    }
}
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContentRecord& content, GUIStyle*)
{
    const InputEvent& event = state.GetEvent();
    if (event.type != kGUIRepaint || content.tooltip.empty())
        return;
    if (Inside(rect, event.mousePosition) && Inside(state.m_ClipState.GetVisibleRect(), event.mousePosition))
        state.SetMouseTooltip(content.tooltip);
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContentRecord&, GUIStyle*)
{
    const int id = state.GetControlID(kGUIButtonHint, kFocusNone, rect);
    return HandleClick(state, rect, id);
}

bool DoToggle(GUIState& state, const Rectf& rect, bool value, const GUIContentRecord&, GUIStyle*, int controlID)
{
    return HandleClick(state, rect, controlID) ? !value : value;
}
