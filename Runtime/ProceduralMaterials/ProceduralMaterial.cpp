#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceInputTransfer.h"
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/ProceduralMaterials/SubstancePreset.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

namespace
{
Object* ProceduralMaterialFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ProceduralMaterial>(label);
}

// Linking passes run one at a time: the linker callback reads one
// process-wide pointer to the material being pushed.
std::mutex& LinkingPassMutex()
{
    static std::mutex mutex;
    return mutex;
}
ProceduralMaterial* s_PushedMaterial = nullptr;

int OutputFormatCode(int textureFormat)
{
    switch (textureFormat)
    {
    case 10: return 1;
    case 12: return 17;
    case 32:
    case 33: return 7;
    case 34: return 11;
    default: return 0;
    }
}

SubstanceContext* EngineContext()
{
    static SubstanceContext* context = [] {
        SubstanceContext* c = nullptr;
        return substanceContextInit(&c, nullptr, kProceduralEngineVersion, nullptr) == 0 ? c : nullptr;
    }();
    return context;
}

struct ChannelEntry
{
    uint32_t uid, channel;
    float inverted, asIs;
};
} // namespace

// The linker callback and the steps of a pass, with access to the material.
struct ProceduralLinking
{
    static void OnUIDChanged(SubstanceLinkerHandle*, unsigned kind, unsigned oldUID, unsigned newUID)
    {
        ProceduralMaterial* m = s_PushedMaterial;
        if (!m)
            return;
        if (kind == 0)
        {
            for (ProceduralTexture* t : m->m_TextureOutputs)
                if (t && t->GetPackageUID() == oldUID)
                    t->SetCurrentUID(newUID);
        }
        else if (kind == 1)
        {
            for (SubstanceInput& input : m->m_Inputs)
                if (input.internalIdentifier == oldUID)
                {
                    input.linkedIdentifier = newUID;
                    break;
                }
        }
    }

    static int ShuffleOutputs(SubstanceLinkerHandle* linker, ProceduralMaterial& m)
    {
        for (ProceduralTexture* t : m.m_TextureOutputs)
        {
            t->SetPreFormatUID(t->GetCurrentUID());
            ChannelEntry entries[4];
            uint32_t apply = 0;
            for (uint32_t c = 0; c < 4; ++c)
                entries[c] = ChannelEntry{t->GetCurrentUID(), c, 0.0f, 1.0f};
            if (t->GetUsageMode() == 4)
            {
                // Plain normal map: green inverted.
                apply = 1;
                entries[1].inverted = 1.0f;
                entries[1].asIs = 0.0f;
            }
            uint8_t table[68];
            std::memcpy(table, entries, 64);
            std::memcpy(table + 64, &apply, 4);
            unsigned uid = 0;
            int result = substanceLinkerHandleSetOutputFormat(linker, &uid, OutputFormatCode(t->GetTextureFormat()),
                                                              t->GetMipmaps(), 2, table);
            if (result != 0)
                return result;
            t->SetCurrentUID(uid);
        }
        return 0;
    }

