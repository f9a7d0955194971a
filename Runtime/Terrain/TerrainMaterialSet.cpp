/*
 * Builds and refreshes the materials a terrain is drawn with. ResolveShaders picks three shaders,
 * and Update then creates missing materials, drops surplus ones and writes the current layers into
 * the rest. The setters compare first and call Update only on a real change; a new template or
 * shader row also throws the old materials away. The template's content hash is kept between
 * updates, so its properties are copied only when they differ. Generated materials belong to the
 * set and are destroyed through Release.
 */
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"

namespace
{
// Indexed by material type 0 to 2. A set keeps a pointer to its row and compares rows by address,
// so the table has to stay in static storage.
const TerrainShaderNames kShaderNames[3] = {
    {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
    {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
     "Hidden/TerrainEngine/Splatmap/Specular-Base"},
};

// Shader property ids, interned once so that updates look properties up by number instead of by
// string.
struct PropertyNames
{
    int control, specColor, shininess, smoothness, specularMetallicTex, mainTex;
    // Slot j of each table belongs to the j-th of the four layers in one pass.
    int splat[4], normal[4], specular[4], metallic[4];

    PropertyNames()
    {
        control = FastPropertyName::Intern("_Control");
        specColor = FastPropertyName::Intern("_SpecColor");
        shininess = FastPropertyName::Intern("_Shininess");
        smoothness = FastPropertyName::Intern("_Smoothness");
        specularMetallicTex = FastPropertyName::Intern("_SpecularMetallicTex");
        const std::string prefixes[4] = {"_Splat", "_Normal", "_Specular", "_Metallic"};
        int* tables[4] = {splat, normal, specular, metallic};
        // Joins prefix and slot number: t = 1 and j = 2 intern "_Normal2" into normal[2].
        for (int t = 0; t < 4; ++t)
            for (int j = 0; j < 4; ++j)
                tables[t][j] = FastPropertyName::Intern((prefixes[t] + std::to_string(j)).c_str());
        mainTex = FastPropertyName::Intern("_MainTex");
    }
};

const PropertyNames& Names()
{
    // A function-local static is built on the first call, so nothing is interned during static
    // initialisation.
    static const PropertyNames names;
    return names;
}


// A null shader is passed on as instance id 0. Callers check the result for null before using it.
Orvix::Material* MakeMaterial(Shader* shader)
{
    return Orvix::Material::CreateFromShader(shader != nullptr ? shader->GetInstanceID() : 0,
                                             kTerrainGeneratedHideFlags);
}

// Keywords travel separately from the properties, through a list. Call this before writing layer
// textures, or the template's values would replace them.
void CopyTemplate(Orvix::Material& material, Orvix::Material& source)
{
    material.CopyPropertiesFromMaterial(source);
    std::vector<std::string> keywords;
    source.GetShaderKeywords(keywords);
    material.SetShaderKeywords(keywords);
}

}

// Takes the pointer by reference and nulls the caller's slot. Update reads a null slot as "make a
// new one", and GetPassMaterialCount stops at it.
void DestroyTerrainMaterial(Orvix::Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}

const TerrainShaderNames& GetTerrainShaderNames(int materialType)
{
    // Type 3 and out-of-range types, negative ones included, share the address of row 1, so
    // switching between type 1 and type 3 does not count as a change of names.
    return materialType == 0 || materialType == 2 ? kShaderNames[materialType] : kShaderNames[1];
}

uint32_t ComputeTerrainMaterialHash(const Orvix::Material& material)
{
    return Orvix::ComputeMaterialContentHash(material);
}

// Keeps only the address of names, so the row must outlive the set. Negative smoothness is folded
// to -1, which lets SetDefaultSmoothness compare with plain equality. The shaders are resolved
// first because Update creates materials from them.
TerrainMaterialSet::TerrainMaterialSet(TerrainData* data, Orvix::Material* materialTemplate,
                                       const TerrainShaderNames& names, ColorRGBA32 legacySpecular,
                                       float legacyShininess, float defaultSmoothness)
    : m_TerrainData(data), m_Template(materialTemplate), m_Names(&names), m_LegacySpecular(legacySpecular),
      m_LegacyShininess(legacyShininess), m_DefaultSmoothness(defaultSmoothness < 0.0f ? -1.0f : defaultSmoothness)
{
    ResolveShaders();
    Update();
}

TerrainMaterialSet::~TerrainMaterialSet()
{
    Release();
}

void TerrainMaterialSet::Release()
{
    for (Orvix::Material*& material : m_PassMaterials)
        DestroyTerrainMaterial(material);
    DestroyTerrainMaterial(m_BasemapMaterial);
    // Resetting the stored hash makes the next Update treat the template as changed and copy it
    // into the new materials, which start with nothing but their shader's values.
    m_TemplateHash = 0xFFFFFFFFu;
}

// Finds each shader in falling order of preference: the template's own shader for the first pass,
// what that shader names as its dependencies for the other two, the built-in names, and finally
// "Diffuse".
void TerrainMaterialSet::ResolveShaders()
{
    m_FirstPassShader = m_AddPassShader = m_BasemapShader = nullptr;
    if (Orvix::Material* material = m_Template)
        m_FirstPassShader = ObjectCast<Shader>(PPtr<Object>(material->GetShaderInstanceID()));
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindTerrainShader(m_Names->firstPass);
    if (m_FirstPassShader != nullptr)
    {
        // The dependencies are asked of the first-pass shader actually chosen, so a template with
        // its own shader can bring a matching add pass and base map.
        m_AddPassShader = m_FirstPassShader->GetDependency("AddPassShader");
        m_BasemapShader = m_FirstPassShader->GetDependency("BaseMapShader");
    }
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindTerrainShader(m_Names->addPass);
    if (m_BasemapShader == nullptr)
        m_BasemapShader = FindTerrainShader(m_Names->baseMap);
    bool missing = false;
    // Iterates over the addresses of the members so that the fallback is stored in them. If
    // "Diffuse" is absent too, the member stays null and the problem is still reported.
    for (Shader** shader : {&m_BasemapShader, &m_FirstPassShader, &m_AddPassShader})
        if (*shader == nullptr)
        {
            *shader = FindTerrainShader("Diffuse");
            missing = true;
        }
    if (missing)
        ReportMissingTerrainShaders();
}

// Keeps the existing materials. Update points them at the new data's textures, or clears those
// textures when data is null.
void TerrainMaterialSet::SetTerrainData(TerrainData* data)
{
    if (PPtr<TerrainData>(data) == m_TerrainData)
        return;
    m_TerrainData = data;
    Update();
}

void TerrainMaterialSet::SetTemplateAndShaderNames(Orvix::Material* materialTemplate, const TerrainShaderNames& names)
{
    if (PPtr<Orvix::Material>(materialTemplate) == m_Template && &names == m_Names)
        return;
    m_Template = materialTemplate;
    m_Names = &names;
    // The old materials were made from the old shaders, so they go before new shaders are resolved
    // and Update builds replacements.
    Release();
    ResolveShaders();
    Update();
}

// The values are stored even while a template is set, but they reach the materials only when there
// is none.
void TerrainMaterialSet::SetLegacySpecular(ColorRGBA32 specular, float shininess)
{
    if (specular == m_LegacySpecular && shininess == m_LegacyShininess)
        return;
    m_LegacySpecular = specular;
    m_LegacyShininess = shininess;
    Update();
}

void TerrainMaterialSet::SetDefaultSmoothness(float smoothness)
{
    // Every negative value means the same, so -0.5 followed by -3 causes a single update at most.
    if (smoothness < 0.0f)
        smoothness = -1.0f;
    if (smoothness == m_DefaultSmoothness)
        return;
    m_DefaultSmoothness = smoothness;
    Update();
}

// Nothing watches the template: an edit to it shows only at the next call, when its hash no longer
// matches. A null changed tells both helpers to skip the copy, and builtIn tells them to apply the
// legacy values.
void TerrainMaterialSet::Update()
{
    Orvix::Material* materialTemplate = m_Template;
    const uint32_t hash = materialTemplate != nullptr ? ComputeTerrainMaterialHash(*materialTemplate) : 0u;
    Orvix::Material* changed = hash != m_TemplateHash ? materialTemplate : nullptr;
    const bool builtIn = materialTemplate == nullptr;
    UpdatePassMaterials(changed, builtIn);
    UpdateBasemapMaterial(changed, builtIn);
    // Stored after both helpers have run, so the pass materials and the base map see the same
    // change.
    m_TemplateHash = hash;
}

// Counts up to the first empty slot, so a pass that could not be created hides the ones after it.
int TerrainMaterialSet::GetPassMaterialCount() const
{
    int count = 0;
    while (count < kMaxPasses && m_PassMaterials[count] != nullptr)
        ++count;
    return count;
}

void TerrainMaterialSet::UpdatePassMaterials(Orvix::Material* changedTemplate, bool builtIn)
{
    const PropertyNames& n = Names();
    TerrainData* data = m_TerrainData;
    // At least one pass exists even without data or alphamaps. Counts above kMaxPasses are cut off
    // by the loop bound.
    const int passes = data != nullptr ? std::max(1, data->GetSplatDatabase().GetAlphaTextureCount()) : 1;
    for (int i = 0; i < kMaxPasses; ++i)
    {
        Orvix::Material*& material = m_PassMaterials[i];
        if (i >= passes)
        {
            // Passes left over after layers were removed are destroyed here, so the count shrinks
            // with the data.
            DestroyTerrainMaterial(material);
            continue;
        }
        if (material == nullptr)
        {
            material = MakeMaterial(i == 0 ? m_FirstPassShader : m_AddPassShader);
            if (material == nullptr)
                continue;
            // Each pass is queued i places later than its shader asks. With both shaders at queue
            // 2000, three passes get 2000, 2001 and 2002, which draws the add passes after the
            // first.
            material->SetCustomRenderQueue(material->GetRenderQueue() + i);
        }
        // Comes before the layer values below, which must win over whatever the template holds
        // under the same names.
        if (changedTemplate != nullptr)
            CopyTemplate(*material, *changedTemplate);
        if (data != nullptr)
        {
            SplatDatabase& splat = data->GetSplatDatabase();
            if (material->HasProperty(n.mainTex))
                material->SetTexture(n.mainTex, splat.GetBasemap());
            // Layer slots are filled only for shaders whose SplatCount tag is "4", the number of
            // layers packed into one pass here.
            if (std::strcmp(material->GetTag("SplatCount", false, ""), "4") == 0)
            {
                if (material->HasProperty(n.control))
                    material->SetTexture(n.control, splat.GetAlphaTexture(i));
                bool normalMaps = false;
                const Vector3f size = data->GetHeightmap().GetSize();
                for (int j = 0; j < 4; ++j)
                {
                    // Layer index across all passes: slot 2 of pass 1 is layer 6. With five
                    // layers, slots 1 to 3 of pass 1 are absent and get null textures, so nothing
                    // remains from a removed layer.
                    const int k = 4 * i + j;
                    const bool present = k < splat.GetLayerCount();
                    const SplatPrototype* layer = present ? &splat.GetSplatPrototypes()[k] : nullptr;
                    if (material->HasProperty(n.splat[j]))
                    {
                        material->SetTexture(n.splat[j], present ? static_cast<Texture2D*>(layer->texture) : nullptr);
                        if (present)
                        {
                            // The scale is the number of repeats across the terrain: 600 units
                            // with a tile size of 15 give 40. The tile's y runs along the
                            // terrain's z.
                            material->SetTextureScale(n.splat[j], Vector2f(size.x / layer->tileSize.x, size.z / layer->tileSize.y));
                            // The offset is stored in the same units as the tile size, so 7.5 with
                            // a tile of 15 shifts the texture by half a repeat.
                            material->SetTextureOffset(n.splat[j], Vector2f(layer->tileOffset.x / layer->tileSize.x,
                                                                            layer->tileOffset.y / layer->tileSize.y));
                        }
                    }
                    Texture2D* normal = present ? static_cast<Texture2D*>(layer->normalMap) : nullptr;
                    normalMaps = normalMaps || normal != nullptr;
                    if (material->HasProperty(n.normal[j]))
                        material->SetTexture(n.normal[j], normal);
                    // One vector carries both values: xyz is the specular colour, written with
                    // alpha 0, and w is the metallic value.
                    const Vector4f sm = present ? layer->specularMetallic : Vector4f(0, 0, 0, 0);
                    if (material->HasProperty(n.specular[j]))
                        material->SetColor(n.specular[j], ColorRGBAf(sm.x, sm.y, sm.z, 0.0f));
                    if (material->HasProperty(n.metallic[j]))
                        material->SetFloat(n.metallic[j], sm.w);
                }
                // One normal map among the four layers is enough. The keyword must also be
                // switched off explicitly, since the material survives from earlier updates.
                if (normalMaps)
                    material->EnableKeyword("_TERRAIN_NORMAL_MAP");
                else
                    material->DisableKeyword("_TERRAIN_NORMAL_MAP");
            }
        }
        else
        {
            // Without terrain data the material must not go on referring to the previous data's
            // textures.
            for (int name : {n.mainTex, n.control, n.splat[0], n.splat[1], n.splat[2], n.splat[3], n.normal[0], n.normal[1],
                             n.normal[2], n.normal[3]})
                if (material->HasProperty(name))
                    material->SetTexture(name, nullptr);
        }
        if (builtIn)
            ApplyLegacyValues(*material);
    }
}

// The base map exists only with both a shader and terrain data; losing either destroys it, and
// GetBasemapMaterial then returns null.
void TerrainMaterialSet::UpdateBasemapMaterial(Orvix::Material* changedTemplate, bool builtIn)
{
    const PropertyNames& n = Names();
    TerrainData* data = m_TerrainData;
    if (m_BasemapShader == nullptr || data == nullptr)
    {
        DestroyTerrainMaterial(m_BasemapMaterial);
        return;
    }
    if (m_BasemapMaterial == nullptr)
        m_BasemapMaterial = MakeMaterial(m_BasemapShader);
    if (m_BasemapMaterial == nullptr)
        return;
    if (changedTemplate != nullptr)
    {
        CopyTemplate(*m_BasemapMaterial, *changedTemplate);
        OrvixPropertySheet& saved = m_BasemapMaterial->GetWritableSavedProperties();
        // The values looked up are not used: with map-style indexing the lookup itself adds an
        // entry, so both textures have one even if the template lacks them.
        saved.m_TexEnvs[n.mainTex];
        saved.m_TexEnvs[n.specularMetallicTex];
    }
    // Set on every update and after the template copy, whose own _MainTex would otherwise stay in
    // place.
    m_BasemapMaterial->SetTexture(n.mainTex, data->GetSplatDatabase().GetBasemap());
    m_BasemapMaterial->SetTexture(n.specularMetallicTex, data->GetSplatDatabase().GetSpecularMetallicBasemap());
    if (builtIn)
        ApplyLegacyValues(*m_BasemapMaterial);
}

// Zero counts as an override: 0 enables the keyword and writes 0, while -1 writes 0 with the
// keyword off. A shader without _Smoothness also ends with the keyword off.
void TerrainMaterialSet::ApplyLegacyValues(Orvix::Material& material)
{
    const PropertyNames& n = Names();
    if (material.HasProperty(n.specColor))
        material.SetColor(n.specColor, m_LegacySpecular.ToColor());
    if (material.HasProperty(n.shininess))
        material.SetFloat(n.shininess, m_LegacyShininess);
    if (material.HasProperty(n.smoothness) && m_DefaultSmoothness >= 0.0f)
    {
        material.EnableKeyword("_TERRAIN_OVERRIDE_SMOOTHNESS");
        material.SetFloat(n.smoothness, m_DefaultSmoothness);
        return;
    }
    if (material.HasProperty(n.smoothness))
        material.SetFloat(n.smoothness, 0.0f);
    material.DisableKeyword("_TERRAIN_OVERRIDE_SMOOTHNESS");
}

Shader* FindTerrainShader(const char* name)
{
    // Without a script mapper every lookup yields null, and ResolveShaders then falls through all
    // its steps.
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->LookupShaderByName(name) : nullptr;
}

void ReportMissingTerrainShaders()
{
    ReportMessageOnce(EngineString("Unable to find shaders used for the terrain engine. Please include "
                                   "Nature/Terrain/Diffuse shader in Graphics settings."),
                      kLogModeError, 0);
}

void AddTerrainVector(MaterialPropertyBlock& block, int name, const Vector4f& value)
{
    // The property block takes a pointer to four consecutive floats, so the components are laid
    // out in an array first.
    const float values[4] = {value.x, value.y, value.z, value.w};
    block.AddVector(name, values);
}
