#pragma once

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// -1 before the player settings exist; gamma while no graphics device reports
// linear rendering support; otherwise the player settings' colour space.
int GetActiveColorSpace();

// The player settings answer the colour space they ask for; they install
// their query when their class is initialised (null removes it).
typedef int (*DesiredColorSpaceQuery)();
void SetDesiredColorSpaceQuery(DesiredColorSpaceQuery query);
DesiredColorSpaceQuery GetDesiredColorSpaceQuery();
// Whether the graphics device supports linear rendering; false without one.
bool IsLinearRenderingSupported();
