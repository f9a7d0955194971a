/*
 * Translates the names of animated material curves into 32-bit words and uses them to read and
 * write a renderer's material slots and property values. GenerateBinding parses a name, BindValue
 * stores the value word in the BoundCurve, and the getters and setters work from that word and the
 * curve's target object. One binding class swaps whole materials by slot; the other handles single
 * floats and components through the property block. A property word must pass through
 * BindMaterialPropertyValue before use, because parsing leaves a name hash where access expects a
 * property index.
 */
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Managers/Interfaces/IEnlighten.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const char kMaterialReferencePrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
// Lightmap indices from this one up mean no realtime lighting.
const int kFirstNonRealtimeLightmapIndex = 0xFFFE;

// A text shorter than the prefix differs at its terminator, so the comparison stops there and does
// not read past the end.
bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int EmissionColorIndex()
{
    // Interned on the first call instead of during static initialisation, then kept, so later
    // writes skip the name lookup.
    static const int index = FastPropertyName::Intern("_EmissionColor");
    return index;
}
}

bool GenerateMaterialReferenceAttribute(const char* name, bool referenceCurve, uint32_t& attribute)
{
    // The null test comes first because strchr would read through the pointer. On each false
    // return attribute keeps its old value.
    if (name == nullptr || strchr(name, '[') == nullptr || strchr(name, ']') == nullptr)
        return false;
    if (!StartsWith(name, kMaterialReferencePrefix))
        return false;
    // strtol stops at the closing bracket: "m_Materials.Array.data[2]" gives 2.
    const long index = strtol(name + strlen(kMaterialReferencePrefix), nullptr, 10);
    if (index == -1 || !referenceCurve)
        return false;
    attribute = static_cast<uint32_t>(index);
    return true;
}

bool GenerateMaterialPropertyAttribute(const char* name, bool referenceCurve, uint32_t& attribute)
{
    if (referenceCurve || name == nullptr || !StartsWith(name, kMaterialPropertyPrefix))
        return false;
    const char* rest = name + strlen(kMaterialPropertyPrefix);
    const char* dot = strchr(rest, '.');
    if (dot == nullptr)
    {
        // A name without a dot is a float, which has no component, so those bits are 0.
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
    // strchr also matches the terminator of the letter list, so an empty component has to be
    // turned away before this lookup.
    if ((letter = strchr(kColorLetters, dot[1])) != nullptr)
        kind = kMaterialPropertyColor;
    else if ((letter = strchr(kVectorLetters, dot[1])) != nullptr)
        kind = kMaterialPropertyVector;
    else
        return false;
    // The letter's place in its list is the component, 0 to 3, which fits the word's two bits.
    // "material._Color.g" gives kind 1 and component 1, so the word's top hex digit is 5.
    const uint32_t component = static_cast<uint32_t>(letter - (kind == kMaterialPropertyColor ? kColorLetters : kVectorLetters));
    // The hash takes a terminated string, so the part before the dot is copied out; otherwise ".g"
    // would be hashed too.
    const std::string propertyName(rest, static_cast<size_t>(dot - rest));
    attribute = MakeMaterialPropertyWord(kind, component, FastPropertyName::NameHash(propertyName.c_str()));
    return true;
}

uint32_t BindMaterialPropertyValue(uint32_t attribute)
{
    const int index = FastPropertyName::FindByHash(GetMaterialPropertyIndex(attribute));
    // Masking keeps a negative index from overwriting the kind and component bits. A colour's
    // green word 0x5....... with property index 37 becomes 0x50000025.
    return (attribute & 0xF0000000u) | (static_cast<uint32_t>(index) & 0x0FFFFFFFu);
}

namespace
{
// Answers false and leaves out alone when the block lacks the property under this kind, which lets
// the caller fall back to the materials.
bool ReadBlockValue(const MaterialPropertyBlock& block, int property, int component, int kind, float& out)
{
    switch (kind)
    {
        case kMaterialPropertyVector:
            if (const float* vector = block.GetVector(property))
            {
                out = vector[component];
                return true;
            }
            return false;
        case kMaterialPropertyColor:
        {
            float color[4];
            if (!block.GetColor(property, color))
                return false;
            out = color[component];
            return true;
        }
        case kMaterialPropertyFloat:
            if (const float* value = block.GetFloat(property))
            {
                out = *value;
                return true;
            }
            return false;
        default: return false;
    }
}
}

float GetMaterialPropertyValue(const Renderer& renderer, uint32_t valueWord)
{
    const int property = GetMaterialPropertyIndex(valueWord);
    const int component = GetMaterialPropertyComponent(valueWord);
    const int kind = GetMaterialPropertyKind(valueWord);
    float value = 0.0f;
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    // A block that exists but does not hold this property is no answer yet; the search goes on
    // with the materials.
    if (block != nullptr && ReadBlockValue(*block, property, component, kind, value))
        return value;
    // The kind field has two bits, so a word can carry 3, which names no kind. It is stopped here,
    // before the loop would treat it as a colour.
    if (kind != kMaterialPropertyVector && kind != kMaterialPropertyColor && kind != kMaterialPropertyFloat)
        return 0.0f;
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Orvix::Material* material = renderer.GetMaterial(i).Dereference();
        if (material == nullptr || !material->HasProperty(property))
            continue;
        if (kind == kMaterialPropertyFloat)
            return material->GetFloat(property);
        // Vectors are read through GetColor as well, so x y z w come back as r g b a: component 2
        // is z for a vector and b for a colour.
        const ColorRGBAf color = material->GetColor(property);
        const float components[4] = {color.r, color.g, color.b, color.a};
        return components[component];
    }
    return 0.0f;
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
    // The block was changed in place, so its hash is brought up to date before the block is used
    // further.
    block.ComputeHash();

    float color[4];
    const int realtimeLightmap = renderer.GetLightmapIndex(kLightmapDynamic);
    // The whole colour is taken from the block just written, so red, green and blue set in that
    // order reach the module in one call with all three new values. Both property indices are cut
    // to 28 bits before they are compared. IsInstalled has to be asked before Get.
    if (component == 2 && property == GetMaterialPropertyIndex(static_cast<uint32_t>(EmissionColorIndex())) &&
        realtimeLightmap >= 0 && realtimeLightmap < kFirstNonRealtimeLightmapIndex &&
        GetEnlightenModuleSlot().IsInstalled() && block.GetColor(property, color))
        GetEnlightenModuleSlot().Get().UpdateDynamicEmission(renderer, color);
}

