#pragma once
#include "Runtime/Core/Services/RenderSettingsServices.h"

// The scene rendering area's answers to RenderSettingsServices, which its
// module installs.
RenderSettingsServices& GetSceneRenderingServices();
