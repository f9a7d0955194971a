#pragma once
#include "Runtime/Shaders/Material.h"

namespace Glintor
{
class PropertySheet;
struct SheetTexture;
}

// Copies saved values into a runtime sheet: only names the sheet declares,
// colours (marked in the sheet) converted to linear space while the active
// colour space is linear, textures with their tiling and offset.
void ApplySavedProperties(const OrvixPropertySheet& saved, Glintor::PropertySheet& sheet);
// Adds the sheet's properties the saved properties lack, with the sheet's
// values (texture companions excepted). True when anything was added.
bool AddMissingSavedProperties(OrvixPropertySheet& saved, const Glintor::PropertySheet& sheet);
// Adds every source entry the destination lacks; existing entries stay.
void MergeSavedProperties(OrvixPropertySheet& destination, const OrvixPropertySheet& source);
void InitSavedTexEnv(OrvixTexEnv& env);
// A sheet that declares exactly the saved properties (colours marked),
// filled from them; for materials while no shader at all is loaded.
Glintor::PropertySheet* CreateUndeclaredSheet(const OrvixPropertySheet& saved);
// What a sheet binds for a texture object; false when the ID names no
// texture the texture subsystem knows.
[[nodiscard]] bool DescribeSheetTexture(int textureInstanceID, Glintor::SheetTexture& out);
