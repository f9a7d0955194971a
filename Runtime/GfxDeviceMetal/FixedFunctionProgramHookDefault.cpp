// The default of GenerateFixedFunctionMetalProgram, weak so that the
// fixed-function generator's definition replaces it when it is linked.
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramHook.h"

__attribute__((weak)) std::string GenerateFixedFunctionMetalProgram(const FixedFunctionKey&, bool, std::string* error)
{
    if (error != nullptr)
        *error = "fixed-function programs are not supported";
    return std::string();
}