    static void Pack(const std::vector<ProceduralMaterial*>& materials)
    {
        if (materials.empty())
            return;
        std::lock_guard<std::mutex> pass(LinkingPassMutex());
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        auto release = [&] {
            if (linker)
                substanceLinkerHandleRelease(linker);
            if (context)
                substanceLinkerContextRelease(context);
            linker = nullptr;
            context = nullptr;
            s_PushedMaterial = nullptr;
            for (ProceduralMaterial* m : materials)
                if (m->m_Package)
                {
                    m->m_Package->m_Pushed = false;
                    m->m_Package->m_PushedPrototypes.clear();
                }
        };
        auto breakAll = [](const std::vector<ProceduralMaterial*>& list) {
            for (ProceduralMaterial* m : list)
                m->m_Flags |= ProceduralMaterial::kFlagBroken;
        };
        if (substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerPlatform) != 0 ||
            substanceLinkerContextSetCallback(context, kProceduralLinkerSlotUIDChanged,
                                              reinterpret_cast<SubstanceCallback>(&OnUIDChanged)) != 0 ||
            substanceLinkerHandleInit(&linker, context) != 0)
        {
            ErrorString("Failed to initialize substance linker");
            breakAll(materials);
            release();
            return;
        }
        std::vector<ProceduralMaterial*> linked;
        for (ProceduralMaterial* m : materials)
        {
            if (m->IsBroken() || m->m_LoadingBehavior == 3 || !m->m_Package)
                continue;
            s_PushedMaterial = m;
            for (ProceduralTexture* t : m->m_TextureOutputs)
                t->SetCurrentUID(t->GetPackageUID());
            for (SubstanceInput& input : m->m_Inputs)
                input.linkedIdentifier = input.internalIdentifier;
            SubstanceArchive& archive = *m->m_Package;
            if (!archive.m_Pushed || archive.m_PushedPrototypes.count(m->m_PrototypeName))
            {
                if (substanceLinkerHandlePushAssemblyMemory(linker, archive.GetPackageData(), archive.GetPackageSize()) != 0)
                {
                    ErrorStringWithContext("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                           m->GetInstanceID());
                    m->m_Flags |= ProceduralMaterial::kFlagBroken;
                    continue;
                }
                archive.m_Pushed = true;
            }
            archive.m_PushedPrototypes.insert(m->m_PrototypeName);
            int code = ShuffleOutputs(linker, *m);
            if (code != 0)
            {
                ErrorStringWithContext(Format("Failed to pack substance (ShuffleOutputs, %d)", code).c_str(), m->GetInstanceID());
                m->m_Flags |= ProceduralMaterial::kFlagBroken;
                continue;
            }
            if (m->m_Flags & ProceduralMaterial::kFlagSpecialInputsBaked)
                for (SubstanceInput& input : m->m_Inputs)
                {
                    if (input.name != "$outputsize" && input.name != "$randomseed")
                        continue;
                    int32_t v[4];
                    for (int c = 0; c < 4; ++c)
                        v[c] = static_cast<int32_t>(input.value.scalar[c]);
                    if (substanceLinkerHandleSetConstantInput(linker, input.linkedIdentifier, v) != 0)
                        break;
                }
            linked.push_back(m);
        }
        s_PushedMaterial = nullptr;
        if (!linked.empty() && substanceLinkerHandleSelectOutputs(linker, 2, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            breakAll(linked);
            release();
            return;
        }
        for (size_t i = linked.size(); i-- > 0;)
            for (ProceduralTexture* t : linked[i]->m_TextureOutputs)
            {
                int code = substanceLinkerHandleSelectOutputs(linker, 1, t->GetPreFormatUID());
                if (code == 0)
                    continue;
                ErrorStringWithContext(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", code).c_str(),
                                       linked[i]->GetInstanceID());
                linked[i]->m_Flags |= ProceduralMaterial::kFlagBroken;
                linked.erase(linked.begin() + i);
                break;
            }
        if (linked.empty())
        {
            release();
            return;
        }
        const void* data = nullptr;
        size_t size = 0;
        if (substanceLinkerHandleLink(linker, &data, &size) != 0)
        {
            ErrorStringWithContext("Failed to pack substances (substanceLinkerHandleLink)", linked[0]->GetInstanceID());
            breakAll(linked);
            release();
            return;
        }
        SubstanceLinkedPackage* package = new SubstanceLinkedPackage();
        package->linkedData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        release();
        if (!EngineContext() || substanceHandleInit(&package->handle, EngineContext(), package->linkedData.data(),
                                                    package->linkedData.size(), nullptr) != 0)
        {
            ErrorStringWithContext("Failed to pack substances (substanceHandleInit)", linked[0]->GetInstanceID());
            breakAll(linked);
            delete package;
            return;
        }
        for (ProceduralMaterial* m : linked)
        {
            bool missing = false;
            for (SubstanceInput& input : m->m_Inputs)
            {
                input.internalIndex = static_cast<unsigned>(-1);
                SubstanceInputDescRecord desc;
                for (unsigned i = 0; substanceHandleGetInputDesc(package->handle, i, &desc) == 0; ++i)
                    if (desc.uid == input.linkedIdentifier)
                    {
                        input.internalIndex = i;
                        break;
                    }
                bool baked = (m->m_Flags & ProceduralMaterial::kFlagSpecialInputsBaked) &&
                             (input.name == "$outputsize" || input.name == "$randomseed");
                if (input.internalIndex == static_cast<unsigned>(-1) && !baked)
                    missing = true;
            }
            if (missing)
            {
                ErrorStringWithContext("Failed to pack substances (SubstanceInputDesc)", m->GetInstanceID());
                m->m_Flags |= ProceduralMaterial::kFlagBroken;
                continue;
            }
            m->m_LinkedPackage = package;
            package->users++;
        }
        if (package->users == 0)
        {
            substanceHandleRelease(package->handle);
            delete package;
        }
    }
};

ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label)
    : Orvix::Material(label)
    , m_Width(9)
    , m_Height(9)
    , m_AnimationUpdateRate(42)
    , m_GenerationCacheSize(0)
    , m_IdleCacheSize(4)
    , m_Package(nullptr)
    , m_LinkedPackage(nullptr)
    , m_GenerateMipmaps(true)
    , m_Flags(0)
    , m_LoadingBehavior(1)
{
}

