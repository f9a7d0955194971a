#include "Runtime/Shaders/Material.h"

#include <string>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Shaders/MaterialRuntimeSheet.h"

namespace
{
// Hide flags of the process-wide default material.
const int kDefaultMaterialHideFlags = 61;
const uint32_t kDefaultLightmapFlags = 5;
// The name a material made for a shader takes; without shaders the default
// material keeps the name of the shader it will use.
const char* const kDefaultMaterialName = "Standard";

Object* MaterialFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Orvix::Material>(label);
}

PPtr<Orvix::Material> s_DefaultMaterial;
}

void OrvixPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

namespace Orvix
{
Material::Material(MemLabelIdentifier label)
    : NamedObject(label), m_RuntimeSheet(nullptr), m_CustomRenderQueue(-1), m_InstanceOwner(0),
      m_LightmapFlags(kDefaultLightmapFlags)
{
}

Material::~Material()
{
    ReleaseRuntimeSheet();
}

Material* Material::Create()
{
    Material* material = NewObjectWithLabel<Material>(kMemBaseObject);
    if (material == nullptr || Object::AssignNewInstanceID(material) == nullptr)
        return nullptr;
    material->Reset();
    material->OnCreatedOrLoaded(kAwakeInstantiated);
    return material;
}

Material* Material::CreateCopy(const Material* source, int hideFlags)
{
    Material* copy = Create();
    if (copy == nullptr)
        return nullptr;
    copy->SetHideFlags(hideFlags);
    if (source != nullptr)
    {
        copy->SetName(source->GetName());
        copy->m_Shader = source->m_Shader;
        copy->m_SavedProperties = source->m_SavedProperties;
    }
    copy->RebuildRuntimeSheet();
    return copy;
}

void Material::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    RebuildRuntimeSheet();
}

void Material::Reset()
{
    NamedObject::Reset();
    ResetWithShader(m_Shader.GetInstanceID());
}

void Material::ResetWithShader(int shaderInstanceID)
{
    m_CustomRenderQueue = -1;
    ReleaseRuntimeSheet();
    m_SavedProperties.Clear();
    m_Shader.SetInstanceID(shaderInstanceID);
    RebuildRuntimeSheet();
}

void Material::SetShaderInstanceID(int shaderInstanceID)
{
    if (shaderInstanceID == 0)
    {
        m_Shader.SetInstanceID(0);
        return;
    }
    m_Shader.SetInstanceID(shaderInstanceID);
    RebuildRuntimeSheet();
}

void Material::ReleaseRuntimeSheet()
{
    delete m_RuntimeSheet;
    m_RuntimeSheet = nullptr;
}

// The saved values, colours marked, enter a new sheet. A shader would add
// its declared properties and defaults first.
void Material::RebuildRuntimeSheet()
{
    ReleaseRuntimeSheet();
    MaterialRuntimeSheet* sheet = new MaterialRuntimeSheet();
    for (const OrvixPropertySheet::FloatMap::value_type& entry : m_SavedProperties.m_Floats)
        sheet->floats[entry.first] = entry.second;
    for (const OrvixPropertySheet::ColorMap::value_type& entry : m_SavedProperties.m_Colors)
    {
        sheet->colorNames.insert(entry.first);
        sheet->vectors[entry.first] = ColorToRuntimeSpace(entry.second);
    }
    for (const OrvixPropertySheet::TexEnvMap::value_type& entry : m_SavedProperties.m_TexEnvs)
    {
        MaterialRuntimeSheet::TextureBinding& binding = sheet->textures[entry.first];
        binding.textureInstanceID = entry.second.m_Texture.GetInstanceID();
        binding.scale = entry.second.m_Scale;
        binding.offset = entry.second.m_Offset;
    }
    m_RuntimeSheet = sheet;
}

MaterialRuntimeSheet& Material::GetRuntimeSheet()
{
    if (m_RuntimeSheet == nullptr)
        RebuildRuntimeSheet();
    return *m_RuntimeSheet;
}

void Material::CopyPropertiesFromMaterial(Material& source)
{
    if (&source != this)
        m_SavedProperties = source.m_SavedProperties;
    MaterialRuntimeSheet* copy = new MaterialRuntimeSheet(source.GetRuntimeSheet());
    ReleaseRuntimeSheet();
    m_RuntimeSheet = copy;
}

Material* GetDefaultMaterial()
{
    if (Material* existing = s_DefaultMaterial.Dereference())
        return existing;
    Material* material = Material::Create();
    if (material == nullptr)
        return nullptr;
    material->SetName(kDefaultMaterialName);
    material->SetHideFlags(kDefaultMaterialHideFlags);
    s_DefaultMaterial = material;
    return material;
}

Material* GetInstantiatedMaterial(Material* material, Object* owner)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_InstanceOwner == ownerID)
        return material;

    Material* copy = Material::Create();
    if (copy == nullptr)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_InstanceOwner = ownerID;
    copy->ReleaseRuntimeSheet();
    if (material->m_RuntimeSheet != nullptr)
        copy->m_RuntimeSheet = new MaterialRuntimeSheet(*material->m_RuntimeSheet);
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    return copy;
}
}

void RegisterClass_Material()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Material, ClassID_NamedObject, "Material", sizeof(Orvix::Material), MaterialFactory,
                          false, false);
}
