/*
 * Keeps immediate-mode windows alive between events and decides which of them sees an event.
 * DoWindow records a window's rect, colours, matrix and script handles; its function runs later,
 * from BeginWindows for input, which goes to one window at most, or from EndWindows for layout and
 * repaint. GUIWindowState holds the ordinary windows front first and the modal window apart from
 * them, along with the focused window and the one now running. A layout pass deletes ordinary
 * windows that were not declared again. Handles live from DoWindow until a later non-layout event
 * has been handled, and RepaintModalWindow completes that cycle while a modal window is up.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scene/Input/InputEvent.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
const int kDragExited = 15;
const int kFocusPassive = 2;
// A window's function is run through the scripting bridge's hook.

// One drag at a time: where the mouse held the window, and its size.
struct WindowDragStart
{
    // Measured in absolute space, after the window's matrix, so it can be subtracted directly from
    // a later absolute mouse position.
    Vector2f offset;
    // Applied again on each drag event, so a drag moves the window without resizing it.
    Vector2f size;
};
// Shared by all windows; DragWindow writes it on mouse down and reads it only while its control is
// hot.
WindowDragStart s_DragStart;

// Left and top edges are inside, right and bottom outside: with x 0 and width 100, 0 hits and 100
// misses. Two windows side by side therefore never both claim the shared edge, and an empty rect
// holds no point.
bool InsideRect(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

Vector2f ThroughMatrix(const Matrix4x4f& m, const Vector2f& p)
{
    const Vector3f q = m.MultiplyPoint3(Vector3f(p.x, p.y, 0.0f));
    return Vector2f(q.x, q.y);
}

// The GUI colours, enabled flag and matrix, kept around a windows pass.
struct SavedGUIState
{
    explicit SavedGUIState(GUIState& state)
        : matrix(state.m_ClipState.GetMatrix()), color(state.m_OnGUIState.color),
          backgroundColor(state.m_OnGUIState.backgroundColor), contentColor(state.m_OnGUIState.contentColor),
          enabled(state.m_OnGUIState.enabled)
    {
    }

    // The matrix is set through the current event because the mouse position is expressed in the
    // GUI matrix and has to follow it.
    void Restore(GUIState& state) const
    {
        state.m_ClipState.SetMatrix(state.GetEvent(), matrix);
        state.m_OnGUIState.color = color;
        state.m_OnGUIState.backgroundColor = backgroundColor;
        state.m_OnGUIState.contentColor = contentColor;
        state.m_OnGUIState.enabled = enabled;
    }

    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    bool enabled;
};

void FreeHandles(const GUIWindowHandles& handles)
{
    for (uint32_t handle : {handles.function, handles.skin, handles.style})
    {
        // Zero means no handle, so a partly filled record can be freed too.
        if (handle != 0)
            ScriptingGCHandleFree(handle);
    }
}

// The window whose rect holds the mouse, front first, each tested in its
// own GUI matrix; the caller restores the matrix.
GUIWindow* FindWindowUnderMouse(GUIWindowState& windows, GUIState& state)
{
    // Changing the matrix also changes the mouse position of the event it is given. A copy takes
    // those changes, and the real event keeps its own position.
    InputEvent probe(state.GetEvent());
    GUIWindow* modal = windows.m_ModalWindow;
    if (modal != nullptr && InsideRect(modal->m_Position, probe.mousePosition))
        return modal;
    // The first hit wins, which gives the frontmost window only because SortWindows keeps the list
    // ordered by depth.
    for (GUIWindow* window : windows.m_Windows)
    {
        state.m_ClipState.SetMatrix(probe, window->m_Matrix);
        if (InsideRect(window->m_Position, probe.mousePosition))
            return window;
    }
    return nullptr;
}

void RunWindow(GUIWindow* window, GUIState& state)
{
    // Null is normal here and means no window was chosen. A zero function handle marks a window
    // whose handles were released and that has not been declared since.
    if (window != nullptr && window->m_Handles.function != 0)
        window->OnGUI(state);
}
}

EngineHookSlot<GUIWindowFunctionCaller>& GetGUIWindowFunctionCallerHook()
{
    // A function-local static is built on first use, so the hook exists even for code that asks
    // for it during static initialisation.
    static EngineHookSlot<GUIWindowFunctionCaller> s_CallerHook("GUIWindowFunctionCaller");
    return s_CallerHook;
}

void GUIWindow::ReleaseHandles()
{
    FreeHandles(m_Handles);
    // Clearing the record keeps the same handles from being freed again by a later release, and
    // makes RunWindow skip the window.
    m_Handles = GUIWindowHandles();
}

// Runs one window for the current event: puts back the look recorded by DoWindow, draws the frame
// on repaint, then calls the function inside the window's own clip and ID list. Colours, enabled
// flag and matrix stay changed afterwards; BeginWindows and EndWindows save and restore them
// around their passes.
void GUIWindow::OnGUI(GUIState& state)
{
    GUIWindowState& windows = *state.m_Windows;
    InputEvent& event = state.GetEvent();
    state.m_OnGUIState.color = m_Color;
    state.m_OnGUIState.backgroundColor = m_BackgroundColor;
    state.m_OnGUIState.contentColor = m_ContentColor;
    state.m_OnGUIState.enabled = m_Enabled;
    // Must come before the hit tests below, since m_Position is given in this matrix's space.
    state.m_ClipState.SetMatrix(event, m_Matrix);
    // Marks that a window function is running: DoWindow refuses nested windows while this is set,
    // and DragWindow uses it to find its window.
    windows.m_CurrentWindow = this;
    if (event.type == kGUIRepaint && InsideRect(m_Position, event.mousePosition))
        state.m_MouseUsed = true;
    const bool showKeyboardControl = state.m_OnGUIState.showKeyboardControl;
    const bool focused = windows.m_FocusedWindow == m_ID;
    // An unfocused window must not show a keyboard focus of its own.
    state.m_OnGUIState.showKeyboardControl = showKeyboardControl && focused;
    if (event.type == kGUIRepaint && m_Handles.styleRecord != nullptr)
        m_Handles.styleRecord->Draw(state, m_Position, m_Title, InsideRect(m_Position, event.mousePosition), false,
                                    focused, false);

    // Inside the push, coordinates start at the window's corner and drawing is cut to its rect.
    state.m_ClipState.Push(event, m_Position, Vector2f(), Vector2f(), false);
    // Windows run in the middle of another GUI pass. That pass's object state is kept here and put
    // back after EndOnGUI, or its remaining controls would continue with the window's ID list.
    ObjectGUIState* objectState = state.m_ObjectGUIState;
    // Each window has its own ID list, so restacking the windows does not shift the control IDs
    // within them.
    state.BeginOnGUI(&m_IDList);
    state.m_OnGUIState.showKeyboardControl = focused;
    if (GUIWindowFunctionCaller caller = GetGUIWindowFunctionCallerHook().Get())
        caller(*this);
    state.EndOnGUI();
    state.m_ObjectGUIState = objectState;
    state.m_ClipState.Pop(state.GetEvent());
    windows.m_CurrentWindow = nullptr;
    state.m_OnGUIState.showKeyboardControl = showKeyboardControl;
}

GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : m_Windows)
        delete window;
    // The modal window is never in the list as well, so nothing is deleted twice; deleting null
    // does nothing.
    delete m_ModalWindow;
}

GUIWindow* GUIWindowState::FindWindowWithID(int id) const
{
    for (GUIWindow* window : m_Windows)
    {
        if (window->m_ID == id)
            return window;
    }
    // The modal window lives outside the list and needs its own test.
    return m_ModalWindow != nullptr && m_ModalWindow->m_ID == id ? m_ModalWindow : nullptr;
}

// Orders windows front first and renumbers the depths from 0. Depths 0, 1, 2 with the third window
// set to -1 put that one first, and the three become 0, 1, 2 again. A depth of -1 is therefore
// enough to come to the front; the stable sort keeps equal depths in their old order.
void GUIWindowState::SortWindows()
{
    std::stable_sort(m_Windows.begin(), m_Windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->m_Depth = static_cast<int>(i);
    m_OrderChanged = false;
}

void GUIWindowState::ReleaseHandles()
{
    for (GUIWindow* window : m_Windows)
        window->ReleaseHandles();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseHandles();
}

// Declares a window and returns the rect it now has, without running its function. The handles
// belong to this call on every path: they are either stored in the window or freed on an error
// return.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, const GUIWindowHandles& handles,
               const GUIContentRecord& title, bool forceRect, bool isModal)
{
    if (state.m_Windows == nullptr)
        state.m_Windows = new GUIWindowState();
    GUIWindowState& windows = *state.m_Windows;
    // The pass is walking the window list at this point, and a nested declaration could change
    // that list under it.
    if (windows.m_CurrentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        FreeHandles(handles);
        return Rectf();
    }
    GUIWindow* window = nullptr;
    for (GUIWindow* candidate : windows.m_Windows)
    {
        if (candidate->m_ID == id)
            window = candidate;
    }
    if (window == nullptr && windows.m_ModalWindow != nullptr && windows.m_ModalWindow->m_ID == id)
        window = windows.m_ModalWindow;

    if (window == nullptr)
    {
        // There is room for one modal window. A second new one is not created, and its rect comes
        // back unchanged.
        if (isModal && windows.m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            FreeHandles(handles);
            return clientRect;
        }
        window = new GUIWindow(id);
        if (isModal)
            windows.m_ModalWindow = window;
        else
        {
            windows.m_Windows.push_back(window);
            windows.m_OrderChanged = true;
        }
    }
    else if (isModal && window != windows.m_ModalWindow)
    {
        if (windows.m_ModalWindow == nullptr)
        {
            // Turning an existing window modal moves it out of the list, so that it keeps a single
            // owner and is not run or deleted twice.
            windows.m_Windows.erase(std::find(windows.m_Windows.begin(), windows.m_Windows.end(), window));
            windows.m_ModalWindow = window;
            windows.m_OrderChanged = true;
        }
        else
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }

    // A rect set by DragWindow or MoveWindow wins once over the caller's. If the caller passes x
    // 10 after a drag to 25, it gets 25 back; passing that on next time keeps the window there,
    // while passing 10 again returns it.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = clientRect;
    window->m_Title = title;
    // The handles of the previous declaration go first, as overwriting them would leak them.
    window->ReleaseHandles();
    window->m_Handles = handles;
    // Saves the window from deletion in EndWindows, where an unset flag means it was not declared
    // in this layout pass.
    window->m_Used = true;
    // The function runs later, when the GUI state may differ, so the look at the time of the
    // declaration is recorded.
    window->m_Enabled = state.m_OnGUIState.enabled;
    window->m_Color = state.m_OnGUIState.color;
    window->m_BackgroundColor = state.m_OnGUIState.backgroundColor;
    window->m_ContentColor = state.m_OnGUIState.contentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

// Handles input ahead of the controls outside the windows, so the windows get the first chance to
// use an event. Layout and repaint are only prepared here and run in EndWindows.
void BeginWindows(GUIState& state, bool withClip, bool ignoreModal)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    const SavedGUIState saved(state);
    InputEvent& event = state.GetEvent();
    if (withClip)
        state.m_ClipState.BeginOnGUI(event);
    if (windows.m_OrderChanged)
        windows.SortWindows();

    GUIWindow* modal = ignoreModal ? nullptr : windows.m_ModalWindow;
    // Hot control and event type are read before the window runs, as its function may change both
    // and the decision below needs the old values.
    const int hot = state.m_Eternal->hotControl;
    const int type = event.type;
    GUIWindow* target = nullptr;
    switch (type)
    {
    case kGUIMouseDown:
        // Cleared first, so a click beside all windows leaves none focused.
        windows.m_FocusedWindow = -1;
        target = modal != nullptr ? modal : FindWindowUnderMouse(windows, state);
        if (target != nullptr)
        {
            // Depths count from 0 after a sort, so -1 puts the clicked window in front.
            target->m_Depth = -1;
            windows.m_FocusedWindow = target->m_ID;
            windows.SortWindows();
        }
        break;
    case kGUIMouseUp:
    case kGUIMouseMove:
    case kGUIMouseDrag:
        if (modal != nullptr)
            target = modal;
        else if (hot == 0)
            target = FindWindowUnderMouse(windows, state);
        else
            target = windows.FindWindowWithID(windows.m_FocusedWindow);
        break;
    case kGUIScrollWheel:
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case kDragExited:
        target = modal != nullptr ? modal : FindWindowUnderMouse(windows, state);
        break;
    case kGUIRepaint:
        // Hover shows only where no window is under the mouse; nothing runs.
        state.m_Eternal->hoverAllowed = modal == nullptr && FindWindowUnderMouse(windows, state) == nullptr;
        return;
    case kGUILayout:
        // Starts the count for this layout pass: DoWindow sets the flag again, and EndWindows
        // deletes the windows where it stayed off.
        for (GUIWindow* window : windows.m_Windows)
            window->m_Used = false;
        if (modal != nullptr)
            modal->m_Used = false;
        break;
    default:
        // Other events, such as key presses, go to the modal window if there is one and otherwise
        // to the focused window.
        target = modal != nullptr ? modal : windows.FindWindowWithID(windows.m_FocusedWindow);
        break;
    }
    RunWindow(target, state);

    // A modal window swallows the mouse.
    const bool mouseAtLarge = type == kGUIMouseDown || type == kGUIScrollWheel ||
                              ((type == kGUIMouseUp || type == kGUIMouseMove || type == kGUIMouseDrag) && hot == 0);
    // Drags and releases with a hot control are let through, so that a control outside the window
    // can still finish what it began.
    if (modal != nullptr && mouseAtLarge)
        state.GetEvent().type = kGUIIgnore;
    saved.Restore(state);
    if (withClip)
        state.m_ClipState.EndOnGUI(state.GetEvent());
}

void EndWindows(GUIState& state, bool ignoreModal)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    const SavedGUIState saved(state);
    const int type = state.GetEvent().type;
    if (type == kGUIRepaint)
    {
        GUIWindow* hover = windows.m_ModalWindow != nullptr ? windows.m_ModalWindow : FindWindowUnderMouse(windows, state);
        // Painted from back to front, so nearer windows cover farther ones. The modal window is
        // not among them; RepaintModalWindow paints it.
        for (size_t i = windows.m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows.m_Windows[i];
            // Only the window under the mouse may show hover, and none of these while a modal
            // window is up.
            state.m_Eternal->hoverAllowed = windows.m_ModalWindow == nullptr && window == hover;
            RunWindow(window, state);
        }
        state.m_Eternal->hoverAllowed = ignoreModal || windows.m_ModalWindow == nullptr;
    }
    else if (type == kGUILayout)
    {
        // Windows not declared in this pass are gone.
        for (size_t i = windows.m_Windows.size(); i-- > 0;)
        {
            if (!windows.m_Windows[i]->m_Used)
            {
                delete windows.m_Windows[i];
                windows.m_Windows.erase(windows.m_Windows.begin() + i);
                windows.m_OrderChanged = true;
            }
        }
        // When the modal window is ignored, its flag was not cleared for this pass either and says
        // nothing, so the window is kept.
        if (!ignoreModal && windows.m_ModalWindow != nullptr && !windows.m_ModalWindow->m_Used)
        {
            delete windows.m_ModalWindow;
            windows.m_ModalWindow = nullptr;
        }
        // The focused window may just have been deleted, or FocusWindow may have been given an
        // unknown ID.
        if (windows.FindWindowWithID(windows.m_FocusedWindow) == nullptr)
            windows.m_FocusedWindow = -1;
        if (windows.m_OrderChanged)
            windows.SortWindows();
        if (!ignoreModal)
            RunWindow(windows.m_ModalWindow, state);
        for (size_t i = 0; i < windows.m_Windows.size(); ++i)
            RunWindow(windows.m_Windows[i], state);
    }
    saved.Restore(state);
    // Layout keeps the handles for the event that follows it. With a modal window still to be
    // painted, the release is left to RepaintModalWindow.
    if (type != kGUILayout && (ignoreModal || windows.m_ModalWindow == nullptr))
        windows.ReleaseHandles();
}

void RepaintModalWindow(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    const int type = state.GetEvent().type;
    if (type == kGUIRepaint)
    {
        // EndWindows has turned hover off for the windows beneath; the modal window gets it back.
        state.m_Eternal->hoverAllowed = true;
        RunWindow(windows.m_ModalWindow, state);
    }
    if (type != kGUILayout)
        windows.ReleaseHandles();
}

void DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    // Taken before the event type is looked at, so the control uses up one ID on each event and
    // later controls keep theirs.
    const int id = state.GetControlID(0, kFocusPassive);
    InputEvent& event = state.GetEvent();
    int& hot = state.m_Eternal->hotControl;
    // The absolute position is needed because the window-relative one changes as the window itself
    // moves.
    const Vector2f absoluteMouse = state.m_ClipState.GetAbsoluteMousePosition();
    switch (GetEventTypeForControl(state, event, id))
    {
    case kGUIMouseDown:
        if (InsideRect(dragRect, event.mousePosition))
        {
            hot = id;
            event.Use();
            const Vector2f corner(window->m_Position.x, window->m_Position.y);
            // With an identity matrix, a corner at (100, 50) and the mouse at (120, 60) give an
            // offset of (20, 10); when the mouse reaches (150, 80), the corner goes to (130, 70).
            s_DragStart.offset = absoluteMouse - ThroughMatrix(window->m_Matrix, corner);
            s_DragStart.size = Vector2f(window->m_Position.width, window->m_Position.height);
        }
        break;
    case kGUIMouseDrag:
        if (hot == id)
        {
            Matrix4x4f inverse;
            // The window keeps GUI.matrix, which refuses a matrix it cannot invert.
            (void)Matrix4x4f::Invert(window->m_Matrix, inverse);
            // The subtraction is done in absolute space, and the inverse takes the result back to
            // the space m_Position is kept in.
            const Vector2f corner = ThroughMatrix(inverse, absoluteMouse - s_DragStart.offset);
            window->m_Position = Rectf(corner.x, corner.y, s_DragStart.size.x, s_DragStart.size.y);
            // Without this flag the next DoWindow would put the caller's old rect back.
            window->m_Moved = true;
            event.Use();
        }
        break;
    case kGUIMouseUp:
        if (hot == id)
        {
            hot = 0;
            event.Use();
        }
        break;
    default:
        break;
    }
}

void FocusWindow(GUIState& state, int id)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    // A modal window keeps the focus; requests for other windows are dropped.
    if (windows.m_ModalWindow != nullptr && windows.m_ModalWindow->m_ID != id)
        return;
    windows.m_FocusedWindow = id;
}

namespace
{
// Puts a window in front of (or behind) every other; not the modal window,
// nothing for an unknown ID.
void Restack(GUIState& state, int id, bool toFront)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    // The modal window has no place in the stacking order.
    if (windows.m_ModalWindow != nullptr && windows.m_ModalWindow->m_ID == id)
        return;
    GUIWindow* window = nullptr;
    // Starting from 0 is enough, as sorted depths begin there. With depths 0, 1, 2 the front gives
    // -1 and the back 3; a second window brought forward before the next sort gets -2 and lands
    // before the first.
    int edge = 0;
    for (GUIWindow* other : windows.m_Windows)
    {
        if (other->m_ID == id)
            window = other;
        edge = toFront ? std::min(edge, other->m_Depth) : std::max(edge, other->m_Depth);
    }
    if (window == nullptr)
        return;
    window->m_Depth = toFront ? edge - 1 : edge + 1;
    // The list itself is reordered by the next pass that sorts, not here.
    windows.m_OrderChanged = true;
}
}

void BringWindowToFront(GUIState& state, int id)
{
    Restack(state, id, true);
}

void BringWindowToBack(GUIState& state, int id)
{
    Restack(state, id, false);
}

Rectf GetWindowRect(GUIState& state, int id)
{
    // An unknown ID gives an empty rect, as does a state without windows.
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->FindWindowWithID(id) : nullptr;
    return window != nullptr ? window->m_Position : Rectf();
}

void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->FindWindowWithID(id) : nullptr;
    // An unchanged rect leaves the moved flag alone, so the rect given to the next DoWindow still
    // counts.
    if (window != nullptr && window->m_Position != rect)
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

Rectf GetWindowsBounds(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return Rectf();
    GUIWindowState& windows = *state.m_Windows;
    // The rects are joined as stored, without applying the windows' matrices.
    std::vector<const GUIWindow*> all(windows.m_Windows.begin(), windows.m_Windows.end());
    if (windows.m_ModalWindow != nullptr)
        all.push_back(windows.m_ModalWindow);
    if (all.empty())
        return Rectf();
    // Seeded from the first window, not from zero, which would pull the origin into the bounds:
    // windows spanning 100 to 200 and 300 to 350 give 100 to 350.
    float xMin = all[0]->m_Position.x, yMin = all[0]->m_Position.y;
    float xMax = all[0]->m_Position.GetXMax(), yMax = all[0]->m_Position.GetYMax();
    for (const GUIWindow* window : all)
    {
        xMin = std::min(xMin, window->m_Position.x);
        yMin = std::min(yMin, window->m_Position.y);
        xMax = std::max(xMax, window->m_Position.GetXMax());
        yMax = std::max(yMax, window->m_Position.GetYMax());
    }
    return Rectf(xMin, yMin, xMax - xMin, yMax - yMin);
}

bool HasModalWindow(const GUIState& state)
{
    return state.m_Windows != nullptr && state.m_Windows->m_ModalWindow != nullptr;
}