ProceduralMaterial::~ProceduralMaterial()
{
    ReleaseLinkedPackage();
}

void ProceduralMaterial::MainThreadCleanup()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyMaterialDestruction(this);
    ReleaseLinkedPackage();
    for (ProceduralTexture* t : m_TextureOutputs)
        if (t && t->GetOwner() == this)
            t->SetOwner(nullptr);
    Orvix::Material::MainThreadCleanup();
}

std::recursive_mutex& ProceduralMaterial::InputLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void ProceduralMaterial::SetPackage(SubstanceArchive* package)
{
    m_Package = package;
    m_SubstancePackage = PPtr<SubstanceArchive>(package);
}

void ProceduralMaterial::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Material::OnCreatedOrLoaded(mode);
    m_Package = m_SubstancePackage.Dereference();
    if (!m_Package)
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        if (m_LoadingBehavior != 3)
            m_Flags |= kFlagBroken;
    }
    std::vector<ProceduralTexture*> textures;
    for (const PPtr<ProceduralTexture>& t : m_Textures)
        textures.push_back(t.Dereference());
    std::vector<PPtr<ProceduralTexture>> references = m_Textures;
    SetTextures(textures);
    m_Textures = references;
}

void ProceduralMaterial::SetTextures(const std::vector<ProceduralTexture*>& textures)
{
    m_Textures.clear();
    for (ProceduralTexture* t : textures)
        m_Textures.push_back(PPtr<ProceduralTexture>(t));
    m_TextureOutputs = textures;
    if (m_TextureOutputs.empty())
        m_Flags |= kFlagBroken;
    for (ProceduralTexture* t : m_TextureOutputs)
    {
        if (!t)
        {
            m_Flags |= kFlagBroken;
            continue;
        }
        if (!t->GetOwner())
            t->SetOwner(this);
    }
}

void ProceduralMaterial::SetReadable(bool readable)
{
    m_Flags = readable ? (m_Flags | kFlagReadable) : (m_Flags & ~kFlagReadable);
}

SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    return FindSubstanceInput(m_Inputs, name);
}

bool ProceduralMaterial::HasProceduralProperty(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    return FindInput(name) != nullptr;
}

bool ProceduralMaterial::GetProceduralBoolean(const std::string& name)
{
    return GetProceduralFloat(name) > 0.5f;
}

