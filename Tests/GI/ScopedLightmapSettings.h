/*
 * Swaps the manager pointer held in the context, so code that looks the manager up meanwhile gets
 * the fresh object. Nested scopes must end in reverse order, since each puts back the pointer it
 * found.
 */
#pragma once
// A fresh LightmapSettings installed as the scene's (manager 21) for the
// scope; the previous one comes back afterwards.
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"

class ScopedLightmapSettings
{
public:
    ScopedLightmapSettings() : m_Previous(GetManagerPtrFromContext(kLightmapSettingsIndex))
    {
        m_Settings = static_cast<LightmapSettings*>(
            Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Settings != nullptr)
            SetManagerInContext(kLightmapSettingsIndex, m_Settings);
    }
    ~ScopedLightmapSettings()
    {
        // The old pointer returns first, so the context is not left pointing at a destroyed
        // object.
        SetManagerInContext(kLightmapSettingsIndex, m_Previous);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
    }
    ScopedLightmapSettings(const ScopedLightmapSettings&) = delete;
    ScopedLightmapSettings& operator=(const ScopedLightmapSettings&) = delete;

    LightmapSettings* Get() const { return m_Settings; }

private:
    GameManager* m_Previous;
    LightmapSettings* m_Settings;
};
