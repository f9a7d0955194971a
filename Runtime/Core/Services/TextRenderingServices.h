#pragma once
#include "Runtime/Core/Startup/EngineService.h"

// What the engine asks of text rendering. Until it exists there is no font data.
class TextRenderingServices
{
public:
    virtual ~TextRenderingServices() {}

    // Shutdown: cached font data goes.
    virtual void ReleaseTextRenderingData() {}
};

EngineServiceSlot<TextRenderingServices>& GetTextRenderingServicesSlot();
inline TextRenderingServices& GetTextRenderingServices()
{
    return GetTextRenderingServicesSlot().Get();
}
