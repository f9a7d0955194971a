#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// What the texture services ask of the procedural-texture system. Until the
// procedural materials install theirs, there is no system.
class ProceduralTextureServices
{
public:
    virtual ~ProceduralTextureServices() {}
    // Main thread: hands finished outputs to their textures; stopping also
    // drops the computations not yet started.
    virtual void Integrate(bool /*stopping*/) {}
};

EngineServiceSlot<ProceduralTextureServices>& GetProceduralTextureServicesSlot();
