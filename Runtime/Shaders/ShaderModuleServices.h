#pragma once
#include "Runtime/Core/Services/ShaderServices.h"

// The shader side of ShaderServices: the error shader, time values, the
// global properties, the pending shaders and reloads. The material-pass
// calls keep the base's answers until materials draw.
class ShaderModuleServices : public ShaderServices
{
public:
    void LoadErrorShader() override;
    void SetShaderTimeValues(double time) override;
    void ProcessDeferredShaderChanges() override;
    void TeardownShaderState() override;
    void ReloadAllShaders() override;

    int ResolveFloatParam(const Glintor::PropertySheet* sheet, const void* context, int name, float& out) override;
    int ResolveVectorParam(const Glintor::PropertySheet* sheet, const void* context, int name, float out[4]) override;
    int ResolveMatrixParam(const Glintor::PropertySheet* sheet, const void* context, int name, float out[16]) override;
    int ResolveBufferParam(const Glintor::PropertySheet* sheet, const void* context, int name, int& out) override;
    Glintor::PropertySheet* GetGlobalProperties() override;
    void SetPropertyFloat(Glintor::PropertySheet* sheet, int name, float value) override;
    void SetPropertyVector(Glintor::PropertySheet* sheet, int name, const float* value4) override;
    void SetPropertyMatrix(Glintor::PropertySheet* sheet, int name, const float* value16) override;
};

// The one instance, installed at registration: the player tears the shader
// state down after the modules' cleanup, so the services stay installed.
ShaderModuleServices& GetShaderModuleServices();
