/*
 * Turns a material's shader reference, saved property values and keywords into the runtime data a
 * draw needs. The runtime sheet is built from the saved values and the shader's defaults, and the
 * state keys are computed from that sheet. Choosing a new shader rebuilds the sheet, while keyword
 * and property changes just mark the keys stale, and ApplyPass refreshes them before it applies a
 * pass. The SetPass functions find a pass and hand it to ApplyPass, which merges keywords for that
 * call. Shared default materials, per-owner copies and content hashes are built on top of this.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PassState.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/MaterialSavedProperties.h"
#include "Runtime/Shaders/MaterialShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Hide flags of the process-wide default material.
const int kDefaultMaterialHideFlags = 61;
const uint32_t kDefaultLightmapFlags = 5;
// The shader the default material uses.
const char* const kDefaultMaterialName = "Standard";

Object* MaterialFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Orvix::Material>(label);
}

// Filled on first use. The getters make the material again when the reference no longer resolves,
// so callers should ask each time instead of keeping the pointer.
PPtr<Orvix::Material> s_DefaultMaterial;
PPtr<Orvix::Material> s_HiddenMaterial;

// Feeds the value's raw bytes to the CRC, so T must have no padding, whose contents are not
// defined. Callers cast IDs to int32_t, which fixes the number of bytes.
template<class T>
uint32_t AddToChecksum(uint32_t crc, const T& value)
{
    return CRC32Update(crc, &value, sizeof(value));
}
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
      m_ShadowCasterStateKey(0), m_PassStateKey(0), m_LightmapFlags(kDefaultLightmapFlags), m_StateKeysStale(false)
{
}

Material::~Material()
{
    ReleaseRuntimeSheet();
}

// Null when the allocation or the instance ID fails. Reset comes first and gives the default
// state; OnCreatedOrLoaded then rebuilds the sheet, so the result can be used at once.
Material* Material::Create()
{
    Material* material = NewObjectWithLabel<Material>(kMemBaseObject);
    if (material == nullptr || Object::AssignNewInstanceID(material) == nullptr)
        return nullptr;
    material->Reset();
    material->OnCreatedOrLoaded(kAwakeInstantiated);
    return material;
}

// A null source gives a new material with the hide flags set. Name, shader and saved properties
// are copied; keywords and the custom queue keep their new-material values.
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
        // Create has already built a sheet, which can add shader defaults to the saved values;
        // they are cleared so that they do not mix with the source's.
        copy->m_SavedProperties.Clear();
        MergeSavedProperties(copy->m_SavedProperties, source->m_SavedProperties);
    }
    copy->RebuildRuntimeSheet();
    return copy;
}

Material* Material::CreateFromShader(int shaderInstanceID, int hideFlags)
{
    Material* material = Create();
    if (material == nullptr)
        return nullptr;
    material->SetName(GetMaterialShaderName(shaderInstanceID));
    material->SetHideFlags(hideFlags);
    material->m_Shader.SetInstanceID(shaderInstanceID);
    material->RebuildRuntimeSheet();
    return material;
}

void Material::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // The text is the saved form and the mask is derived from it. The mask has to be ready before
    // the rebuild, because the shadow caster key is computed from it.
    KeywordMaskFromString(m_ShaderKeywords.c_str(), m_KeywordMask);
    ReleaseRuntimeSheet();
    RebuildRuntimeSheet();
}

void Material::Reset()
{
    NamedObject::Reset();
    ResetWithShader(m_Shader.GetInstanceID());
}

// Keeps the keyword text and parses it again, but drops the custom queue and the saved values; the
// rebuild then fills in the new shader's defaults.
void Material::ResetWithShader(int shaderInstanceID)
{
    m_CustomRenderQueue = -1;
    ReleaseRuntimeSheet();
    m_SavedProperties.Clear();
    m_Shader.SetInstanceID(shaderInstanceID);
    KeywordMaskFromString(m_ShaderKeywords.c_str(), m_KeywordMask);
    RebuildRuntimeSheet();
}

void Material::SetShaderInstanceID(int shaderInstanceID)
{
    // ID 0 only drops the reference. The runtime sheet stays as it was until something rebuilds
    // it.
    if (shaderInstanceID == 0)
    {
        m_Shader.SetInstanceID(0);
        return;
    }
    m_Shader.SetInstanceID(shaderInstanceID);
    RebuildRuntimeSheet();
}

// Without the fallback, null tells the caller that the material's own shader did not resolve.
// State keys and tags are looked up this way, so they do not come from the error shader.
const Glintor::RuntimeShader* Material::GetRuntimeShader(bool errorShaderFallback) const
{
    const Glintor::RuntimeShader* own = ResolveMaterialRuntimeShader(m_Shader.GetInstanceID());
    if (own != nullptr || !errorShaderFallback)
        return own;
    return Glintor::GetErrorRuntimeShader();
}

int Material::GetRenderQueue() const
{
    // Any value from 0 up overrides the shader: a custom queue of 0 gives 0, while -1 falls
    // through to the shader's queue.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Glintor::RuntimeShader* shader = GetRuntimeShader();
    return shader != nullptr ? shader->m_Queue : Glintor::kDefaultRenderQueue;
}

void Material::ReleaseRuntimeSheet()
{
    delete m_RuntimeSheet;
    m_RuntimeSheet = nullptr;
}

void Material::RebuildRuntimeSheet()
{
    ReleaseRuntimeSheet();
    const Glintor::RuntimeShader* shader = GetRuntimeShader();
    if (shader == nullptr)
    {
        // Not even the error shader is loaded (tools, data without shaders):
        // the saved values stand as they are, colours marked, so scripts and
        // tools still read back what they set.
        m_RuntimeSheet = CreateUndeclaredSheet(m_SavedProperties);
        return;
    }
    // A fresh sheet made by the shader, then overlaid with the saved values. Missing saved entries
    // are filled from the defaults first, and the keys come last since they depend on the finished
    // sheet.
    m_RuntimeSheet = shader->CreateMaterialSheet();
    if (shader->m_DefaultSheet != nullptr)
        AddMissingSavedProperties(m_SavedProperties, *shader->m_DefaultSheet);
    ApplySavedProperties(m_SavedProperties, *m_RuntimeSheet);
    UpdateStateKeys();
}

Glintor::PropertySheet* Material::GetRuntimeSheet()
{
    if (m_RuntimeSheet == nullptr)
        RebuildRuntimeSheet();
    return m_RuntimeSheet;
}

// Keys drop to 0 and the stale mark is cleared before anything can return early, so a material
// whose own shader does not resolve ends with zero keys instead of old ones.
void Material::UpdateStateKeys()
{
    m_ShadowCasterStateKey = 0;
    m_PassStateKey = 0;
    m_StateKeysStale = false;
    Glintor::RuntimeShader* shader = const_cast<Glintor::RuntimeShader*>(GetRuntimeShader(false));
    if (shader == nullptr || m_RuntimeSheet == nullptr)
        return;
    Glintor::GlobalShaderState& globals = Glintor::GetGlobalShaderState();
    if (Glintor::Pass* caster = BorrowedShadowCasterPass())
        m_ShadowCasterStateKey = caster->ComputeShadowCasterKey(m_KeywordMask, m_RuntimeSheet, globals);
    m_PassStateKey = Glintor::ComputeStateKey(shader->m_StateProperties, m_RuntimeSheet, globals);
    shader->PrepareStateKeys(m_PassStateKey, m_RuntimeSheet);
}

// Just sets the mark, so changing ten properties between draws costs one recompute in ApplyPass. A
// property that neither the borrowed shadow caster nor the shader lists as a state property leaves
// the keys valid.
void Material::InvalidateStateForProperty(int name)
{
    const Glintor::RuntimeShader* shader = GetRuntimeShader(false);
    if (shader == nullptr || m_RuntimeSheet == nullptr)
        return;
    if (const Glintor::Pass* caster = BorrowedShadowCasterPass())
    {
        const std::vector<int>& casterNames = caster->m_State.GetStateProperties();
        if (std::find(casterNames.begin(), casterNames.end(), name) != casterNames.end())
        {
            m_StateKeysStale = true;
            return;
        }
    }
    const std::vector<int>& names = shader->m_StateProperties;
    if (std::find(names.begin(), names.end(), name) != names.end())
        m_StateKeysStale = true;
}

Glintor::Pass* Material::BorrowedShadowCasterPass() const
{
    const Shader* shader = m_Shader.Dereference();
    return shader != nullptr ? shader->GetBorrowedShadowCasterPass() : nullptr;
}

// --- Passes -----------------------------------------------------------------------------------

int Material::GetActiveSubShaderIndex() const
{
    const Glintor::RuntimeShader* shader = GetRuntimeShader();
    return shader != nullptr ? shader->m_ActiveSubShader : 0;
}

int Material::GetPassCount() const
{
    const Glintor::RuntimeShader* shader = GetRuntimeShader();
    if (shader == nullptr || shader->m_ActiveSubShader < 0 || shader->m_ActiveSubShader >= shader->GetSubShaderCount())
        return 0;
    return shader->GetSubShader(shader->m_ActiveSubShader).m_PassCount;
}

const VertexInputBindings* Material::SetPass(int pass, Glintor::GlobalShaderState& keywords, int subShader)
{
    const Glintor::RuntimeShader* shader = GetRuntimeShader();
    if (shader == nullptr || subShader < 0 || subShader >= shader->GetSubShaderCount())
        return nullptr;
    Glintor::SubShader& sub = shader->GetSubShader(subShader);
    if (pass < 0 || pass >= static_cast<int>(sub.m_Passes.size()))
        return nullptr;

    return ApplyPass(*sub.m_Passes[pass], keywords, nullptr, true);
}

// Draws with another shader's pass but with this material's sheet and keywords. For the material's
// own shader the plain SetPass path is taken, which does count the set-up.
const VertexInputBindings* Material::SetPassForShader(int pass, const Shader& shader,
                                                      Glintor::GlobalShaderState& keywords, int subShader)
{
    if (&shader == m_Shader.Dereference())
        return SetPass(pass, keywords, subShader);
    const Glintor::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr || pass < 0 || pass >= shader.GetPassCount(subShader))
        return nullptr;
    // Replacement draws are not counted as pass set-ups.
    return ApplyPass(*runtime->GetSubShader(subShader).m_Passes[pass], keywords, &shader, false);
}

const VertexInputBindings* Material::SetShadowCasterPassForShader(const Shader& shader,
                                                                  Glintor::GlobalShaderState& keywords, int subShader)
{
    if (&shader == m_Shader.Dereference())
        return SetShadowCasterPass(subShader, keywords);
    int passIndex = 0;
    Glintor::Pass* pass = shader.GetShadowCasterPass(subShader, passIndex);
    return pass != nullptr ? ApplyPass(*pass, keywords, &shader, true) : nullptr;
}

// The material's keywords join the state's for this call only; the saved
// mask goes back bit for bit whatever the pass does.
const VertexInputBindings* Material::ApplyPass(Glintor::Pass& pass, Glintor::GlobalShaderState& keywords,
                                               const Shader* drawn, bool countSetup)
{
    const KeywordMask saved = keywords.m_Keywords;
    const int words = GetShaderKeywordWordCount();
    // The bits are combined by OR, so a material can add keywords but not switch the caller's off:
    // 0101 from the caller and 0010 from the material give 0111. The loop stops at the words in
    // use or the array's size, whichever is less.
    for (int i = 0; i < words && i < kKeywordMaskWords; ++i)
        keywords.m_Keywords.words[i] = m_KeywordMask.words[i] | saved.words[i];
    // The sheet must exist before the keys are refreshed: without one UpdateStateKeys returns
    // early, leaving keys of 0 and no stale mark.
    if (m_RuntimeSheet == nullptr)
        RebuildRuntimeSheet();
    if (m_StateKeysStale)
        UpdateStateKeys();
    if (countSetup && IsGfxDevicePresent())
        GetGfxDevice().CountPassSetup();
    int outcome = Glintor::kProgramsReady;
    const VertexInputBindings* bindings = pass.Apply(m_PassStateKey, m_RuntimeSheet, keywords, &outcome);
    keywords.m_Keywords = saved;
    // Looked up only for a pass that could not draw with its own programs.
    if (outcome != Glintor::kProgramsReady)
        if (const Shader* shader = drawn != nullptr ? drawn : m_Shader.Dereference())
            QueueShaderAfterDraw(*shader, outcome);
    return bindings;
}

const VertexInputBindings* Material::SetShadowCasterPass(int subShader, Glintor::GlobalShaderState& keywords)
{
    Shader* shader = m_Shader.Dereference();
    int passIndex = 0;
    Glintor::Pass* pass = shader != nullptr ? shader->GetShadowCasterPass(subShader, passIndex) : nullptr;
    return pass != nullptr ? ApplyPass(*pass, keywords, nullptr, true) : nullptr;
}

bool Material::CheckPassIndex(int pass) const
{
    // Valid indices run from 0 to passCount - 1: with 2 passes, index 2 is refused and reported.
    // The message is cut to fit 512 bytes, terminator included.
    const int passCount = GetPassCount();
    if (pass >= 0 && pass < passCount)
        return true;
    char message[512];
    snprintf(message, sizeof(message), "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
             pass, GetName(), passCount);
    ErrorStringWithContext(message, GetInstanceID());
    return false;
}

const VertexInputBindings* Material::SetPassChecked(int pass)
{
    if (!CheckPassIndex(pass))
        return nullptr;
    return SetPass(pass, Glintor::GetGlobalShaderState(), GetActiveSubShaderIndex());
}

bool Material::IsPassAllowedByQuality(int pass) const
{
    const Glintor::RuntimeShader* shader = GetRuntimeShader();
    if (shader == nullptr || shader->m_ActiveSubShader < 0 || shader->m_ActiveSubShader >= shader->GetSubShaderCount())
        return true;
    const Glintor::SubShader& sub = shader->GetSubShader(shader->m_ActiveSubShader);
    if (pass < 0 || pass >= sub.m_PassCount || pass >= static_cast<int>(sub.m_Passes.size()))
        return true;
    const unsigned required = static_cast<unsigned>(sub.m_Passes[pass]->GetRequiredOptions());
    // True when the quality mask covers each option the pass requires: required 0110 with mask
    // 0010 leaves 0100, so the pass is refused.
    return (required & ~GetRenderSettingsServices().GetQualityPassOptionMask()) == 0;
}

const char* Material::GetTag(const char* tag, bool activeSubShaderOnly, const char* defaultValue) const
{
    const Glintor::RuntimeShader* shader = GetRuntimeShader(false);
    if (shader == nullptr || tag == nullptr)
        return defaultValue;
    const int value = shader->FindTag(GetShaderTagID(tag), activeSubShaderOnly);
    return value >= 0 ? GetShaderTagName(value) : defaultValue;
}

// --- Keywords --------------------------------------------------------------------------------

void Material::SetKeywordBit(const char* name, bool on)
{
    const int keyword = GetOrCreateShaderKeyword(name);
    if (keyword < 0 || m_KeywordMask.Has(keyword) == on)
        return;
    // Edits a copy: changed in place, the mask would equal the argument, and SetKeywordMask would
    // return before updating the text and the stale mark.
    KeywordMask mask = m_KeywordMask;
    mask.Set(keyword, on);
    SetKeywordMask(mask);
}

void Material::EnableKeyword(const char* name)
{
    SetKeywordBit(name, true);
}

void Material::DisableKeyword(const char* name)
{
    SetKeywordBit(name, false);
}

bool Material::IsKeywordEnabled(const char* name)
{
    return m_KeywordMask.Has(GetOrCreateShaderKeyword(name));
}

// Keeps three things in step: the mask, the saved text written from it and the stale mark. An
// equal mask returns early, which spares a key recompute.
void Material::SetKeywordMask(const KeywordMask& mask)
{
    if (mask == m_KeywordMask)
        return;
    m_KeywordMask = mask;
    std::string text;
    KeywordMaskToString(m_KeywordMask, text);
    m_ShaderKeywords = text.c_str();
    m_StateKeysStale = true;
}

void Material::SetShaderKeywordsString(const char* text)
{
    KeywordMask mask;
    KeywordMaskFromString(text, mask);
    SetKeywordMask(mask);
}

void Material::GetShaderKeywords(std::vector<std::string>& names) const
{
    KeywordMaskToNames(m_KeywordMask, names);
}

void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    std::string text;
    SortAndJoinKeywordNames(names, text);
    SetShaderKeywordsString(text.c_str());
}

// Takes over the saved values and the runtime sheet; shader, keywords and custom queue stay this
// material's own. `source` is not const because its sheet may have to be built first.
void Material::CopyPropertiesFromMaterial(Material& source)
{
    if (&source != this)
        m_SavedProperties = source.m_SavedProperties;
    Glintor::PropertySheet* sourceSheet = source.GetRuntimeSheet();
    // Copied before the release, since `source` may be this material and its sheet would already
    // be gone.
    Glintor::PropertySheet* copy = sourceSheet != nullptr ? new Glintor::PropertySheet(*sourceSheet) : nullptr;
    ReleaseRuntimeSheet();
    m_RuntimeSheet = copy;
    m_StateKeysStale = true;
}

// Covers shader, keywords and saved properties, but not the name or the custom queue. Keywords
// enter as mask bits, so the result depends on how keywords are numbered;
// ComputeMaterialContentHash uses their text instead.
uint32_t Material::ComputeContentChecksum() const
{
    uint32_t crc = CRC32Init();
    crc = AddToChecksum(crc, static_cast<int32_t>(m_Shader.GetInstanceID()));
    crc = AddToChecksum(crc, m_KeywordMask);
    for (const OrvixPropertySheet::TexEnvMap::value_type& entry : m_SavedProperties.m_TexEnvs)
    {
        crc = AddToChecksum(crc, static_cast<int32_t>(entry.first));
        crc = AddToChecksum(crc, entry.second.m_Scale);
        crc = AddToChecksum(crc, entry.second.m_Offset);
        crc = AddToChecksum(crc, static_cast<int32_t>(entry.second.m_Texture.GetInstanceID()));
    }
    for (const OrvixPropertySheet::FloatMap::value_type& entry : m_SavedProperties.m_Floats)
    {
        crc = AddToChecksum(crc, static_cast<int32_t>(entry.first));
        crc = AddToChecksum(crc, entry.second);
    }
    for (const OrvixPropertySheet::ColorMap::value_type& entry : m_SavedProperties.m_Colors)
    {
        crc = AddToChecksum(crc, static_cast<int32_t>(entry.first));
        crc = AddToChecksum(crc, entry.second);
    }
    return CRC32Finish(crc);
}

Material* GetInternalHiddenMaterial()
{
    if (Material* existing = s_HiddenMaterial.Dereference())
        return existing;
    Material* material = Material::Create();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(kDefaultMaterialHideFlags);
    s_HiddenMaterial = material;
    return material;
}

Material* GetDefaultMaterial()
{
    if (Material* existing = s_DefaultMaterial.Dereference())
        return existing;
    Material* material = Material::CreateFromShader(FindMaterialShaderByName(kDefaultMaterialName),
                                                    kDefaultMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(kDefaultMaterialName);
    s_DefaultMaterial = material;
    return material;
}

// Gives `owner` a material marked as its own, with the default one standing in for null. For an
// owner with ID 42, a material whose m_InstanceOwner is 0 is copied and the copy marked 42;
// passing that copy in again returns it as it is.
Material* GetInstantiatedMaterial(Material* material, Object* owner)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_InstanceOwner == ownerID)
        return material;

    Material* copy = material->Clone();
    if (copy == nullptr)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_InstanceOwner = ownerID;
    // The clone's sheet is replaced by a copy of the source's current one. If the source has none,
    // it stays null and is built on demand. The keys and the stale mark are copied along with it,
    // so a pending recompute carries over.
    copy->ReleaseRuntimeSheet();
    if (material->m_RuntimeSheet != nullptr)
        copy->m_RuntimeSheet = new Glintor::PropertySheet(*material->m_RuntimeSheet);
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_KeywordMask = material->m_KeywordMask;
    copy->m_ShadowCasterStateKey = material->m_ShadowCasterStateKey;
    copy->m_PassStateKey = material->m_PassStateKey;
    copy->m_StateKeysStale = material->m_StateKeysStale;
    return copy;
}
}

// Material names NamedObject as its base class, so that class is registered first if it has no
// record yet.
void RegisterClass_Material()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Material, ClassID_NamedObject, "Material", sizeof(Orvix::Material), MaterialFactory,
                          false, false);
}

namespace
{
// Mixes in raw bytes one at a time, XOR before multiply as in FNV-1a, so the order of values
// matters. T must have no padding, and the byte order is the machine's.
template<class T>
void MixContentHash(uint32_t& hash, const T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 16777619u;
}
}

namespace Orvix
{
// Each step starts from the previous hash, so reordering the steps changes the result for the same
// material. Stored values enter by their bytes, not by numeric equality: a float of 0.0 and one of
// -0.0 are different input.
uint32_t ComputeMaterialContentHash(const Material& material)
{
    uint32_t hash = 2166136261u;
    MixContentHash(hash, material.GetShaderInstanceID());
    for (char c : material.GetShaderKeywordsText())
        MixContentHash(hash, c);
    const OrvixPropertySheet& saved = material.GetSavedProperties();
    for (const auto& entry : saved.m_TexEnvs)
    {
        MixContentHash(hash, entry.first);
        MixContentHash(hash, entry.second.m_Texture.GetInstanceID());
        MixContentHash(hash, entry.second.m_Scale);
        MixContentHash(hash, entry.second.m_Offset);
    }
    for (const auto& entry : saved.m_Floats)
    {
        MixContentHash(hash, entry.first);
        MixContentHash(hash, entry.second);
    }
    for (const auto& entry : saved.m_Colors)
    {
        MixContentHash(hash, entry.first);
        MixContentHash(hash, entry.second);
    }
    return hash;
}
}
