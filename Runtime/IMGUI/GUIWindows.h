#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/IDList.h"

class GUIState;
class GUIStyle;

// The managed objects a window declaration holds until its event ends: the
// window function, the skin and the style, as garbage-collector handles
// (0: none).
struct GUIWindowHandles
{
    uint32_t function = 0;
    uint32_t skin = 0;
    uint32_t style = 0;
    GUIStyle* styleRecord = nullptr; // the style's native record, alive while `style` holds it
};

// One window, kept between events by its ID while OnGUI code declares it.
class GUIWindow
{
public:
    explicit GUIWindow(int id) : m_ID(id) {}
    ~GUIWindow() { ReleaseHandles(); }
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Runs the window function inside the window's clip and control IDs.
    void OnGUI(GUIState& state);
    void ReleaseHandles();

    int m_ID;
    IDList m_IDList;
    Rectf m_Position;
    int m_Depth = -1; // lower is in front
    GUIContentRecord m_Title;
    bool m_Used = false;  // declared in the current layout pass
    bool m_Moved = false; // dragged or moved: the next declaration keeps the rect
    bool m_ForceRect = false;
    GUIWindowHandles m_Handles;
    // What was in force when it was declared; its function runs with it.
    ColorRGBAf m_Color;
    ColorRGBAf m_BackgroundColor;
    ColorRGBAf m_ContentColor;
    Matrix4x4f m_Matrix;
    bool m_Enabled = true;
};

// The windows of the GUI state; the modal window is not in the list.
class GUIWindowState
{
public:
    GUIWindowState() = default;
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    // In the list, or the modal window; null when neither has the ID.
    GUIWindow* FindWindowWithID(int id) const;
    // By depth, then the depths renumbered 0, 1, 2 ...
    void SortWindows();
    void ReleaseHandles();

    std::vector<GUIWindow*> m_Windows; // owned
    int m_FocusedWindow = -1;
    bool m_OrderChanged = false;
    GUIWindow* m_CurrentWindow = nullptr; // whose function runs
    GUIWindow* m_ModalWindow = nullptr;   // owned
};

// Set by the scripting bridge: runs a window's function (GUI.CallWindowDelegate)
// with the window's handles; its own exceptions it reports itself.
typedef void (*GUIWindowFunctionCaller)(GUIWindow& window);
EngineHookSlot<GUIWindowFunctionCaller>& GetGUIWindowFunctionCallerHook();

// A declaration for this event; the window takes the handles (also when the
// declaration is refused). Returns the window's rect.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, const GUIWindowHandles& handles,
               const GUIContentRecord& title, bool forceRect, bool isModal);
// Input reaches the window under the mouse (or with focus) through these;
// the GUI manager places them among the objects by depth.
void BeginWindows(GUIState& state, bool withClip, bool ignoreModal);
void EndWindows(GUIState& state, bool ignoreModal);
void RepaintModalWindow(GUIState& state);
void DragWindow(GUIState& state, const Rectf& dragRect);
void FocusWindow(GUIState& state, int id);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
Rectf GetWindowRect(GUIState& state, int id);
void MoveWindow(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowsBounds(GUIState& state);
bool HasModalWindow(const GUIState& state);
