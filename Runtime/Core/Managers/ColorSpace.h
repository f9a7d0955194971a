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

// The player settings answer the colour space they ask for, the graphics
// capabilities whether linear rendering is supported; each installs its query
// when it exists (null removes it).
typedef int (*DesiredColorSpaceQuery)();
typedef bool (*LinearRenderingSupportQuery)();
void SetDesiredColorSpaceQuery(DesiredColorSpaceQuery query);
void SetLinearRenderingSupportQuery(LinearRenderingSupportQuery query);
// What the installed capability query answers; false while none is installed.
bool IsLinearRenderingSupported();
