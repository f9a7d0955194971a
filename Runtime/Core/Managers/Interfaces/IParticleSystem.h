#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class Object;

// Interface of the particle system. The module that implements it declares the operations core code
// calls; core code reaches it through GetParticleSystemModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
    // Waits for the frame's particle update jobs and finishes them (before
    // anything reads the particles, such as the renderers).
    virtual void SyncJobs() {}
    // The mesh a legacy mesh particle emitter starts particles on (the mesh
    // filter beside it hands it its own); false for any other object.
    [[nodiscard]] virtual bool GetEmitterMesh(Object& /*emitter*/, int& /*meshInstanceID*/) { return false; }
    virtual void SetEmitterMesh(Object& /*emitter*/, int /*meshInstanceID*/) {}
};

EngineServiceSlot<IParticleSystem>& GetParticleSystemModuleSlot();
