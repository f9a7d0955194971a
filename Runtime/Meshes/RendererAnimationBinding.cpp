/*
 * Turns the names of animated material curves into 32-bit words, and reads or writes the float
 * such a word addresses in a renderer's property block. GenerateMaterialPropertyAttribute packs a
 * kind, a component and a name hash; BindMaterialPropertyValue then swaps the hash for a property
 * index, and GetMaterialPropertyValue and SetMaterialPropertyValue take the bound word. The
 * binding step has to come first, because the accessors would otherwise use hash bits as an index.
 * Material references take a separate path that yields a plain slot index.
 */
#include "Runtime/Meshes/RendererAnimationBinding.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Core/Managers/Interfaces/IEnlighten.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderer.h"

namespace
{
// Ends with the bracket, so the digits of the slot start right after the prefix.
const char kMaterialReferencePrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
// Lightmap indices from this one up mean no realtime lighting.
const int kFirstNonRealtimeLightmapIndex = 0xFFFE;

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int EmissionColorIndex()
{
    static const int index = FastPropertyName::Intern("_EmissionColor");
    return index;
}
}

bool GenerateMaterialReferenceAttribute(const char* name, bool referenceCurve, uint32_t& attribute)
{
    if (name == nullptr || strchr(name, '[') == nullptr || strchr(name, ']') == nullptr)
        return false;
    if (!StartsWith(name, kMaterialReferencePrefix))
        return false;
    // Parsing stops at the closing bracket: "m_Materials.Array.data[3]" gives 3.
    const long index = strtol(name + strlen(kMaterialReferencePrefix), nullptr, 10);
    if (index == -1 || !referenceCurve)
        return false;
    attribute = static_cast<uint32_t>(index);
    return true;
}

// Without a dot the rest of the name is a float: "material._Shininess" hashes "_Shininess" as
// component 0. With one, "material._Color.g" hashes "_Color" as a colour, component 1. On failure
// the attribute is left untouched.
bool GenerateMaterialPropertyAttribute(const char* name, bool referenceCurve, uint32_t& attribute)
{
    if (referenceCurve || name == nullptr || !StartsWith(name, kMaterialPropertyPrefix))
        return false;
    const char* rest = name + strlen(kMaterialPropertyPrefix);
    const char* dot = strchr(rest, '.');
    if (dot == nullptr)
    {
        attribute = MakeMaterialPropertyWord(kMaterialPropertyFloat, 0, FastPropertyName::NameHash(rest));
        return true;
    }
    // Exactly one component letter after the dot.
    if (dot[1] == '\0' || dot[2] != '\0')
        return false;
    static const char kColorLetters[] = "rgba";
    static const char kVectorLetters[] = "xyzw";
    uint32_t kind;
    const char* letter;
    // The earlier test for an empty suffix matters here: strchr also finds the terminating zero,
    // which would give component 4.
    if ((letter = strchr(kColorLetters, dot[1])) != nullptr)
        kind = kMaterialPropertyColor;
    else if ((letter = strchr(kVectorLetters, dot[1])) != nullptr)
        kind = kMaterialPropertyVector;
    else
        return false;
    const uint32_t component = static_cast<uint32_t>(letter - (kind == kMaterialPropertyColor ? kColorLetters : kVectorLetters));
    const std::string propertyName(rest, static_cast<size_t>(dot - rest));
    attribute = MakeMaterialPropertyWord(kind, component, FastPropertyName::NameHash(propertyName.c_str()));
    return true;
}

uint32_t BindMaterialPropertyValue(uint32_t attribute)
{
    const int index = FastPropertyName::FindByHash(GetMaterialPropertyIndex(attribute));
    // The top four bits carry over unchanged; the mask keeps even a negative index from
    // overwriting them.
    return (attribute & 0xF0000000u) | (static_cast<uint32_t>(index) & 0x0FFFFFFFu);
}

// Reads as zero when the renderer has no block or the block lacks the property; reading never
// creates a block.
float GetMaterialPropertyValue(const Renderer& renderer, uint32_t valueWord)
{
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    if (block == nullptr)
        return 0.0f;
    const int property = GetMaterialPropertyIndex(valueWord);
    const int component = GetMaterialPropertyComponent(valueWord);
    switch (GetMaterialPropertyKind(valueWord))
    {
        case kMaterialPropertyVector:
            if (const float* vector = block->GetVector(property))
                return vector[component];
            return 0.0f;
        case kMaterialPropertyColor:
        {
            float color[4];
            return block->GetColor(property, color) ? color[component] : 0.0f;
        }
        case kMaterialPropertyFloat:
            if (const float* value = block->GetFloat(property))
                return *value;
            return 0.0f;
        default: return 0.0f;
    }
}

void SetMaterialPropertyValue(Renderer& renderer, uint32_t valueWord, float value)
{
    MaterialPropertyBlock& block = renderer.GetOrCreatePropertyBlock();
    const int property = GetMaterialPropertyIndex(valueWord);
    const int component = GetMaterialPropertyComponent(valueWord);
    switch (GetMaterialPropertyKind(valueWord))
    {
        case kMaterialPropertyVector: block.SetVectorComponent(property, value, 4, component); break;
        case kMaterialPropertyColor: block.SetColorComponent(property, value, 4, component); break;
        case kMaterialPropertyFloat: block.SetFloat(property, value); break;
        default: break;
    }
    // Comes after the write so that the hash covers the new value.
    block.ComputeHash();

    float color[4];
    const int realtimeLightmap = renderer.GetLightmapIndex(kLightmapDynamic);
    // Emission is passed on when component 2 is written, so animating r, g and b in that order
    // sends the colour once, with all three updated. The interned index goes through the same
    // extraction as the value word so that both sides compare alike. Lightmap indices 0 to 0xFFFD
    // pass; -1 (none) and 0xFFFE do not. IsInstalled is tested before Get is called.
    if (component == 2 && property == GetMaterialPropertyIndex(static_cast<uint32_t>(EmissionColorIndex())) &&
        realtimeLightmap >= 0 && realtimeLightmap < kFirstNonRealtimeLightmapIndex &&
        GetEnlightenModuleSlot().IsInstalled() && block.GetColor(property, color))
        GetEnlightenModuleSlot().Get().UpdateDynamicEmission(renderer, color);
}
