#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Lighting/Light.h"

namespace
{
LightManager* s_LightManager = nullptr;
}

LightManager::LightManager()
{
    m_Head.MakeEmptyList();
}

void LightManager::AddLight(Light& light)
{
    BehaviourListNode& node = light.GetManagerNode();
    node.Unlink();
    node.InsertBefore(m_Head);
}

void LightManager::RemoveLight(Light& light)
{
    light.GetManagerNode().Unlink();
}

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> lights;
    if (layer < 0 || layer >= 32)
        return lights;
    const uint32_t bit = 1u << layer;
    for (const BehaviourListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        Light* light = static_cast<Light*>(node->owner);
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            lights.push_back(light);
    }
    return lights;
}

std::vector<Light*> LightManager::GetAllLights() const
{
    std::vector<Light*> lights;
    for (const BehaviourListNode* node = m_Head.next; node != &m_Head; node = node->next)
        lights.push_back(static_cast<Light*>(node->owner));
    return lights;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

LightManager& GetLightManager()
{
    return *s_LightManager;
}

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
}

void DestroyLightManager()
{
    delete s_LightManager;
    s_LightManager = nullptr;
}
