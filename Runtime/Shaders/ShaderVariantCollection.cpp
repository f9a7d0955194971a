/*
 * Keeps, per shader, a sorted list of variants to draw ahead of time, and draws them. Adding,
 * removing, lookup and loading place variants by binary search in the order of
 * VariantInfo::operator<, which also keeps repeats out. Saving and loading go through a parallel
 * stored form made of keyword names and shader references. Warming up finds one pass per variant,
 * puts the variant's mask into the global shader state and draws through ShaderWarmupDraw. Adding,
 * removing or clearing makes the collection due for another warm-up.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderWarmupDraw.h"

namespace
{
Object* ShaderVariantCollectionFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ShaderVariantCollection>(label);
}

bool IsValidPassType(int passType)
{
    // The cast turns a negative pass type into a very large number, so one comparison covers both
    // ends: -1 becomes 4294967295 and fails.
    return static_cast<unsigned>(passType) < static_cast<unsigned>(Glintor::kLightModeCount);
}

// The stored form: keyword names instead of the mask, which depends on the
// order keywords were registered in.
struct StoredVariant
{
    EngineString keywords;
    int passType = 0;

    static const char* GetTypeString() { return "VariantInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keywords, "keywords", kMetaFlagAlignBytes);
        transfer.Transfer(passType, "passType");
    }
};

struct StoredShaderInfo
{
    std::vector<StoredVariant> variants;

    static const char* GetTypeString() { return "ShaderInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Written under the type name "set" although a vector carries it. The order of the stored
        // entries does not matter, as reading sorts them again.
        transfer.TransferWithTypeString(variants, "variants", "set", kNoTransferMetaFlags);
    }
};

struct StoredShaderPair
{
    PPtr<Shader> first;
    StoredShaderInfo second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The pass a variant draws with: the first pass of the passType's light mode
// in the first subshader within the global level of detail that has one.
Glintor::Pass* FindVariantPass(const Glintor::RuntimeShader& runtime, int passType)
{
    const int maximumLOD = Glintor::GetGlobalMaximumShaderLOD();
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        const Glintor::SubShader& sub = runtime.GetSubShader(s);
        if (sub.m_LOD > maximumLOD || sub.m_PassCount <= 0)
            continue;
        // The smaller of the two counts bounds the loop, so a stated count above the vector's size
        // does not index past its end.
        const int count = std::min<int>(sub.m_PassCount, static_cast<int>(sub.m_Passes.size()));
        for (int p = 0; p < count; ++p)
        {
            if (sub.m_Passes[p]->m_State.m_LightMode == passType)
                return sub.m_Passes[p];
        }
    }
    return nullptr;
}
}

// Has to be a strict order that agrees with operator==: the searches find a place by this order
// and then test that place for equality. Words are compared from the highest down, so a difference
// in word 3 outweighs those in words 0 to 2.
bool ShaderVariantCollection::VariantInfo::operator<(const VariantInfo& other) const
{
    if (passType != other.passType)
        return passType < other.passType;
    for (int w = kKeywordMaskWords - 1; w >= 0; --w)
    {
        if (keywords.words[w] != other.keywords.words[w])
            return keywords.words[w] < other.keywords.words[w];
    }
    return false;
}

bool ShaderVariantCollection::VariantInfo::operator==(const VariantInfo& other) const
{
    return passType == other.passType && keywords == other.keywords;
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelIdentifier label) : NamedObject(label), m_IsWarmedUp(false)
{
}

ShaderVariantCollection::~ShaderVariantCollection() {}

template<class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    std::vector<StoredShaderPair> stored;
    // Remapping takes this branch too when it is not a read: the pairs expose each key as a PPtr
    // that the transfer can rewrite.
    if (!transfer.IsReading())
    {
        for (const auto& entry : m_Shaders)
        {
            StoredShaderPair pair;
            pair.first = PPtr<Shader>(entry.first);
            for (const VariantInfo& variant : entry.second.variants)
            {
                StoredVariant out;
                std::string names;
                KeywordMaskToString(variant.keywords, names);
                out.keywords = names.c_str();
                out.passType = variant.passType;
                pair.second.variants.push_back(out);
            }
            stored.push_back(pair);
        }
    }
    transfer.TransferWithTypeString(stored, "m_Shaders", CommonString(map), kNoTransferMetaFlags);
    if (!transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
        return;
    if (transfer.IsRemapPPtrTransfer() && !transfer.IsReading())
    {
        // Keys move to their remapped IDs; the variants stay as they are.
        ShaderMap remapped;
        // The pairs were made by walking m_Shaders, and the map has not changed since, so the same
        // walk meets them in the same order. When two shaders end up under one ID, the first one's
        // variants are kept.
        size_t index = 0;
        for (auto& entry : m_Shaders)
            remapped.emplace(stored[index++].first.GetInstanceID(), std::move(entry.second));
        m_Shaders.swap(remapped);
        return;
    }
    m_Shaders.clear();
    for (const StoredShaderPair& pair : stored)
    {
        ShaderInfo info;
        for (const StoredVariant& in : pair.second.variants)
        {
            VariantInfo variant;
            KeywordMaskFromString(in.keywords.c_str(), variant.keywords);
            variant.passType = in.passType;
            // The stored order followed the masks of the session that wrote it. Here the same
            // names may have other bits, so each variant is placed by its new mask, and one
            // already present is left out.
            std::vector<VariantInfo>::iterator at = std::lower_bound(info.variants.begin(), info.variants.end(), variant);
            if (at == info.variants.end() || !(*at == variant))
                info.variants.insert(at, variant);
        }
        // The first entry of a shader named twice is kept.
        m_Shaders.emplace(pair.first.GetInstanceID(), std::move(info));
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)
INSTANTIATE_OBJECT_TRANSFER(ShaderVariantCollection)

int ShaderVariantCollection::GetVariantCount() const
{
    int count = 0;
    for (const auto& entry : m_Shaders)
        count += static_cast<int>(entry.second.variants.size());
    return count;
}

bool ShaderVariantCollection::Add(Shader* shader, int passType, const KeywordMask& keywords)
{
    if (!IsValidPassType(passType) || shader == nullptr)
        return false;
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    // The subscript makes an entry for a shader met for the first time. Its variant is then new as
    // well, so the insertion below follows and no empty entry is left behind.
    std::vector<VariantInfo>& variants = m_Shaders[shader->GetInstanceID()].variants;
    std::vector<VariantInfo>::iterator at = std::lower_bound(variants.begin(), variants.end(), variant);
    if (at != variants.end() && *at == variant)
        return false;
    variants.insert(at, variant);
    // A repeat has returned above and leaves the flag alone, so a real change is needed to ask for
    // a new warm-up.
    m_IsWarmedUp = false;
    return true;
}

bool ShaderVariantCollection::Remove(Shader* shader, int passType, const KeywordMask& keywords)
{
    if (!IsValidPassType(passType) || shader == nullptr)
        return false;
    // Uses find rather than the subscript, so that asking about an unlisted shader adds no entry
    // for it.
    ShaderMap::iterator entry = m_Shaders.find(shader->GetInstanceID());
    if (entry == m_Shaders.end())
        return false;
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    std::vector<VariantInfo>& variants = entry->second.variants;
    std::vector<VariantInfo>::iterator at = std::lower_bound(variants.begin(), variants.end(), variant);
    if (at == variants.end() || !(*at == variant))
        return false;
    variants.erase(at);
    m_IsWarmedUp = false;
    return true;
}

bool ShaderVariantCollection::Contains(Shader* shader, int passType, const KeywordMask& keywords) const
{
    if (!IsValidPassType(passType) || shader == nullptr)
        return false;
    ShaderMap::const_iterator entry = m_Shaders.find(shader->GetInstanceID());
    if (entry == m_Shaders.end())
        return false;
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    return std::binary_search(entry->second.variants.begin(), entry->second.variants.end(), variant);
}

void ShaderVariantCollection::Clear()
{
    m_Shaders.clear();
    m_IsWarmedUp = false;
}

void ShaderVariantCollection::WarmUp()
{
    if (m_IsWarmedUp)
        return;
    m_IsWarmedUp = true;
    // An empty collection counts as warmed too, without touching the device.
    if (m_Shaders.empty())
        return;
    ShaderWarmupDraw draw;
    if (!draw.Begin(true))
        return;
    Glintor::GlobalShaderState& globals = Glintor::GetGlobalShaderState();
    // Drawing selects by the global mask, so the mask is borrowed here and put back after the
    // loop.
    const KeywordMask savedKeywords = globals.m_Keywords;
    for (const auto& entry : m_Shaders)
    {
        // The key is only an ID: the shader may be gone or have no runtime form, and its variants
        // are then skipped.
        Shader* shader = PPtr<Shader>(entry.first).Dereference();
        const Glintor::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        for (const VariantInfo& variant : entry.second.variants)
        {
            Glintor::Pass* pass = FindVariantPass(*runtime, variant.passType);
            if (pass == nullptr || pass->m_Kind != Glintor::kParserPassNormal)
                continue;
            // The whole mask is replaced, so keywords enabled elsewhere do not mix into the
            // variant.
            globals.m_Keywords = variant.keywords;
            draw.Draw(*pass, *runtime);
        }
    }
    globals.m_Keywords = savedKeywords;
}

KeywordMask KeywordMaskFromNames(const std::vector<std::string>& names)
{
    KeywordMask mask;
    for (const std::string& name : names)
    {
        // For "  FOO\t" first is 2 and last is 4, so the three characters from position 2 are
        // looked up. A name of blanks alone has no first and is passed over.
        const size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const size_t last = name.find_last_not_of(" \t");
        mask.Set(GetOrCreateShaderKeyword(name.substr(first, last - first + 1).c_str()), true);
    }
    return mask;
}

void RegisterClass_ShaderVariantCollection()
{
    // The registration below names NamedObject as the parent, so the parent is registered first
    // unless that has been done.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_ShaderVariantCollection, ClassID_NamedObject, "ShaderVariantCollection",
                          sizeof(ShaderVariantCollection), &ShaderVariantCollectionFactory, false, false);
}
