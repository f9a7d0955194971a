#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Scene/Behaviour/Behaviour.h"

class Light;

// The lights that are enabled on active game objects, in the order they were
// added; the list runs through nodes inside the lights.
class LightManager
{
public:
    LightManager();

    // Unlinks the light if it is linked, then appends it.
    void AddLight(Light& light);
    void RemoveLight(Light& light);

    // The lights of that type whose culling mask has the layer's bit (a
    // layer of 32 or more matches nothing), in list order.
    std::vector<Light*> GetLights(int type, int layer) const;
    // Every light in list order.
    std::vector<Light*> GetAllLights() const;
    // The same into `lights` (emptied first), whose room a per-frame caller keeps.
    void GetAllLights(std::vector<Light*>& lights) const;

private:
    BehaviourListNode m_Head;
};

// Whether a camera with that culling mask can use the light at all: never an
// area light, a light baked without realtime lighting, a light whose culling
// mask misses the camera's, a light below intensity 0.001 or one that cannot render.
bool IsLightUsableForCamera(const Light& light, uint32_t cameraCullingMask);
// The ranking of directional lights: luminance, times 16 with shadows.
float ComputeMainLightScore(const Light& light);
// Index of the main directional light: the strictly best score among lights
// whose render mode is not 2 (not important); ties keep the earlier. -1 for none.
int FindMainDirectionalLight(const Light* const* lights, int count);
// The main light among the manager's directional lights (only those usable
// for any camera when onlyUsable is set); null for none.
Light* FindBrightestDirectionalLight(bool onlyUsable);

// Null before CreateLightManager and after DestroyLightManager.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
void CreateLightManager();
void DestroyLightManager();