namespace
{
Renderer* BoundRenderer(const BoundCurve& bind)
{
    return ObjectCast<Renderer>(bind.targetObject);
}

// Object-reference curves on "m_Materials.Array.data[i]": the value word is i.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void BoundValuesChanged(const BoundCurve&) const override {}
    int GetObjectReferenceValue(const BoundCurve& bind) const override
    {
        const Renderer* renderer = BoundRenderer(bind);
        // The slot number comes from the curve's name and may lie beyond this renderer's
        // materials, and GetMaterial does not check it. On a renderer with two materials, slot 3
        // reads as 0 and a write to it is dropped.
        if (renderer == nullptr || bind.valueWord >= static_cast<uint32_t>(renderer->GetMaterialCount()))
            return 0;
        return renderer->GetMaterial(static_cast<int>(bind.valueWord)).GetInstanceID();
    }
    void SetObjectReferenceValue(const BoundCurve& bind, int instanceID) const override
    {
        Renderer* renderer = BoundRenderer(bind);
        if (renderer != nullptr && bind.valueWord < static_cast<uint32_t>(renderer->GetMaterialCount()))
            renderer->SetMaterial(PPtr<Orvix::Material>(instanceID), static_cast<int>(bind.valueWord));
    }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve& bind) const override
    {
        return GenerateMaterialReferenceAttribute(attribute, objectReferenceCurve, bind.valueWord);
    }
    int GetValueType(const BoundCurve&) const override { return ClassID_Material; }
    int BindValue(Object&, uint32_t attribute, BoundCurve& bind) const override
    {
        // The attribute already is the slot index, so nothing is looked up and the object is not
        // needed.
        bind.valueWord = attribute;
        return ClassID_Material;
    }
};

// Float curves on "material.<name>[.<component>]", written into the
// renderer's own property block so that shared materials stay untouched.
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override
    {
        const Renderer* renderer = BoundRenderer(bind);
        return renderer != nullptr ? GetMaterialPropertyValue(*renderer, bind.valueWord) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        if (Renderer* renderer = BoundRenderer(bind))
            SetMaterialPropertyValue(*renderer, bind.valueWord, value);
    }
    void BoundValuesChanged(const BoundCurve&) const override {}
    int GetObjectReferenceValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve& bind) const override
    {
        return GenerateMaterialPropertyAttribute(attribute, objectReferenceCurve, bind.valueWord);
    }
    int GetValueType(const BoundCurve&) const override { return kMessageParameterFloat; }
    int BindValue(Object&, uint32_t attribute, BoundCurve& bind) const override
    {
        // Replaces the name hash with the property index. GenerateBinding fills the same field
        // with the hash form, which the float getter and setter would misread as an index.
        bind.valueWord = BindMaterialPropertyValue(attribute);
        return kMessageParameterFloat;
    }
};

// Neither class has fields; what differs between curves sits in the BoundCurve, so one object of
// each class serves all renderers.
RendererAnimationBinding s_MaterialReferenceBinding;
RendererMaterialAnimationBinding s_MaterialPropertyBinding;
}

IAnimationBinding& GetRendererMaterialReferenceBinding()
{
    return s_MaterialReferenceBinding;
}

IAnimationBinding& GetRendererMaterialPropertyBinding()
{
    return s_MaterialPropertyBinding;
}
