#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class MaterialPropertyBlock;
class Shader;
class TerrainData;
namespace Orvix
{
class Material;
}

// The shader names of one terrain material type: first pass, add pass, base map.
struct TerrainShaderNames
{
    const char* firstPass;
    const char* addPass;
    const char* baseMap;
};

// The row of a material type; types above 3 (and 3, the custom type) use type 1's.
const TerrainShaderNames& GetTerrainShaderNames(int materialType);

// A shader by the name its source declares; null when the build has none.
Shader* FindTerrainShader(const char* name);
// Once per run: the terrain could not find a shader and uses "Diffuse".
void ReportMissingTerrainShaders();
// Adds a four-float value to a property block.
void AddTerrainVector(MaterialPropertyBlock& block, int name, const Vector4f& value);

// Destroys a material the terrain made for itself and forgets it.
void DestroyTerrainMaterial(Orvix::Material*& material);

// A hash of a material's shader, keywords and saved properties.
uint32_t ComputeTerrainMaterialHash(const Orvix::Material& material);

// The materials a terrain's patches are drawn with: one pass material per
// alphamap texture (four layers each, at most eight) and one base-map
// material for distant patches, kept in step with the terrain data's layers.
class TerrainMaterialSet
{
public:
    TerrainMaterialSet(TerrainData* data, Orvix::Material* materialTemplate, const TerrainShaderNames& names,
                       ColorRGBA32 legacySpecular, float legacyShininess, float defaultSmoothness);
    ~TerrainMaterialSet();
    TerrainMaterialSet(const TerrainMaterialSet&) = delete;
    TerrainMaterialSet& operator=(const TerrainMaterialSet&) = delete;

    void SetTerrainData(TerrainData* data);
    void SetTemplateAndShaderNames(Orvix::Material* materialTemplate, const TerrainShaderNames& names);
    void SetLegacySpecular(ColorRGBA32 specular, float shininess);
    // Negative: no override.
    void SetDefaultSmoothness(float smoothness);
    void Update();

    int GetPassMaterialCount() const;
    Orvix::Material* GetPassMaterial(int pass) const { return m_PassMaterials[pass]; }
    Orvix::Material* GetBasemapMaterial() const { return m_BasemapMaterial; }

    enum { kMaxPasses = 8 };

private:
    void ResolveShaders();
    void Release();
    void UpdatePassMaterials(Orvix::Material* changedTemplate, bool builtIn);
    void UpdateBasemapMaterial(Orvix::Material* changedTemplate, bool builtIn);
    void ApplyLegacyValues(Orvix::Material& material);

    PPtr<TerrainData> m_TerrainData;
    PPtr<Orvix::Material> m_Template;
    uint32_t m_TemplateHash = 0xFFFFFFFFu;
    const TerrainShaderNames* m_Names;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    float m_DefaultSmoothness;
    Shader* m_BasemapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Orvix::Material* m_PassMaterials[kMaxPasses] = {};
    Orvix::Material* m_BasemapMaterial = nullptr;
};
