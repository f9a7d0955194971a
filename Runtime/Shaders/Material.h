#pragma once
#include <cstdint>
#include <map>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/EngineString.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Serialization/SerializeMacros.h"

class Shader;
class Texture;
class MaterialRuntimeSheet;

namespace Orvix
{
class Material;
}
template<>
struct PPtrTypeString<Orvix::Material>
{
    static const char* Get() { return "PPtr<Material>"; }
};

// One texture property as a material saves it.
struct OrvixTexEnv
{
    PPtr<Texture> m_Texture; // 0 for none
    Vector2f m_Scale;        // (1, 1) by default
    Vector2f m_Offset;       // (0, 0) by default

    OrvixTexEnv() : m_Scale(1.0f, 1.0f), m_Offset(0.0f, 0.0f) {}
};

// The properties a material stores in files, keyed by the interned property
// name (ShaderPropertyName.h) and kept in the order of that integer. A name
// occurs at most once per map.
struct OrvixPropertySheet
{
    typedef std::map<int, OrvixTexEnv> TexEnvMap;
    typedef std::map<int, float> FloatMap;
    typedef std::map<int, ColorRGBAf> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors; // as given, in gamma space

    void Clear();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "OrvixPropertySheet"; }
};

namespace Orvix
{
// Class 21: named property values for a shader. The saved properties are
// what files hold; the runtime sheet is what draws read, rebuilt from the
// saved properties after loading, resetting and shader changes. Setters
// write the saved entry only when the name is saved already, and always the
// runtime sheet; getters read the runtime sheet (the texture getter reads
// the saved properties).
//
// The shader classes are not built yet: m_Shader is a reference that may
// name nothing, and the runtime sheet is a plain value store without a
// shader's declarations or defaults. A name counts as a colour in the sheet
// once it was given a colour (saved or set).
class Material : public NamedObject
{
public:
    explicit Material(MemLabelIdentifier label);
    ~Material() override;

    int GetClassIDVirtual() const override { return ClassID_Material; }
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;

    // A new material made from code (a new instance ID, reset, created).
    static Material* Create();
    // A new material with the source's name, shader and saved properties;
    // keywords, custom queue and lightmap flags are not copied. Null source:
    // an empty material.
    static Material* CreateCopy(const Material* source, int hideFlags);

    int GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // 0 keeps the runtime sheet as it is; another shader rebuilds it.
    void SetShaderInstanceID(int shaderInstanceID);

    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    const EngineString& GetShaderKeywordsText() const { return m_ShaderKeywords; }

    // The renderer (or other object) this material was instantiated for; 0 for none.
    int GetInstanceOwner() const { return m_InstanceOwner; }

    const OrvixPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    OrvixPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }

    // --- Properties by interned name ----------------------------------------------------------
    void SetFloat(int name, float value);
    float GetFloat(int name);
    void SetColor(int name, const ColorRGBAf& color);
    ColorRGBAf GetColor(int name);
    void SetTextureOffset(int name, const Vector2f& offset);
    void SetTextureScale(int name, const Vector2f& scale);
    Vector2f GetTextureOffset(int name);
    Vector2f GetTextureScale(int name);
    bool HasProperty(int name);

    // Copies the source's saved properties and runtime values; the shader,
    // keywords, queue and flags stay.
    void CopyPropertiesFromMaterial(Material& source);

    void RebuildRuntimeSheet();
    void ReleaseRuntimeSheet();
    bool HasRuntimeSheet() const { return m_RuntimeSheet != nullptr; }

private:
    MaterialRuntimeSheet& GetRuntimeSheet();
    void ResetWithShader(int shaderInstanceID);

    friend Material* GetInstantiatedMaterial(Material* material, Object* owner);

    PPtr<Shader> m_Shader;               // 0 for none
    MaterialRuntimeSheet* m_RuntimeSheet; // owned; null until first needed
    int m_CustomRenderQueue;             // negative: the shader's queue
    int m_InstanceOwner;                 // not serialized
    OrvixPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;       // names separated by single spaces
    uint32_t m_LightmapFlags;            // stored, not interpreted
};

// The material itself when it was instantiated for the owner already (0
// for no owner); else a copy for the owner named "<name> (Instance)", with
// the shader, runtime values, queue, saved properties and keyword text of
// the source (not the lightmap flags). Without a material an empty material
// is copied. Null only when the copy cannot be made.
Material* GetInstantiatedMaterial(Material* material, Object* owner);

// The process-wide material of new renderers (hide flags 61), made on first
// use and again when it was destroyed. Without shaders it has none.
Material* GetDefaultMaterial();
}

void RegisterClass_Material();
