/*
 * Moves material values between their saved form and the runtime sheet that draws read.
 * ApplySavedProperties goes from saved to sheet, converting marked colours when the active colour
 * space is linear and describing textures through DescribeSheetTexture. AddMissingSavedProperties
 * goes the other way and fills gaps only, as MergeSavedProperties does between two saved sets.
 * CreateUndeclaredSheet declares names from the saved data first and then reuses
 * ApplySavedProperties to fill them.
 */
#include "Runtime/Shaders/MaterialSavedProperties.h"


#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"

namespace
{
bool ColorsAreLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Whether the name is a texture companion ("<texture>_ST" and the rest) of
// one of the sheet's textures.
bool IsTextureCompanion(const Glintor::PropertySheet& sheet, const Vector4f* value)
{
    // The match is by address, not by value: the caller must pass a pointer to the entry inside
    // the sheet's own vector map, as a copy would match nothing.
    for (std::map<int, Glintor::SheetTexEnv>::const_iterator it = sheet.m_Textures.begin();
         it != sheet.m_Textures.end(); ++it)
        if (it->second.st == value || it->second.texelSize == value || it->second.hdr == value)
            return true;
    return false;
}
}

bool DescribeSheetTexture(int textureInstanceID, Glintor::SheetTexture& out)
{
    // ID 0 means no texture and skips the object lookup.
    Object* texture = textureInstanceID != 0 ? Object::IDToPointer(textureInstanceID) : nullptr;
    if (texture == nullptr)
        return false;
    TextureServices& textures = GetTextureServices();
    uint32_t id = 0;
    int dimension = 0;
    // A failure up to here returns before out is written, so the caller's structure keeps what it
    // held.
    if (!textures.GetTextureBinding(*texture, id, dimension) || id == 0)
        return false;
    int width = 1;
    int height = 1;
    (void)textures.GetTextureSize(*texture, width, height); // a texture without a size counts as 1x1
    out.id = TextureID(id);
    out.instanceID = textureInstanceID;
    out.dimension = dimension;
    out.width = width;
    out.height = height;
    float uvScale[2] = {1.0f, 1.0f};
    float mipBias = 0.0f;
    (void)textures.GetTextureSampling(*texture, uvScale, mipBias); // without sampling settings: unscaled, no bias
    out.uvScale = Vector2f(uvScale[0], uvScale[1]);
    out.mipBias = mipBias;
    // The texture's own texel-size pair: a padded texture's differs from
    // 1 / width, and a render texture's height sign tells it is flipped.
    float texelSize[4];
    float hdrDecode[4];
    // The texture's own companion values win; the values below are used only when it supplies
    // none.
    if (textures.GetTextureCompanionValues(*texture, texelSize, hdrDecode))
    {
        out.texelSize = Vector2f(texelSize[0], texelSize[1]);
        out.hdrDecode = Vector4f(hdrDecode[0], hdrDecode[1], hdrDecode[2], hdrDecode[3]);
        return true;
    }
    // A 256x128 texture gives (1/256, 1/128) = (0.00390625, 0.0078125). A zero or negative size
    // gives 1 and avoids the division.
    out.texelSize = Vector2f(width > 0 ? 1.0f / width : 1.0f, height > 0 ? 1.0f / height : 1.0f);
    out.hdrDecode = Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    return true;
}

void ApplySavedProperties(const OrvixPropertySheet& saved, Glintor::PropertySheet& sheet)
{
    const bool linear = ColorsAreLinear();
    // The loops walk the sheet, not the saved maps, so a saved name the sheet does not declare is
    // ignored and a declared name without a saved value keeps what the sheet already has.
    for (std::map<int, float>::iterator it = sheet.m_Floats.begin(); it != sheet.m_Floats.end(); ++it)
    {
        OrvixPropertySheet::FloatMap::const_iterator value = saved.m_Floats.find(it->first);
        // A float can be marked as a colour too, and then goes through the same kind of conversion
        // as the vectors below.
        if (value != saved.m_Floats.end())
            it->second = linear && sheet.IsColor(it->first) ? MaterialGammaToLinear(value->second) : value->second;
    }
    for (std::map<int, Vector4f>::iterator it = sheet.m_Vectors.begin(); it != sheet.m_Vectors.end(); ++it)
    {
        OrvixPropertySheet::ColorMap::const_iterator value = saved.m_Colors.find(it->first);
        if (value == saved.m_Colors.end())
            continue;
        const ColorRGBAf c = linear && sheet.IsColor(it->first) ? GammaToLinearSpace(value->second) : value->second;
        it->second = Vector4f(c.r, c.g, c.b, c.a);
    }
    for (std::map<int, Glintor::SheetTexEnv>::iterator it = sheet.m_Textures.begin(); it != sheet.m_Textures.end(); ++it)
    {
        OrvixPropertySheet::TexEnvMap::const_iterator env = saved.m_TexEnvs.find(it->first);
        if (env == saved.m_TexEnvs.end())
            continue;
        Glintor::SheetTexture texture;
        const bool bound = DescribeSheetTexture(env->second.m_Texture.GetInstanceID(), texture);
        // When the saved texture can't be described, null is passed for it, but the saved tiling
        // and offset are still applied.
        sheet.SetTextureWithScaleOffset(it->first, bound ? &texture : nullptr, env->second.m_Scale,
                                        env->second.m_Offset);
    }
}

