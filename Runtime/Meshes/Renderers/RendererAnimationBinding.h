#pragma once
#include <cstdint>

class IAnimationBinding;
class Renderer;

// The words animation stores for a renderer's animated material values.
//
// Material references: "m_Materials.Array.data[<index>]" on object-reference
// curves; the attribute is the material index.
//
// Material properties: "material.<name>" (a float) or "material.<name>.<c>"
// with c one of r g b a (a colour component) or x y z w (a vector
// component), on float curves. Attribute word: bits 0-27 the low 28 bits of
// the name's CRC-32, bits 28-29 the component, bits 30-31 the kind. Once
// bound, bits 0-27 hold the interned property index instead.
enum MaterialPropertyKind
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2
};

inline uint32_t MakeMaterialPropertyWord(uint32_t kind, uint32_t component, uint32_t property)
{
    return (kind << 30) | ((component & 3u) << 28) | (property & 0x0FFFFFFFu);
}
inline int GetMaterialPropertyKind(uint32_t word) { return static_cast<int>(word >> 30); }
inline int GetMaterialPropertyComponent(uint32_t word) { return static_cast<int>((word >> 28) & 3u); }
inline int GetMaterialPropertyIndex(uint32_t word) { return static_cast<int>(word & 0x0FFFFFFFu); }

// False when the name is not of that form (or the curve of the wrong type).
[[nodiscard]] bool GenerateMaterialReferenceAttribute(const char* name, bool referenceCurve, uint32_t& attribute);
[[nodiscard]] bool GenerateMaterialPropertyAttribute(const char* name, bool referenceCurve, uint32_t& attribute);
// The value word of a property attribute: the property index whose name hash
// matches (all ones in bits 0-27 when no such name is interned).
uint32_t BindMaterialPropertyValue(uint32_t attribute);

// The animated value: the renderer's property block first, else the first
// of its materials that has the property, else 0.
float GetMaterialPropertyValue(const Renderer& renderer, uint32_t valueWord);
// Writes into the renderer's own property block (the shared materials stay
// as they are). The blue component of "_EmissionColor" on a renderer with
// realtime lighting also goes to the realtime GI module.
void SetMaterialPropertyValue(Renderer& renderer, uint32_t valueWord, float value);

// The custom animation bindings of renderers: material references (type 21)
// and material properties (type 22), for class Renderer. The animation
// module's start registers them and its stop takes them out again.
enum
{
    kRendererMaterialReferenceBinding = 21,
    kRendererMaterialPropertyBinding = 22
};
IAnimationBinding& GetRendererMaterialReferenceBinding();
IAnimationBinding& GetRendererMaterialPropertyBinding();
