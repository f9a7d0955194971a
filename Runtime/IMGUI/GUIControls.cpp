#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scene/Input/InputEvent.h"

bool GUIRectContains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

namespace
{
const int kFocusNone = 0;
const uint16_t kSpace = 32;

// The press-and-release logic shared by buttons and toggles; true for a
// click. The repaint draws with the style (on: the toggle's value).
bool HandleClick(GUIState& state, const Rectf& rect, int id, const GUIContentRecord& content, GUIStyle* style,
                 bool on)
{
    InputEvent& event = state.GetEvent();
    int& hot = state.m_Eternal->hotControl;
    switch (GetEventTypeForControl(state, event, id))
    {
    case kGUIMouseDown:
        if (GUIRectContains(rect, event.mousePosition))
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
        if (!GUIRectContains(rect, event.mousePosition))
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
    case kGUIRepaint:
        if (style != nullptr)
            style->DrawWithControlID(state, rect, content, id, on);
        return false;
    default:
        return false;
    }
}
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContentRecord& content, GUIStyle* style)
{
    const InputEvent& event = state.GetEvent();
    if (event.type != kGUIRepaint)
        return;
    if (style != nullptr)
        style->Draw(state, rect, content, false, false, false, false);
    if (content.tooltip.IsEmpty())
        return;
    if (GUIRectContains(rect, event.mousePosition) && GUIRectContains(state.m_ClipState.GetVisibleRect(), event.mousePosition))
        state.SetMouseTooltip(content.tooltip);
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContentRecord& content, GUIStyle* style)
{
    const int id = state.GetControlID(kGUIButtonHint, kFocusNone, rect);
    return HandleClick(state, rect, id, content, style, false);
}

bool DoToggle(GUIState& state, const Rectf& rect, bool value, const GUIContentRecord& content, GUIStyle* style,
              int controlID)
{
    return HandleClick(state, rect, controlID, content, style, value) ? !value : value;
}
