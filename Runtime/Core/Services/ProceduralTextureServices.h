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
    // Loading thread, as a load starts: materials created from now on belong to a new batch.
    virtual void BeginLoadBatch() {}
    // Main thread: whether the materials of the latest batch are generated.
    virtual bool IsBatchComplete() { return true; }
    // Main thread, when every texture is reloaded: drops the generated
    // outputs from the device and generates them again.
    virtual void ReloadAll(bool /*unload*/, bool /*load*/) {}
};

EngineServiceSlot<ProceduralTextureServices>& GetProceduralTextureServicesSlot();