float ProceduralMaterial::GetProceduralFloat(const std::string& name)
{
    float v[4];
    GetProceduralVector(name, v);
    return v[0];
}

void ProceduralMaterial::GetProceduralVector(const std::string& name, float out[4])
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    for (int c = 0; c < 4; ++c)
        out[c] = input ? input->value.scalar[c] : 0.0f;
}

int ProceduralMaterial::GetProceduralEnum(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    return input ? SubstanceEnumIndex(*input) : -1;
}

void ProceduralMaterial::SetProceduralVector(const std::string& name, const float value[4])
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    if (!FindInput(name))
        return;
    // Without the substance system's queue the value applies at once, as it
    // does for a material without an engine handle.
    SubstanceValue v;
    std::memcpy(v.scalar, value, sizeof(v.scalar));
    ApplyInputValue(name, v);
}

void ProceduralMaterial::SetProceduralFloat(const std::string& name, float value)
{
    const float v[4] = {value, 0, 0, 0};
    SetProceduralVector(name, v);
}

void ProceduralMaterial::SetProceduralBoolean(const std::string& name, bool value)
{
    SetProceduralFloat(name, value ? 1.0f : 0.0f);
}

void ProceduralMaterial::SetProceduralEnum(const std::string& name, int index)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    if (!input || index < 0 || index >= static_cast<int>(input->enumValues.size()))
        return;
    SetProceduralFloat(name, static_cast<float>(input->enumValues[index].value));
}

void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& given)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    if (!input)
        return;
    SubstanceValue value = given;
    NormalizeSubstanceValue(*input, value);
    if (StoreSubstanceValue(*input, value))
    {
        input->flags |= kSubstanceInputChanged;
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            m_Flags |= kFlagCacheStale;
    }
    if ((m_Flags & kFlagSpecialInputsBaked) && (name == "$outputsize" || name == "$randomseed"))
    {
        m_Flags &= ~kFlagSpecialInputsBaked;
        ReleaseLinkedPackage();
        PackSubstances({this});
    }
}

bool ProceduralMaterial::IsProceduralPropertyCached(const std::string& name)
{
    SubstanceInput* input = FindInput(name);
    return input && (input->flags & kSubstanceInputCached);
}

void ProceduralMaterial::CacheProceduralProperty(const std::string& name, bool cached)
{
    if (SubstanceInput* input = FindInput(name))
        input->flags = cached ? (input->flags | kSubstanceInputCached) : (input->flags & ~kSubstanceInputCached);
}

void ProceduralMaterial::SetCacheSize(int size)
{
    m_IdleCacheSize = size;
    switch (size)
    {
    case 0: m_GenerationCacheSize = 1; break;
    case 1: m_GenerationCacheSize = 2; break;
    case 2:
    case 3: m_GenerationCacheSize = 3; break;
    default: m_GenerationCacheSize = 0; break;
    }
}

std::string ProceduralMaterial::GetPreset() const
{
    return WriteSubstancePreset(m_Inputs);
}

bool ProceduralMaterial::SetPreset(const std::string& preset)
{
    std::vector<SubstanceInput> inputs;
    {
        std::lock_guard<std::recursive_mutex> lock(InputLock());
        inputs = m_Inputs;
    }
    return ReadSubstancePreset(preset, inputs, [this](const std::string& name, const SubstanceValue& value) {
        SetProceduralVector(name, value.scalar);
    });
}

void ProceduralMaterial::ReleaseLinkedPackage()
{
    if (m_LinkedPackage)
    {
        if (m_LinkedPackage->users == 1)
        {
            substanceHandleRelease(m_LinkedPackage->handle);
            delete m_LinkedPackage;
        }
        else
            m_LinkedPackage->users--;
    }
    m_LinkedPackage = nullptr;
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushAgain;
}

void ProceduralMaterial::PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    ProceduralLinking::Pack(materials);
}

bool ProceduralMaterial::RebuildTexturesImmediately()
{
    std::vector<OutputResult> results;
    bool ok = ComputeOutputs(results);
    UploadResults(results);
    return ok;
}

