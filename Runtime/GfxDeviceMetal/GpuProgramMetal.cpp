/*
 * Compiles Metal source text into programs and copies their parameter values into the constant
 * ring. CreateGpuProgramMetal hands the text to CreateFromText, which returns a program object
 * even when compiling fails, with a null function that marks it unsupported. ApplyGpuProgram later
 * walks the prepared value bytes in their packing order, writes constants through WriteMetalValue
 * and passes textures to the device. The device must have laid out its constant ring before that,
 * since the stage's block comes from there.
 */
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

GpuProgramMetal::GpuProgramMetal(MTLFunctionRef function, ShaderType stage) : m_Function(std::move(function)), m_Stage(stage)
{
    // The member is tested because the parameter has already been moved from.
    m_NotSupported = !m_Function;
    m_ProgramType = stage;
    m_Reserved = 2;
}

// The device keeps plain program pointers in its bound programs and pipeline keys, so it is told
// before this address can be reused.
GpuProgramMetal::~GpuProgramMetal()
{
    if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
        device->ForgetGpuProgram(this);
}

GpuProgramMetal* GpuProgramMetal::CreateFromText(const MTLDeviceRef& device, const char* text, const char* shaderName)
{
    const ShaderType stage = std::strncmp(text, "metal_vs", 8) == 0 ? kShaderVertex : kShaderFragment;
    // The source starts after the first newline. Text without a newline gives an empty source,
    // which ends in the missing xlatMtlMain message.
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
        // Success is judged by the library and not by the error object, since Metal can also fill
        // in an error for mere warnings.
        if (!library)
        {
            std::string message = Format("%s\n%s\n\n", error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                                         error.localizedFailureReason.c_str()).c_str();
            std::istringstream lines(source);
            std::string line;
            while (std::getline(lines, line))
                if (!line.empty())
                    message += line + "\n";
            ErrorString(message.c_str());
        }
        else if (!(function = library->newFunctionWithName("xlatMtlMain")))
            ErrorString("Metal: Failed to get shader entry point 'xlatMtlMain'\n");
    }
    return new GpuProgramMetal(function, stage);
}

// The default covers float and int, and unknown values too. WriteMetalValue copies unknown types
// as 4-byte floats, so the two switches must agree.
size_t MetalComponentBytes(int baseType)
{
    switch (baseType)
    {
        case kMetalBaseBool: return 1;
        case kMetalBaseHalf:
        case kMetalBaseShort: return 2;
        default: return 4;
    }
}

// Components are packed without gaps, so three halves take 6 bytes. The multi-byte types go
// through memcpy, which works at any byte offset.
size_t WriteMetalValue(uint8_t* destination, int baseType, const float* source, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint8_t* out = destination + size_t(i) * MetalComponentBytes(baseType);
        switch (baseType)
        {
            case kMetalBaseInt:
            {
                // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
                const int32_t value = int32_t(source[i]);
                std::memcpy(out, &value, 4);
                break;
            }
            // One width for bools, the one the shader declares: a byte.
            case kMetalBaseBool: *out = source[i] != 0.0f ? 1 : 0; break;
            case kMetalBaseHalf:
            {
                const uint16_t value = Orvix::FloatToHalf(source[i]);
                std::memcpy(out, &value, 2);
                break;
            }
            case kMetalBaseShort:
            {
                const int16_t value = int16_t(source[i]);
                std::memcpy(out, &value, 2);
                break;
            }
            default: std::memcpy(out, &source[i], 4); break;
        }
    }
    return size_t(count) * MetalComponentBytes(baseType);
}

void GpuProgramMetal::ApplyGpuProgram(const GpuParameterSet& params, const uint8_t* values)
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    if (device == nullptr || values == nullptr)
        return;
    // The prepared values: the global list, each constant buffer's list, then the textures.
    const uint8_t* cursor = values;
    // Moves past a list whose values are not written here. The step must match the packing: 16
    // bytes for a vector, 4 + 64 for a matrix or array, so one of each takes 84 bytes.
    auto skipList = [&cursor](const dynamic_array<GpuParameterSet::ValueParameter>& list) {
        for (const GpuParameterSet::ValueParameter& param : list)
            cursor += (param.isMatrix || param.arraySize > 1) ? 4 + 64 : 16;
    };
    skipList(params.GetValueParams());
    for (int buffer = 0; buffer < params.GetConstantBufferCount(); ++buffer)
    {
        const GpuParameterSet::ConstantBuffer& constants = params.GetConstantBuffer(buffer);
        if (buffer != 0)
        {
            skipList(constants.values);
            continue;
        }
        uint8_t* block = device->GetConstantRing().StageData(m_Stage);
        for (const GpuParameterSet::ValueParameter& param : constants.values)
        {
            const bool matrix = param.isMatrix || param.arraySize > 1;
            const float* source = reinterpret_cast<const float*>(cursor + (matrix ? 4 : 0));
            const int count = matrix ? 16 : std::max<int>(param.columns, 1);
            const size_t bytes = size_t(count) * MetalComponentBytes(param.elementCount);
            // A value that would run past the block is left out, yet the cursor still moves below,
            // or later values would be read from the wrong place. Three halves at index 60 end at
            // 66 and miss a block of 64.
            if (block != nullptr && param.index >= 0 && size_t(param.index) + bytes <= size_t(constants.size))
                WriteMetalValue(block + param.index, param.elementCount, source, count);
            cursor += matrix ? 4 + 64 : 16;
        }
    }
    for (const GpuParameterSet::TextureParameter& texture : params.GetTextureParams())
    {
        GpuTextureBinding binding;
        std::memcpy(&binding, cursor, sizeof(binding));
        cursor += sizeof(binding);
        // Vertex programs sample without bias.
        device->SetTexture(m_Stage, texture.index, texture.samplerUnit, TextureID(binding.textureID),
                           TextureDimension(binding.dimension & 0xF), m_Stage == kShaderFragment ? binding.mipBias : 0.0f);
    }
}

// The program keeps its name; pipelines made with it as fragment program take it as their label.
void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (GpuProgramMetal* metal = dynamic_cast<GpuProgramMetal*>(program))
        metal->label = name != nullptr ? name : "";
}

GpuProgram* CreateGpuProgramMetal(const char* text, CreateGpuProgramOutput& output)
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    // Without a device a null is passed on; CreateFromText then reports an error and still returns
    // an unsupported program.
    return GpuProgramMetal::CreateFromText(device != nullptr ? device->GetMetalDevice() : nullptr, text,
                                           output.GetShaderName());
}
