#pragma once
#include <string>

#include "Platform/Metal/MTLResources.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"

// One compiled Metal function, vertex or fragment. Program texts name their
// stage on the first line: "metal_vs..." is a vertex program, anything else a
// fragment program; the function is "xlatMtlMain".
class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal(MTLFunctionRef function, ShaderType stage);
    ~GpuProgramMetal() override;
    // Null function: the program is not supported (already reported).
    static GpuProgramMetal* CreateFromText(const MTLDeviceRef& device, const char* text, const char* shaderName);
    void ApplyGpuProgram(const GpuParameterSet& params, const uint8_t* values) override;

    const MTLFunctionRef& GetFunction() const { return m_Function; }
    ShaderType GetStage() const { return m_Stage; }
    std::string label;

private:
    MTLFunctionRef m_Function;
    ShaderType m_Stage;
};

// Base types of Metal parameter values (the shader data gives them in the
// parameter's element count).
enum MetalParamBaseType
{
    kMetalBaseFloat = 0,
    kMetalBaseInt = 1,
    kMetalBaseBool = 2,
    kMetalBaseHalf = 3,
    kMetalBaseShort = 4
};
// Bytes one component of the base type takes in a constant block (bools one).
size_t MetalComponentBytes(int baseType);
// Writes `count` components converted to the base type; answers the bytes written.
size_t WriteMetalValue(uint8_t* destination, int baseType, const float* source, int count);

// The factory the module installs for "metal_vs"/"metal_fs" texts.
GpuProgram* CreateGpuProgramMetal(const char* text, CreateGpuProgramOutput& output);