bool AddMissingSavedProperties(OrvixPropertySheet& saved, const Glintor::PropertySheet& sheet)
{
    bool added = false;
    // insert leaves an existing key alone and reports false, so saved values win over the sheet's.
    // The |= evaluates the insert each time, even once added is true.
    for (std::map<int, float>::const_iterator it = sheet.m_Floats.begin(); it != sheet.m_Floats.end(); ++it)
        added |= saved.m_Floats.insert(std::make_pair(it->first, it->second)).second;
    for (std::map<int, Vector4f>::const_iterator it = sheet.m_Vectors.begin(); it != sheet.m_Vectors.end(); ++it)
    {
        // Companions are derived from a texture entry, so saving them as colours would store the
        // same data twice.
        if (saved.m_Colors.count(it->first) != 0 || IsTextureCompanion(sheet, &it->second))
            continue;
        const Vector4f& v = it->second;
        saved.m_Colors.insert(std::make_pair(it->first, ColorRGBAf(v.x, v.y, v.z, v.w)));
        added = true;
    }
    for (std::map<int, Glintor::SheetTexEnv>::const_iterator it = sheet.m_Textures.begin(); it != sheet.m_Textures.end();
         ++it)
    {
        if (saved.m_TexEnvs.count(it->first) != 0)
            continue;
        // Just tiling and offset are taken from the sheet; the texture reference keeps the value a
        // new entry has.
        OrvixTexEnv env;
        env.m_Scale = it->second.binding.m_Scale;
        env.m_Offset = it->second.binding.m_Offset;
        saved.m_TexEnvs.insert(std::make_pair(it->first, env));
        added = true;
    }
    return added;
}

void MergeSavedProperties(OrvixPropertySheet& destination, const OrvixPropertySheet& source)
{
    // A range insert skips keys that are present: merging {a: 2, b: 3} into {a: 1} gives {a: 1, b:
    // 3}.
    destination.m_TexEnvs.insert(source.m_TexEnvs.begin(), source.m_TexEnvs.end());
    destination.m_Floats.insert(source.m_Floats.begin(), source.m_Floats.end());
    destination.m_Colors.insert(source.m_Colors.begin(), source.m_Colors.end());
}

void InitSavedTexEnv(OrvixTexEnv& env)
{
    // Assigning a fresh value resets each field, whatever the entry held before.
    env = OrvixTexEnv();
}

// Works in two steps because ApplySavedProperties writes only to declared names: the loops declare
// each name with a placeholder, then one call fills them. The caller owns the returned sheet.
Glintor::PropertySheet* CreateUndeclaredSheet(const OrvixPropertySheet& saved)
{
    Glintor::PropertySheet* sheet = new Glintor::PropertySheet();
    for (OrvixPropertySheet::FloatMap::const_iterator it = saved.m_Floats.begin(); it != saved.m_Floats.end(); ++it)
        sheet->SetFloat(it->first, 0.0f);
    for (OrvixPropertySheet::ColorMap::const_iterator it = saved.m_Colors.begin(); it != saved.m_Colors.end(); ++it)
    {
        sheet->SetVector(it->first, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        // The mark has to be set before ApplySavedProperties runs, since that is where it decides
        // on the linear conversion.
        sheet->MarkColor(it->first);
    }
    for (OrvixPropertySheet::TexEnvMap::const_iterator it = saved.m_TexEnvs.begin(); it != saved.m_TexEnvs.end(); ++it)
        sheet->GetOrCreateTexture(it->first);
    ApplySavedProperties(saved, *sheet);
    return sheet;
}
