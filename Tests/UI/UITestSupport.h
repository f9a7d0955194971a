/*
 * Gives UI tests a fixture that readies classes and module managers, installs a fixed-size screen
 * and builds game objects by name. Parentless nodes and cameras are recorded as roots, and objects
 * passed to Keep go in a second list. TearDown destroys both lists before it uninstalls the screen
 * and tears down the base.
 */
#pragma once
// Canvases, renderers and groups on game objects, with a 1024 x 768 screen.
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UICanvasManager.h"
#include "Tests/Common/ClassesReady.h"

namespace UITest
{
class FixedScreen : public ScreenServices
{
public:
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int width = 1024;
    int height = 768;
};

// `Base` is the test class below it: the plain one, or one with a device.
template<class Base>
class UITestFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        EnsureClassesAndMessagesReady();
        EnsureModuleManagersStarted();
        // The result is kept so that TearDown uninstalls the screen only when this fixture
        // installed it.
        m_ScreenInstalled = GetScreenServicesSlot().Install(&m_Screen);
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(m_Screen.width), static_cast<float>(m_Screen.height)));
        ASSERT_NE(nullptr, UI::GetUICanvasManagerPtr());
    }
    void TearDown() override
    {
        // Roots go newest first and take their children with them, which is why Node records no
        // child. A test must not destroy a recorded root itself, since the pointer stays in the
        // list until here.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            DestroyGameObjectHierarchy(**it);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectWithChecks(*it);
        m_Roots.clear();
        m_Objects.clear();
        if (m_ScreenInstalled)
            GetScreenServicesSlot().Uninstall(&m_Screen);
        Base::TearDown();
    }

    // A game object with a RectTransform under `parent` (none: a root of its own).
    Orvix::GameObject& Node(const char* name, Orvix::GameObject* parent)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "RectTransform", nullptr);
        if (parent != nullptr)
            go->GetTransform().SetParent(&parent->GetTransform(), 0);
        else
            m_Roots.push_back(go);
        return *go;
    }
    // Adds the component by its registered class name, then looks it up by exact class ID. The
    // result is dereferenced at once, so T must be a component that `go` can take.
    template<class T>
    T& Add(Orvix::GameObject& go)
    {
        AddComponentsByName(go, Object::GetClassNameByID(T::kClassID), nullptr);
        return *ObjectCast<T>(go.QueryComponentExactClassID(T::kClassID));
    }
    UI::Canvas& CanvasOn(Orvix::GameObject& go, int mode)
    {
        UI::Canvas& canvas = Add<UI::Canvas>(go);
        canvas.SetRenderMode(mode);
        return canvas;
    }
    UI::CanvasRenderer& Renderer(const char* name, Orvix::GameObject* parent)
    {
        return Add<UI::CanvasRenderer>(Node(name, parent));
    }
    Camera& MakeCamera()
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("cam", true, 0, "Transform", "Camera", nullptr);
        m_Roots.push_back(go);
        return *ObjectCast<Camera>(go->QueryComponentExactClassID(ClassID_Camera));
    }
    // For objects outside the recorded hierarchies; one that also hangs under a root would be
    // destroyed twice.
    void Keep(Object* object) { m_Objects.push_back(object); }

    FixedScreen m_Screen;

private:
    bool m_ScreenInstalled = false;
    std::vector<Orvix::GameObject*> m_Roots;
    std::vector<Object*> m_Objects;
};

typedef UITestFixture<::testing::Test> UITestBase;
}
