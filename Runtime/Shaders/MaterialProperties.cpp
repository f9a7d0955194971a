// Reading and changing a material's properties. A setter updates the saved
// entry when the name is saved, then the runtime sheet, then tells the
// material its state keys may be stale.
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialSavedProperties.h"
#include "Runtime/Shaders/MaterialShader.h"

namespace
{
// Whether the runtime value of the name passes through the curves.
bool ConvertsColor(const Glintor::PropertySheet& sheet, int name)
{
    // Setters and getters ask this same question, so a value converted on the way in is converted
    // back on the way out while the color space stays the same.
    return sheet.IsColor(name) && GetActiveColorSpace() == kLinearColorSpace;
}
}

namespace Orvix
{
void Material::SetFloat(int name, float value)
{
    // Uses find rather than operator[], which would add the name to the saved map. For an unsaved
    // name the change lives in the runtime sheet alone and does not survive a rebuild from the
    // saved properties.
    OrvixPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    // Only the sheet receives the converted value; the saved entry above keeps the number as
    // given, so a rebuild starts from gamma values and does not convert twice.
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetFloat(name, ConvertsColor(*sheet, name) ? MaterialGammaToLinear(value) : value);
    InvalidateStateForProperty(name);
}

float Material::GetFloat(int name)
{
    // Fetching the sheet may build it, which is why the getters that use it are not const.
    const Glintor::PropertySheet* sheet = GetRuntimeSheet();
    if (sheet == nullptr)
        return 0.0f;
    std::map<int, float>::const_iterator it = sheet->m_Floats.find(name);
    if (it == sheet->m_Floats.end())
        return 0.0f;
    // Undoes the conversion made by SetFloat, so callers see the gamma value they set, apart from
    // rounding.
    return ConvertsColor(*sheet, name) ? MaterialLinearToGamma(it->second) : it->second;
}

void Material::SetColor(int name, const ColorRGBAf& color)
{
    OrvixPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
    {
        const ColorRGBAf runtime = ConvertsColor(*sheet, name) ? GammaToLinearSpace(color) : color;
        // The sheet stores colors as plain vectors, r, g, b, a in x, y, z, w; GetColor therefore
        // searches m_Vectors.
        sheet->SetVector(name, Vector4f(runtime.r, runtime.g, runtime.b, runtime.a));
    }
    InvalidateStateForProperty(name);
}

void Material::SetColorComponent(int name, int component, float value)
{
    // Must come before the write below, since the component indexes the color's four floats
    // directly. An index outside 0..3 changes nothing and leaves the state keys alone.
    if (component < 0 || component > 3)
        return;
    OrvixPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component] = value;
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetVectorComponent(name, component, ConvertsColor(*sheet, name) ? MaterialGammaToLinear(value) : value);
    InvalidateStateForProperty(name);
}

