#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class Object;
namespace Orvix
{
class GameObject;
}

// Interface of terrain collision. The module that implements it declares the operations core code
// calls; core code reaches it through GetTerrainPhysicsModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() {}
    // Adds a terrain collider showing terrainData (may be null) to the game object.
    virtual void CreateTerrainCollider(Orvix::GameObject& /*gameObject*/, Object* /*terrainData*/) {}
};

EngineServiceSlot<ITerrainPhysics>& GetTerrainPhysicsModuleSlot();
