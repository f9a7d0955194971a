#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

#include <cstring>
#include <sstream>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

GpuProgramMetal::GpuProgramMetal(MTLFunctionRef function, ShaderType stage) : m_Function(std::move(function)), m_Stage(stage)
{
    m_NotSupported = !m_Function;
}

GpuProgramMetal* GpuProgramMetal::CreateFromText(const MTLDeviceRef& device, const char* text, const char* shaderName)
{
    const ShaderType stage = std::strncmp(text, "metal_vs", 8) == 0 ? kShaderVertex : kShaderFragment;
    const char* body = std::strchr(text, '\n');
    const std::string source = body != nullptr ? std::string(body + 1) : std::string();
    MTLFunctionRef function;
    if (source.find("xlatMtlMain") == std::string::npos)
        ErrorString(Format("Metal: program of shader '%s' has no xlatMtlMain function", shaderName).c_str());
    else if (!device)
        ErrorString("Metal: no Metal device to compile programs with");
    else
    {
        MTLError error;
        MTLLibraryRef library = device->newLibraryWithSource(source, &error);
        if (!library)
        {
            std::string message = Format("Metal: Error compiling shader '%s': %s\n", shaderName, error.localizedDescription.c_str()).c_str();
            std::istringstream lines(source);
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number)
                message += Format("%4d: %s\n", number, line.c_str()).c_str();
            ErrorString(message.c_str());
        }
        else if (!(function = library->newFunctionWithName("xlatMtlMain")))
            ErrorString(Format("Metal: shader '%s' declares no vertex or fragment function xlatMtlMain", shaderName).c_str());
    }
    return new GpuProgramMetal(function, stage);
}

// Values reach the constant block through the device's per-draw path; the
// program binds nothing of its own here.
void GpuProgramMetal::ApplyGpuProgram(const GpuParameterSet&, const uint8_t*) {}

GpuProgram* CreateGpuProgramMetal(const char* text, CreateGpuProgramOutput& output)
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    return GpuProgramMetal::CreateFromText(device != nullptr ? device->GetMetalDevice() : nullptr, text,
                                           output.GetShaderName());
}
