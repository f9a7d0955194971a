#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class PreloadManagerOperation;

// What the engine asks of textures, render textures and procedural textures. Until the texture subsystem installs its implementation there are
// none: steps do nothing and queries answer "none".
class TextureServices
{
public:
    virtual ~TextureServices() {}

    // --- Temporary render textures -------------------------------------------------
    virtual void CreateTempRenderTextureManager() {}
    virtual void DestroyTempRenderTextureManager() {}
    // Releases temporary render textures unused for more than maxAge frames.
    virtual void CollectTemporaryRenderTextures(int /*maxAge*/) {}
    virtual void ReleaseAllTempRenderTextures() {}

    // --- Loading -----------------------------------------------------------------------
    // Main thread, every integration step: textures whose data the loading
    // thread prepared.
    virtual void UploadPendingTextures() {}
    // Whether the procedural-texture system exists; the calls below about it
    // are made only when it does.
    virtual bool HasProceduralTextureSystem() { return false; }
    // Main thread: pending procedural-texture outputs (each frame without
    // waiting; at the end of a load, stopping finishes them).
    virtual void IntegrateProceduralTextures(bool /*stopping*/) {}
    // Loading thread, when a load operation starts: the started-loads counter.
    virtual void NotifyProceduralTextureLoadStarted() {}
    // Main thread: outputs the system still has to produce for that load.
    virtual bool HasPendingProceduralTextureOutputs(const PreloadManagerOperation& /*operation*/) { return false; }

};

EngineServiceSlot<TextureServices>& GetTextureServicesSlot();
inline TextureServices& GetTextureServices()
{
    return GetTextureServicesSlot().Get();
}
