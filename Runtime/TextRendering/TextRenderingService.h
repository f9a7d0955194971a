#pragma once

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"

namespace TextRenderingPrivate
{
// Text measuring for the subsystems that reach text rendering only through
// its service slot (the immediate-mode GUI); the module's start installs it.
TextRendering::ITextRendering& GetTextRenderingService();
}
