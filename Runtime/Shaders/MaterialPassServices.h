#pragma once

// What the shader services answer for materials and for the graphics
// device's parameter lookup; the services' implementation forwards here.
class Object;
struct GpuTextureBinding;
struct VertexInputBindings;
namespace Glintor
{
class PropertySheet;
}

// Passes of the active subshader of the material's shader; 0 for an object
// that is no material.
int GetMaterialPassCountOf(Object& material);
// The pass of the active subshader, checked against its count, with the
// process-wide keywords; null when it cannot be drawn.
const VertexInputBindings* SetMaterialPassOf(Object& material, int pass);

// A texture parameter's value for a prepared program: the sheet, then the
// global sheet, with built-in names read from the device. `context` is the
// keyword state the pass was applied with (the process-wide one when null).
// Answers the lookup's source, as the other parameter lookups do.
int ResolveMaterialTextureParam(const Glintor::PropertySheet* sheet, const void* context, int name,
                                GpuTextureBinding& out);
// The same binding with the property's tiling and offset, as the "_ST"
// companion holds them; (1, 1, 0, 0) when neither sheet has the property.
int LookupMaterialTextureProperty(const Glintor::PropertySheet* sheet, const void* context, int name,
                                  GpuTextureBinding& out, float scaleOffset[4]);
