#pragma once

#include "Runtime/Core/Startup/EngineService.h"

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// -1 before the player settings exist; gamma while no graphics device reports
// linear rendering support; otherwise the player settings' colour space.
int GetActiveColorSpace();

// The player settings answer the colour space they ask for; the settings'
// module installs the query at its start and takes it out at its stop.
typedef int (*DesiredColorSpaceQuery)();
EngineHookSlot<DesiredColorSpaceQuery>& GetDesiredColorSpaceQueryHook();
// Whether the graphics device supports linear rendering; false without one.
bool IsLinearRenderingSupported();
