#pragma once
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// The shader side of ShaderServices: the error shader, time values, the
// global properties, the pending shaders and reloads, and the materials'
// passes.
class ShaderModuleServices : public ShaderServices
{
public:
    void LoadErrorShader() override;
    void WarmupAlwaysIncludedShaders(GameManager& graphicsSettings) override;
    void SetShaderTimeValues(double time) override;
    void ProcessDeferredShaderChanges() override;
    void TeardownShaderState() override;
    void ReleaseGrabTextures() override;
    void ForgetTempTextures() override;
    void ReloadAllShaders() override;

    int ResolveFloatParam(const Glintor::PropertySheet* sheet, const void* context, int name, float& out) override;
    int ResolveVectorParam(const Glintor::PropertySheet* sheet, const void* context, int name, float out[4]) override;
    int ResolveMatrixParam(const Glintor::PropertySheet* sheet, const void* context, int name, float out[16]) override;
    int ResolveBufferParam(const Glintor::PropertySheet* sheet, const void* context, int name, int& out) override;
    int ResolveTextureParam(const Glintor::PropertySheet* sheet, const void* context, int name,
                            GpuTextureBinding& out) override;
    int LookupTextureProperty(const Glintor::PropertySheet* sheet, const void* context, int name, GpuTextureBinding& out,
                              float scaleOffset[4]) override;
    int GetMaterialPassCount(Object& material) override;
    const VertexInputBindings* SetMaterialPass(Object& material, int pass, Glintor::PropertySheet* properties) override;
    const VertexInputBindings* GetCurrentPassBindings() override;
    Glintor::PropertySheet* GetGlobalProperties() override;
    void SetPropertyFloat(Glintor::PropertySheet* sheet, int name, float value) override;
    void SetPropertyVector(Glintor::PropertySheet* sheet, int name, const float* value4) override;
    void SetPropertyTexture(Glintor::PropertySheet* sheet, int name, Object* texture) override;
    void SetPropertyTextureScaleOffset(Glintor::PropertySheet* sheet, int name, Object* texture, const Vector2f& scale,
                                       const Vector2f& offset) override;
    void SetPropertyMatrix(Glintor::PropertySheet* sheet, int name, const float* value16) override;
    int GetClearShaderPassCount() override;
    const VertexInputBindings* ApplyClearShaderPass(int pass) override;
    Object* GetBlitCopyMaterial() override;
    void SetMaterialTexture(Object& material, int name, Object* texture) override;
    void SetMaterialColor(Object& material, int name, const ColorRGBAf& color) override;

private:
    // A copy of the channel assignment of the pass last set: the pass itself
    // goes when its shader is destroyed or parsed again.
    VertexInputBindings m_CurrentPassBindings;
    bool m_HasCurrentPass = false;
    int m_BlitCopyMaterialID = 0;
};

// The one instance, installed at registration: the player tears the shader
// state down after the modules' cleanup, so the services stay installed.
ShaderModuleServices& GetShaderModuleServices();
