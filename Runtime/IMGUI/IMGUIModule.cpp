// The immediate-mode GUI's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scene/Input/InputEventQueue.h"

namespace
{
class IMGUIServices : public GUIServices
{
public:
    void CreateManagers() override { InitGUIManager(); }
    void DestroyManagers() override { CleanupGUIManager(); }
    void ProcessInput() override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->ProcessInputEvents();
    }
    bool GetMouseUsed() override
    {
        GUIManager* manager = GetGUIManagerPtr();
        return manager != nullptr && manager->GetMouseUsed();
    }
    void Repaint() override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->Repaint();
    }
    void InputEventQueueEndFrame() override { GetInputEventQueue().Clear(); }
    // Styles without a font of their own take the built-in one from start-up.
    void SetDefaultFont() override { GUIStyle::SetDefaultFont(0); }
    // Between events the windows live in the manager's keyboard state.
    bool HasModalWindow() override
    {
        GUIManager* manager = GetGUIManagerPtr();
        if (manager == nullptr)
            return false;
        const GUIWindowState* windows = manager->GetKeyboardState().m_Windows;
        GUIState* state = GetIMGUIStatePtr();
        return (windows != nullptr && windows->m_ModalWindow != nullptr) || (state != nullptr && ::HasModalWindow(*state));
    }
};

IMGUIServices s_IMGUIServices;
}

GUIServices& GetIMGUIServices()
{
    return s_IMGUIServices;
}

namespace
{
// Set by a stop that found the managers made (the engine made them through
// the service): the start after it makes them again.
bool s_RemakeManagers = false;

void StartIMGUI()
{
    GetGUIServicesSlot().Install(&s_IMGUIServices);
    if (s_RemakeManagers)
    {
        s_RemakeManagers = false;
        InitGUIManager();
    }
}

// The managers were made through the service, so the stop deletes them
// itself: nothing would ask for it once the service is out.
void StopIMGUI()
{
    s_RemakeManagers = GetGUIManagerPtr() != nullptr;
    if (s_RemakeManagers)
        CleanupGUIManager();
    GetGUIServicesSlot().Uninstall(&s_IMGUIServices);
}
}

void RegisterEngineModule_IMGUI()
{
    DeclareEngineModule({"IMGUI", &StartIMGUI, &StopIMGUI});
}