bool ProceduralMaterial::ComputeOutputs(std::vector<OutputResult>& results)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    if (IsBroken())
        return false;
    if (!GetSubstanceHandle())
        PackSubstances({this});
    SubstanceHandle_* handle = GetSubstanceHandle();
    if (!handle || IsBroken())
        return false;

    std::set<unsigned> altered;
    for (SubstanceInput& input : m_Inputs)
    {
        if (!(input.flags & (kSubstanceInputChanged | kSubstanceInputPushAgain)) ||
            input.internalIndex == static_cast<unsigned>(-1))
            continue;
        int result = 0;
        if (input.internalType >= 0 && input.internalType <= 3)
            result = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, input.value.scalar, 0);
        else if (IsSubstanceIntegerType(input.internalType))
        {
            int32_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = static_cast<int32_t>(input.value.scalar[c]);
            result = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, v, 0);
        }
        else if (input.internalType != 5)
            ErrorStringWithContext("unsupported substance input type", GetInstanceID());
        if (result != 0)
            ErrorStringWithContext("Failed to apply substance input", GetInstanceID());
        if (input.flags & kSubstanceInputChanged)
            altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        input.flags &= ~(kSubstanceInputChanged | kSubstanceInputPushAgain);
    }
    std::vector<unsigned> uids;
    std::vector<ProceduralTexture*> computed;
    for (ProceduralTexture* t : m_TextureOutputs)
        if (altered.count(t->GetPackageUID()) || !t->HasBeenGenerated() || (m_Flags & kFlagReadable))
        {
            uids.push_back(t->GetCurrentUID());
            computed.push_back(t);
        }
    if (uids.empty())
    {
        substanceHandleFlush(handle);
        return true;
    }
    if (substanceHandlePushOutputs(handle, kProceduralPushByUID, uids.data(), static_cast<unsigned>(uids.size()), 0) != 0)
        ErrorStringWithContext("Failed to apply substance texture outputs", GetInstanceID());
    int started = substanceHandleStart(handle, 0);
    substanceHandleFlush(handle);
    bool all = started == 0;
    for (ProceduralTexture* t : computed)
    {
        SubstanceOutputRecord record;
        if (substanceHandleGetOutputs(handle, 2, t->GetCurrentUID(), 1, &record) != 0)
        {
            all = false;
            continue;
        }
        results.push_back(OutputResult{t, record.pixels, record.width, record.height, record.mipmapCount});
    }
    return all;
}

void ProceduralMaterial::UploadResults(std::vector<OutputResult>& results)
{
    for (OutputResult& r : results)
        r.texture->UploadGeneratedData(
            ProceduralOutputPixels{static_cast<const uint8_t*>(r.pixels), r.width, r.height, r.mipmapCount});
    FreeResults(results);
}

void ProceduralMaterial::FreeResults(std::vector<OutputResult>& results)
{
    for (OutputResult& r : results)
        std::free(r.pixels);
    results.clear();
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Orvix::Material::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps", kMetaFlagAlignBytes);
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    if (transfer.IsReading())
    {
        // Older data keeps generate-at-load in bit 0x1.
        m_LoadingBehavior = m_Flags & 0x1;
        m_Flags &= ~0x1u;
    }
    m_Flags &= ~kFlagCacheStale;
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    TransferStdString(transfer, m_PrototypeName, "m_PrototypeName");
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
INSTANTIATE_OBJECT_TRANSFER(ProceduralMaterial)

void RegisterClass_ProceduralMaterial()
{
    if (Object::GetClassRecord(ClassID_Material) == nullptr)
        RegisterClassByID(ClassID_Material);
    Object::RegisterClass(ClassID_ProceduralMaterial, ClassID_Material, "ProceduralMaterial", sizeof(ProceduralMaterial),
                          &ProceduralMaterialFactory, false, false);
}
