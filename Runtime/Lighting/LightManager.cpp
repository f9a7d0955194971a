/*
 * Keeps the registered lights in a circular list whose nodes live inside the lights, and picks the
 * main directional light from them. A walk starts after the head and ends on reaching it again.
 * The main light is found by copying the directional lights out of the list, leaving out unusable
 * ones on request, and ranking the rest by score. The free functions share one global manager,
 * which CreateLightManager must have built before GetLightManager is called.
 */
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
    // In a circular list the place before the head is the tail, so the newest light comes last.
    node.InsertBefore(m_Head);
}

void LightManager::RemoveLight(Light& light)
{
    light.GetManagerNode().Unlink();
}

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> lights;
    // Shifting a 32-bit value by a negative count, or by 32 or more, is undefined, so such layers
    // return before the shift.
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
    GetAllLights(lights);
    return lights;
}

void LightManager::GetAllLights(std::vector<Light*>& lights) const
{
    lights.clear();
    for (const BehaviourListNode* node = m_Head.next; node != &m_Head; node = node->next)
        lights.push_back(static_cast<Light*>(node->owner));
}

bool IsLightUsableForCamera(const Light& light, uint32_t cameraCullingMask)
{
    if (light.GetType() == kLightTypeArea)
        return false;
    if (light.GetActuallyLightmapped() && light.GetLightmapping() != 1)
        return false;
    if ((light.GetCullingMask() & cameraCullingMask) == 0)
        return false;
    if (light.GetIntensity() < 0.001f)
        return false;
    return light.IsValidToRender();
}

float ComputeMainLightScore(const Light& light)
{
    // A white light of intensity 1 scores 1, or 16 with shadows, so an unshadowed white light must
    // exceed intensity 16 to outrank the shadowed one.
    const ColorRGBAf& c = light.GetColor();
    const float score = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    return light.GetShadows() != 0 ? score * 16.0f : score;
}

int FindMainDirectionalLight(const Light* const* lights, int count)
{
    // Render mode 2 marks a light as not important: it never leads.
    const int kRenderModeNotImportant = 2;
    int best = -1;
    // Starts below zero so that a light scoring 0 can still be chosen.
    float bestScore = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const float score = ComputeMainLightScore(*lights[i]);
        if (score > bestScore && lights[i]->GetRenderMode() != kRenderModeNotImportant)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

Light* FindBrightestDirectionalLight(bool onlyUsable)
{
    if (s_LightManager == nullptr)
        return nullptr;
    std::vector<Light*> directional;
    // With all bits set, the mask test drops only lights whose own culling mask is empty.
    for (Light* light : s_LightManager->GetAllLights())
        if (light->GetType() == kLightTypeDirectional && (!onlyUsable || IsLightUsableForCamera(*light, 0xFFFFFFFFu)))
            directional.push_back(light);
    const int index = FindMainDirectionalLight(directional.data(), static_cast<int>(directional.size()));
    return index >= 0 ? directional[index] : nullptr;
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
    // Cleared so that a later CreateLightManager builds a new manager.
    s_LightManager = nullptr;
}
