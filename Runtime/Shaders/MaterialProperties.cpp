// Reading and changing a material's properties.
#include <cmath>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialRuntimeSheet.h"

namespace
{
// Slightly below 1/2.4: the exponent stored curves were made with.
const float kLinearToGammaExponent = 0.41666f;
const float kLinearExponentAboveOne = 0.45454547f;

bool ColorsAreLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// The material's way back to gamma space uses the single-precision
// exponents 0.41666 and 0.45454547 (slightly off 1/2.4 and 1/2.2).
float MaterialLinearToGamma(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, kLinearToGammaExponent) - 0.055f;
    return std::pow(value, kLinearExponentAboveOne);
}

// Whether the runtime value of the name passes through the curves.
bool ConvertsColor(const MaterialRuntimeSheet& sheet, int name)
{
    return sheet.IsColor(name) && ColorsAreLinear();
}
}

Vector4f ColorToRuntimeSpace(const ColorRGBAf& color)
{
    const ColorRGBAf runtime = ColorsAreLinear() ? GammaToLinearSpace(color) : color;
    return Vector4f(runtime.r, runtime.g, runtime.b, runtime.a);
}

ColorRGBAf ColorFromRuntimeSpace(const Vector4f& value)
{
    if (!ColorsAreLinear())
        return ColorRGBAf(value.x, value.y, value.z, value.w);
    return ColorRGBAf(MaterialLinearToGamma(value.x), MaterialLinearToGamma(value.y), MaterialLinearToGamma(value.z), value.w);
}

namespace Orvix
{
void Material::SetFloat(int name, float value)
{
    OrvixPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    MaterialRuntimeSheet& sheet = GetRuntimeSheet();
    sheet.floats[name] = ConvertsColor(sheet, name) ? GammaToLinearSpace(value) : value;
}

float Material::GetFloat(int name)
{
    MaterialRuntimeSheet& sheet = GetRuntimeSheet();
    std::map<int, float>::const_iterator it = sheet.floats.find(name);
    if (it == sheet.floats.end())
        return 0.0f;
    return ConvertsColor(sheet, name) ? MaterialLinearToGamma(it->second) : it->second;
}

void Material::SetColor(int name, const ColorRGBAf& color)
{
    OrvixPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    MaterialRuntimeSheet& sheet = GetRuntimeSheet();
    sheet.colorNames.insert(name);
    sheet.vectors[name] = ColorToRuntimeSpace(color);
}

ColorRGBAf Material::GetColor(int name)
{
    MaterialRuntimeSheet& sheet = GetRuntimeSheet();
    std::map<int, Vector4f>::const_iterator it = sheet.vectors.find(name);
    if (it == sheet.vectors.end())
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (sheet.IsColor(name))
        return ColorFromRuntimeSpace(it->second);
    return ColorRGBAf(it->second.x, it->second.y, it->second.z, it->second.w);
}

void Material::SetTextureOffset(int name, const Vector2f& offset)
{
    OrvixPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    GetRuntimeSheet().textures[name].offset = offset;
}

void Material::SetTextureScale(int name, const Vector2f& scale)
{
    OrvixPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    GetRuntimeSheet().textures[name].scale = scale;
}

Vector2f Material::GetTextureOffset(int name)
{
    const MaterialRuntimeSheet& sheet = GetRuntimeSheet();
    std::map<int, MaterialRuntimeSheet::TextureBinding>::const_iterator it = sheet.textures.find(name);
    if (it != sheet.textures.end())
        return it->second.offset;
    OrvixPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0.0f, 0.0f);
}

Vector2f Material::GetTextureScale(int name)
{
    const MaterialRuntimeSheet& sheet = GetRuntimeSheet();
    std::map<int, MaterialRuntimeSheet::TextureBinding>::const_iterator it = sheet.textures.find(name);
    if (it != sheet.textures.end())
        return it->second.scale;
    OrvixPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1.0f, 1.0f);
}

bool Material::HasProperty(int name)
{
    return GetRuntimeSheet().HasProperty(name);
}
}
