#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
class Texture;
struct Matrix4x4f;
struct VertexInputBindings;
namespace Glintor
{
class Pass;
class PropertySheet;
class RuntimeShader;
struct GlobalShaderState;
}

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
// what files hold; the runtime sheet is what draws read: a copy of the
// shader's default sheet filled from the saved properties, rebuilt after
// loading, resetting and shader changes. Setters write the saved entry
// only when the name is saved already, and always the runtime sheet;
// getters read the runtime sheet (the texture getter reads the saved
// properties). A material whose shader does not resolve draws with the
// error shader.
class Material : public NamedObject
{
public:
    explicit Material(MemLabelIdentifier label);
    ~Material() override;

    ORVIX_DECLARE_CLASS_ID(Material)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;

    // A new material made from code (a new instance ID, reset, created).
    static Material* Create();
    // The material a renderer's instance of this one starts from, before the
    // instance's name, shader and properties are copied in: an empty material
    // here; kinds with state of their own copy it.
    virtual Material* Clone() { return Create(); }
    // A new material with the source's name, shader and saved properties;
    // keywords, custom queue and lightmap flags are not copied. Null source:
    // an empty material.
    static Material* CreateCopy(const Material* source, int hideFlags);
    // A new material named after the shader (0: none), with that shader.
    static Material* CreateFromShader(int shaderInstanceID, int hideFlags);

    int GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // 0 keeps the runtime sheet as it is; another shader rebuilds it.
    void SetShaderInstanceID(int shaderInstanceID);
    // The runtime shader draws use: m_Shader's, else (with the fallback) the
    // error shader's. Null when neither exists.
    const Glintor::RuntimeShader* GetRuntimeShader(bool errorShaderFallback = true) const;

    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // The custom queue when it is not negative, else the shader's.
    int GetRenderQueue() const;
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

    // The renderer (or other object) this material was instantiated for; 0 for none.
    int GetInstanceOwner() const { return m_InstanceOwner; }

    const OrvixPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    OrvixPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }

    // --- Keywords --------------------------------------------------------------------------------
    // The text as loaded until a keyword operation rewrites it from the mask.
    const EngineString& GetShaderKeywordsText() const { return m_ShaderKeywords; }
    const KeywordMask& GetKeywordMask() const { return m_KeywordMask; }
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name);
    void SetKeywordMask(const KeywordMask& mask);
    void SetShaderKeywordsString(const char* text);
    void GetShaderKeywords(std::vector<std::string>& names) const;
    void SetShaderKeywords(const std::vector<std::string>& names);

    // --- Passes -----------------------------------------------------------------------------------
    // Passes of the active subshader of the runtime shader.
    int GetPassCount() const;
    int GetActiveSubShaderIndex() const;
    // Prepares the pass of the subshader for a draw with the material's
    // keywords added to the state's for the call only (the state's mask is
    // left as it was). The pass's channel assignment, or null when there is
    // no such pass or nothing can draw it.
    const VertexInputBindings* SetPass(int pass, Glintor::GlobalShaderState& keywords, int subShader);
    // Applies the shadow-caster pass of the subshader of the material's own
    // shader (its own, or the one the shader borrows), keywords as SetPass.
    // Null when the shader does not resolve or the subshader casts none.
    const VertexInputBindings* SetShadowCasterPass(int subShader, Glintor::GlobalShaderState& keywords);
    // The same with another shader (replacement shaders): its pass is drawn
    // with this material's keywords, state key and runtime sheet. The
    // material's own shader goes through SetPass and SetShadowCasterPass.
    const VertexInputBindings* SetPassForShader(int pass, const Shader& shader, Glintor::GlobalShaderState& keywords,
                                                int subShader);
    const VertexInputBindings* SetShadowCasterPassForShader(const Shader& shader, Glintor::GlobalShaderState& keywords,
                                                            int subShader);
    // What scripts and command buffers call: the pass is checked against the
    // active subshader's count (reported when outside it) and that same
    // subshader is applied, with the process-wide keyword state.
    const VertexInputBindings* SetPassChecked(int pass);
    // Whether the pass is inside the active subshader's count; an index
    // outside it is reported as SetPassChecked reports it.
    bool CheckPassIndex(int pass) const;
    // Whether the current quality level allows that pass of the active
    // subshader: every option its RequireOptions tag asks for is in
    // GetQualityPassOptionMask. A pass that does not exist asks for none.
    bool IsPassAllowedByQuality(int pass) const;
    // The tag's value in the active subshader (or in every subshader in
    // order); the default when the shader or the tag is missing.
    const char* GetTag(const char* tag, bool activeSubShaderOnly, const char* defaultValue) const;
    uint32_t GetPassStateKey() const { return m_PassStateKey; }
    uint32_t GetShadowCasterStateKey() const { return m_ShadowCasterStateKey; }
    bool AreStateKeysStale() const { return m_StateKeysStale; }
    void UpdateStateKeys();
    void InvalidateStateForProperty(int name);

    // --- Properties by interned name ----------------------------------------------------------
    void SetFloat(int name, float value);
    float GetFloat(int name);
    void SetColor(int name, const ColorRGBAf& color);
    // One component as given; the runtime value is converted whatever the
    // component (animation bindings rely on it).
    void SetColorComponent(int name, int component, float value);
    ColorRGBAf GetColor(int name);
    // Runtime only: matrices are not saved.
    void SetMatrix(int name, const Matrix4x4f& value);
    Matrix4x4f GetMatrix(int name);
    // The saved texture (0 for none); the runtime sheet only binds it while
    // the material's own shader resolves.
    void SetTexture(int name, Object* texture);
    // The saved texture's instance ID; 0 when the name is not saved.
    int GetTextureInstanceID(int name) const;
    void SetTextureOffset(int name, const Vector2f& offset);
    void SetTextureScale(int name, const Vector2f& scale);
    // 0, 1: tiling x, y; 2, 3: offset x, y.
    void SetTextureScaleOffsetComponent(int name, int component, float value);
    Vector2f GetTextureOffset(int name);
    Vector2f GetTextureScale(int name);
    bool HasProperty(int name);
    void SetBuffer(int name, int handle);
    // Floats and vectors of start's runtime sheet t of the way to end's (t clamped to 0..1).
    void Lerp(Material& start, Material& end, float t);

    // A CRC-32 of the shader, the keywords and the saved properties in name
    // order: equal content gives an equal value within one run.
    uint32_t ComputeContentChecksum() const;

    // Copies the source's saved properties and runtime values; the shader,
    // keywords, queue and flags stay.
    void CopyPropertiesFromMaterial(Material& source);

    void RebuildRuntimeSheet();
    void ReleaseRuntimeSheet();
    bool HasRuntimeSheet() const { return m_RuntimeSheet != nullptr; }
    // The runtime sheet, built first when missing; null only while no
    // shader (not even the error shader) can give one.
    Glintor::PropertySheet* GetRuntimeSheet();

