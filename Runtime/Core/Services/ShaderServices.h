#pragma once
#include <cstring>
#include "Runtime/Core/Startup/EngineService.h"

class GameManager;
class Object;
struct ColorRGBAf;
struct Vector2f;
struct GpuTextureBinding;
struct VertexInputBindings;
namespace Glintor { class PropertySheet; }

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
    // Grab textures go back to the pool at the end of each camera's rendering.
    virtual void ReleaseGrabTextures() {}
    // Forgets the grab textures after every temporary texture was freed at once.
    virtual void ForgetTempTextures() {}
    virtual void ReleaseMaterialPropertyData(Object& /*material*/) {}
    virtual void TeardownShaderState() {}
    // Every loaded shader is parsed and set up again (after a lost graphics context).
    virtual void ReloadAllShaders() {}

    // --- Property values for the graphics device -------------------------------------------
    // A property of a sheet (material properties, else the global ones) by
    // name index; without shaders nothing is found and the value is the
    // default (zero). Each answers the property's kind: 0 not found or
    // constant, 1, 2 and 4 values that may change after they were read.
    virtual int ResolveFloatParam(const Glintor::PropertySheet* /*sheet*/, const void* /*context*/, int /*name*/, float& out)
    {
        out = 0.0f;
        return 0;
    }
    virtual int ResolveVectorParam(const Glintor::PropertySheet* /*sheet*/, const void* /*context*/, int /*name*/, float out[4])
    {
        memset(out, 0, 4 * sizeof(float));
        return 0;
    }
    virtual int ResolveMatrixParam(const Glintor::PropertySheet* /*sheet*/, const void* /*context*/, int /*name*/, float out[16])
    {
        memset(out, 0, 16 * sizeof(float));
        return 0;
    }
    // The caller zero-fills the binding; without shaders it stays so (no texture).
    virtual int ResolveTextureParam(const Glintor::PropertySheet* /*sheet*/, const void* /*context*/, int /*name*/,
                                    GpuTextureBinding& /*out*/)
    {
        return 0;
    }
    // A texture stage's property: its binding as ResolveTextureParam gives it,
    // and its tiling and offset (x and y tiling times the texture's UV scale,
    // then the offset); (1, 1, 0, 0) when no sheet has the property.
    virtual int LookupTextureProperty(const Glintor::PropertySheet* /*sheet*/, const void* /*context*/, int /*name*/,
                                      GpuTextureBinding& /*out*/, float scaleOffset[4])
    {
        scaleOffset[0] = scaleOffset[1] = 1.0f;
        scaleOffset[2] = scaleOffset[3] = 0.0f;
        return 0;
    }
    virtual int ResolveBufferParam(const Glintor::PropertySheet* /*sheet*/, const void* /*context*/, int /*name*/, int& out)
    {
        out = 0;
        return 0;
    }
    // The global shader properties; null without shaders.
    virtual Glintor::PropertySheet* GetGlobalProperties() { return nullptr; }
    virtual void SetPropertyFloat(Glintor::PropertySheet* /*sheet*/, int /*name*/, float /*value*/) {}
    virtual void SetPropertyVector(Glintor::PropertySheet* /*sheet*/, int /*name*/, const float* /*value4*/) {}
    virtual void SetPropertyMatrix(Glintor::PropertySheet* /*sheet*/, int /*name*/, const float* /*value16*/) {}
    // Null clears the texture property.
    virtual void SetPropertyTexture(Glintor::PropertySheet* /*sheet*/, int /*name*/, Object* /*texture*/) {}
    // The texture with its tiling and offset replaced.
    virtual void SetPropertyTextureScaleOffset(Glintor::PropertySheet* /*sheet*/, int /*name*/, Object* /*texture*/,
                                               const Vector2f& /*scale*/, const Vector2f& /*offset*/)
    {
    }

    // --- Materials and passes ----------------------------------------------------------------
    // Passes of the material's active subshader.
    virtual int GetMaterialPassCount(Object& /*material*/) { return 0; }
    // Prepares one pass for drawing; its channel assignment, or null when the
    // pass cannot be used.
    virtual const VertexInputBindings* SetMaterialPass(Object& /*material*/, int /*pass*/, Glintor::PropertySheet* /*properties*/)
    {
        return nullptr;
    }
    // The channel assignment of the pass last set; null before any.
    virtual const VertexInputBindings* GetCurrentPassBindings() { return nullptr; }

    // --- The built-in clear shader ("Internal-Clear.shader") --------------------------------
    // Passes of its active subshader; 0 when it is missing.
    virtual int GetClearShaderPassCount() { return 0; }
    // Prepares one of its passes for drawing; null when it cannot be used.
    virtual const VertexInputBindings* ApplyClearShaderPass(int /*pass*/) { return nullptr; }

    // --- Blits -------------------------------------------------------------------------------
    // The material of the built-in copy shader ("Internal-BlitCopy.shader"),
    // made on first use; null when the shader is missing.
    virtual Object* GetBlitCopyMaterial() { return nullptr; }
    // Sets a texture property of the material (null clears it).
    virtual void SetMaterialTexture(Object& /*material*/, int /*name*/, Object* /*texture*/) {}
    // Sets a colour property of the material.
    virtual void SetMaterialColor(Object& /*material*/, int /*name*/, const ColorRGBAf& /*color*/) {}
};

EngineServiceSlot<ShaderServices>& GetShaderServicesSlot();
inline ShaderServices& GetShaderServices()
{
    return GetShaderServicesSlot().Get();
}
