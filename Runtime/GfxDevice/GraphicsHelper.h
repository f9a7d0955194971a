#pragma once
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GpuParameterSet;
class GpuProgram;
namespace Glintor
{
class PropertySheet;
}

namespace GraphicsHelper
{
// Binds the programs of a pass with the values they read. A threadable
// device takes them prepared here, from the sheet, the keyword state
// (`context`) and the device's built-ins; any other device resolves them
// itself. A stage without a program or parameters binds nothing.
void SetShaders(GfxDevice& device, GpuProgram* const programs[kShaderTypeCount],
                GpuParameterSet* const params[kShaderTypeCount], const Glintor::PropertySheet* sheet,
                const void* context);
}
