#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class GameManager;
class Object;

// What the engine asks of shaders and materials. Until the shader subsystem
// installs its implementation there are no shaders: every step does nothing.
class ShaderServices
{
public:
    virtual ~ShaderServices() {}

    virtual void SetupDefaultRenderStates() {}
    // Loads "Internal-ErrorShader.shader" and keeps it as the error shader.
    virtual void LoadErrorShader() {}
    virtual void WarmupAlwaysIncludedShaders(GameManager& /*graphicsSettings*/) {}
    // Negative time: the time since level load.
    virtual void SetShaderTimeValues(double /*time*/) {}
    // Shaders and materials marked for deferred rebuild or release (end of frame).
    virtual void ProcessDeferredShaderChanges() {}
    virtual void ForgetTempTextures() {}
    virtual void ReleaseMaterialPropertyData(Object& /*material*/) {}
    virtual void TeardownShaderState() {}
};

EngineServiceSlot<ShaderServices>& GetShaderServicesSlot();
inline ShaderServices& GetShaderServices()
{
    return GetShaderServicesSlot().Get();
}
