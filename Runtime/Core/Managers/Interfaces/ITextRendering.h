#pragma once
#include "Runtime/Core/Startup/EngineService.h"

namespace TextRendering
{
// Interface of text rendering. The module that implements it declares the operations core code
// calls; core code reaches it through GetTextRenderingModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class ITextRendering
{
public:
    virtual ~ITextRendering() {}
};
}

EngineServiceSlot<TextRendering::ITextRendering>& GetTextRenderingModuleSlot();
