#pragma once
// Makes the active colour space linear while alive: player settings that
// ask for linear and a device that renders it. Everything is put back after.
#include <gtest/gtest.h>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ServiceTestSupport.h"

class LinearColorSpace
{
public:
    LinearColorSpace()
        : m_Previous(GetManagerPtrFromContext(kPlayerSettingsIndex)), m_Settings(nullptr),
          m_Query(GetDesiredColorSpaceQueryHook(), &Linear)
    {
        if (m_Previous == nullptr)
        {
            m_Settings = Object::CreateByClassID(ClassID_PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault);
            SetManagerInContext(kPlayerSettingsIndex, static_cast<GameManager*>(m_Settings));
        }
        m_Installed = GetGfxDeviceServicesSlot().Install(&m_Device);
        EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
    }
    ~LinearColorSpace()
    {
        if (m_Installed)
            GetGfxDeviceServicesSlot().Uninstall(&m_Device);
        if (m_Settings != nullptr)
        {
            SetManagerInContext(kPlayerSettingsIndex, m_Previous);
            DestroyObjectWithChecks(m_Settings);
        }
    }

private:
    class Device : public GfxDeviceServices
    {
    public:
        bool SupportsLinearRendering() override { return true; }
    };
    static int Linear() { return kLinearColorSpace; }

    GameManager* m_Previous;
    Object* m_Settings;
    ScopedHookOverride<DesiredColorSpaceQuery> m_Query;
    Device m_Device;
    bool m_Installed;
};