ColorRGBAf Material::GetColor(int name)
{
    const Glintor::PropertySheet* sheet = GetRuntimeSheet();
    if (sheet == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    std::map<int, Vector4f>::const_iterator it = sheet->m_Vectors.find(name);
    if (it == sheet->m_Vectors.end())
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f& v = it->second;
    if (!ConvertsColor(*sheet, name))
        return ColorRGBAf(v.x, v.y, v.z, v.w);
    // Only x, y and z go back through the curve; w is returned as the sheet holds it.
    return ColorRGBAf(MaterialLinearToGamma(v.x), MaterialLinearToGamma(v.y), MaterialLinearToGamma(v.z), v.w);
}

void Material::SetMatrix(int name, const Matrix4x4f& value)
{
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetMatrix(name, value);
    InvalidateStateForProperty(name);
}

Matrix4x4f Material::GetMatrix(int name)
{
    const Glintor::PropertySheet* sheet = GetRuntimeSheet();
    if (sheet != nullptr)
    {
        std::map<int, Matrix4x4f>::const_iterator it = sheet->m_Matrices.find(name);
        if (it != sheet->m_Matrices.end())
            return it->second;
    }
    // With no sheet or no such name the answer is the identity, so transforming by it changes
    // nothing, unlike a zero matrix.
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

void Material::SetTexture(int name, Object* texture)
{
    // A null texture becomes instance ID 0, which clears the saved reference but keeps the entry
    // with its scale and offset.
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    OrvixPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.SetInstanceID(textureID);
    // Only the material's own shader binds textures: the error shader
    // draws without them.
    if (ResolveMaterialRuntimeShader(m_Shader.GetInstanceID()) != nullptr)
    {
        if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        {
            Glintor::SheetTexture described;
            // When the texture cannot be described the sheet is given null, while the saved entry
            // still holds the requested ID.
            const bool bound = DescribeSheetTexture(textureID, described);
            sheet->SetTexture(name, bound ? &described : nullptr);
        }
    }
    InvalidateStateForProperty(name);
}

int Material::GetTextureInstanceID(int name) const
{
    OrvixPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    // Needs no runtime sheet, so it can be const. A saved name without a texture and an unsaved
    // name both give 0.
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.GetInstanceID() : 0;
}

void Material::SetTextureOffset(int name, const Vector2f& offset)
{
    // Changes only the offset of the saved entry; its texture and scale stay.
    OrvixPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetTextureOffset(name, offset);
    InvalidateStateForProperty(name);
}

void Material::SetTextureScale(int name, const Vector2f& scale)
{
    OrvixPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetTextureScale(name, scale);
    InvalidateStateForProperty(name);
}

void Material::SetTextureScaleOffsetComponent(int name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    OrvixPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Component 3 is not below 2, so it picks the offset, and 3 % 2 is 1, so it picks y.
        // Component 0 ends at scale x in the same way.
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetTextureScaleOffsetComponent(name, component, value);
    InvalidateStateForProperty(name);
}

Vector2f Material::GetTextureOffset(int name)
{
    // Looks in the runtime sheet first, then in the saved properties, then falls back to (0, 0).
    // The middle step lets a saved name that the sheet lacks still report its offset.
    const Glintor::PropertySheet* sheet = GetRuntimeSheet();
    if (sheet != nullptr)
    {
        std::map<int, Glintor::SheetTexEnv>::const_iterator it = sheet->m_Textures.find(name);
        if (it != sheet->m_Textures.end())
            return it->second.binding.m_Offset;
    }
    OrvixPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0.0f, 0.0f);
}

Vector2f Material::GetTextureScale(int name)
{
    // Same order of lookup as GetTextureOffset, but the last resort is (1, 1), since a scale of
    // zero would collapse the texture coordinates.
    const Glintor::PropertySheet* sheet = GetRuntimeSheet();
    if (sheet != nullptr)
    {
        std::map<int, Glintor::SheetTexEnv>::const_iterator it = sheet->m_Textures.find(name);
        if (it != sheet->m_Textures.end())
            return it->second.binding.m_Scale;
    }
    OrvixPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1.0f, 1.0f);
}

bool Material::HasProperty(int name)
{
    const Glintor::PropertySheet* sheet = GetRuntimeSheet();
    // Only the runtime sheet is asked: a name found solely in the saved properties does not count.
    return sheet != nullptr && sheet->HasProperty(name);
}

void Material::SetBuffer(int name, int handle)
{
    // Nothing is written to the saved properties, so the handle is not restored when the sheet is
    // rebuilt.
    if (Glintor::PropertySheet* sheet = GetRuntimeSheet())
        sheet->SetBuffer(name, handle);
}

void Material::Lerp(Material& start, Material& end, float t)
{
    // All three sheets are fetched before anything is written, so if one is missing this material
    // stays unchanged.
    Glintor::PropertySheet* from = start.GetRuntimeSheet();
    Glintor::PropertySheet* to = end.GetRuntimeSheet();
    Glintor::PropertySheet* sheet = GetRuntimeSheet();
    if (from == nullptr || to == nullptr || sheet == nullptr)
        return;
    // A t of 1.5 is treated as 1 and -0.2 as 0, so the blend does not run past either end.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    sheet->Lerp(*from, *to, clamped);
    // A blend can touch many names at once, so the keys are marked stale outright instead of name
    // by name. The saved properties keep their old values.
    m_StateKeysStale = true;
}
}
