#pragma once
#include <vector>
#include "Runtime/Scene/Behaviour.h"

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

private:
    BehaviourListNode m_Head;
};

// Null before CreateLightManager and after DestroyLightManager.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
void CreateLightManager();
void DestroyLightManager();
