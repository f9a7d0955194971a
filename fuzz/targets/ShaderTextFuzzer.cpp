// Fuzz target "shadertext": shader text through the Glintor scanner and
// grammar, and what they return turned into a runtime shader (sub-shaders,
// passes, variants and device states) as a shader asset's text is.
//
// Input: a mode byte, then the text. Mode bit 0: built for the OpenGL ES 3
// renderer instead of the null one; bit 1: the scanner's token dump only.
//
// Checked: a text that builds no shader says why (an error or warning),
// unless its shader asked for no fallback.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderConstruction.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kShaderTextFuzzMaxBytes = 1 << 18;
}

void InitializeShaderTextFuzzTarget()
{
    SilenceFuzzConsole();
}

void RunShaderTextFuzzTarget(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    if (input.RestSize() > kShaderTextFuzzMaxBytes)
        return;
    const char* text = reinterpret_cast<const char*>(input.Rest());
    Glintor::ShaderErrors errors;
    if ((mode & 2) != 0)
    {
        static_cast<void>(Glintor::DumpShaderTokens(text, input.RestSize(), errors));
        return;
    }
    const int renderer = (mode & 1) != 0 ? kGfxRendererOpenGLES30 : kGfxRendererNull;
    Glintor::ParserShader* parsed = nullptr;
    Glintor::RuntimeShader* shader =
        Glintor::BuildShaderFromText(text, input.RestSize(), renderer, nullptr, parsed, errors);
    // A parsed shader that asked for no fallback may build nothing silently.
    if (shader == nullptr && errors.entries.empty() && (parsed == nullptr || !parsed->m_FallbackOff))
        abort();
    delete shader;
    delete parsed;
}
