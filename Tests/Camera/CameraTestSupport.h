#pragma once
// Shared by the camera suites: classes and messages started once, cameras on
// game objects, and the headless OpenGL ES device with a 64 x 64 back buffer.
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace CameraTest
{
inline void EnsureClassesReady()
{
    EnsureClassesAndMessagesReady();
}

// Game objects with a camera each, destroyed with the fixture.
class CameraObjects
{
public:
    ~CameraObjects() { DestroyAll(); }

    Camera& Make(const char* name, bool active = true)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, active, 0, "Transform", "Camera", nullptr);
        m_Objects.push_back(go);
        return *static_cast<Camera*>(go->QueryComponentExactClassID(ClassID_Camera));
    }

    void DestroyAll()
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
    }

private:
    std::vector<Orvix::GameObject*> m_Objects;
};

// A camera at the origin looking down +z (its transform's forward).
inline void PlaceAtOrigin(Camera& camera)
{
    Transform& t = camera.GetGameObject().GetTransform();
    t.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    t.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}

// The device with the classes ready; cameras made after SetUp draw to its
// back buffer.
class CameraDeviceTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesReady();
        GLESDeviceTest::SetUp();
        GetCameraManager().SetWindowRect(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize));
    }
    void TearDown() override
    {
        cameras.DestroyAll();
        ClearCameraEventCallbacks();
        GLESDeviceTest::TearDown();
    }

    CameraObjects cameras;
};
}