private:
    void ResetWithShader(int shaderInstanceID);
    // `drawn` is the shader the pass belongs to (null: the material's own),
    // which a failed draw queues for filtering.
    const VertexInputBindings* ApplyPass(Glintor::Pass& pass, Glintor::GlobalShaderState& keywords, const Shader* drawn,
                                         bool countSetup);
    // The pass the resolved shader lends its subshaders; null without one.
    Glintor::Pass* BorrowedShadowCasterPass() const;
    void SetKeywordBit(const char* name, bool on);

    friend Material* GetInstantiatedMaterial(Material* material, Object* owner);

    PPtr<Shader> m_Shader;                   // 0 for none
    Glintor::PropertySheet* m_RuntimeSheet;  // owned; null until first needed
    int m_CustomRenderQueue;                 // negative: the shader's queue
    int m_InstanceOwner;                     // not serialized
    OrvixPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;           // names separated by single spaces
    KeywordMask m_KeywordMask;               // the same keywords as bits
    uint32_t m_ShadowCasterStateKey;         // 0 while no borrowed shadow caster
    uint32_t m_PassStateKey;                 // 0 until computed
    uint32_t m_LightmapFlags;                // stored, not interpreted
    bool m_StateKeysStale;
};

// The material itself when it was instantiated for the owner already (0
// for no owner); else a copy for the owner named "<name> (Instance)", with
// the shader, runtime values, queue, saved properties and keyword text of
// the source (not the lightmap flags). Without a material an empty material
// is copied. Null only when the copy cannot be made.
Material* GetInstantiatedMaterial(Material* material, Object* owner);

// The process-wide material without a shader that render loops use for
// their own passes (hide flags 61), made on first use.
Material* GetInternalHiddenMaterial();

// The process-wide material of new renderers (hide flags 61), made on first
// use and again when it was destroyed. Without shaders it has none.
Material* GetDefaultMaterial();

// A hash of the material's shader, keywords and saved properties: materials
// that would draw alike hash alike.
uint32_t ComputeMaterialContentHash(const Material& material);
}

void RegisterClass_Material();
