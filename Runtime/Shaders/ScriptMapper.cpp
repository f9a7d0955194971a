/*
 * Keeps the table that maps shader names to shader objects and answers lookups by name. The map
 * from instance ID to name is the master copy and the one that is transferred; the map from name
 * to ID is rebuilt from it after each change. LookupShaderByName tries the exact name first and
 * then the name it was renamed to, and FindByExactName chooses among shaders that share a name.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <vector>
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Glintor/ShaderLookup.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A build leaves the shader list out of the file unless shaders are preloaded.
const uint32_t kLeaveOutUnpreloadedShaders = 1u << 25;

// Hide flags that mark an engine-made shader: it never replaces a shader found before it.
const int kBuiltinHideFlags = 61;

// Stored form of one table entry: a shader reference, so that it can be remapped between files,
// and the name.
struct ObjectToNamePair
{
    PPtr<Shader> first;
    EngineString second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second", kMetaFlagAlignBytes);
    }
};

struct NameToObjectMap
{
    std::vector<ObjectToNamePair> m_ObjectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_ObjectToName, "m_ObjectToName", CommonString(map), kNoTransferMetaFlags);
    }
};

Object* ScriptMapperFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ScriptMapper>(label);
}
}

ScriptMapper::ScriptMapper(MemLabelIdentifier label)
    : GlobalGameManager(label), m_PreloadShaders(false)
{
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The list is skipped only when the flag is set and preloading is off. The test uses the
    // m_PreloadShaders value the object holds at this point, as that field is transferred after
    // the list.
    if (m_PreloadShaders || (transfer.GetFlags() & kLeaveOutUnpreloadedShaders) == 0)
    {
        NameToObjectMap shaders;
        if (!transfer.IsReading())
        {
            for (const auto& entry : m_ObjectToName)
                shaders.m_ObjectToName.push_back(ObjectToNamePair{PPtr<Shader>(entry.first), entry.second});
        }
        transfer.Transfer(shaders, "m_Shaders");
        // Remapping changes the references in the temporary list, and the instance ID is the map's
        // key, so the table is rebuilt then as well as after a read.
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        {
            m_ObjectToName.clear();
            // If an ID occurs twice, the later name replaces the earlier one.
            for (const ObjectToNamePair& pair : shaders.m_ObjectToName)
                m_ObjectToName[pair.first.GetInstanceID()] = pair.second;
            RebuildNameMap();
        }
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders", kMetaFlagAlignBytes);
}
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

void ScriptMapper::RebuildNameMap()
{
    // Entries are inserted in ascending ID order and a multimap keeps equal keys in insertion
    // order, so shaders sharing a name are later visited by ascending ID.
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.insert(NameToObject::value_type(entry.second, entry.first));
}

void ScriptMapper::AddShader(int instanceID, const char* name)
{
    // Giving a known ID a new name overwrites the old one; the full rebuild then drops the old
    // name from the lookup map.
    m_ObjectToName[instanceID] = name;
    RebuildNameMap();
}

Shader* ScriptMapper::FindByExactName(const char* name) const
{
    Shader* found = nullptr;
    std::pair<NameToObject::const_iterator, NameToObject::const_iterator> range = m_NameToObject.equal_range(name);
    for (NameToObject::const_iterator it = range.first; it != range.second; ++it)
    {
        // An ID that resolves to no shader is passed over, so a stale entry doesn't hide a usable
        // one of the same name.
        Shader* shader = PPtr<Shader>(it->second);
        if (shader == nullptr)
            continue;
        // All bits of the mask must be set for a shader to count as built in. For the sequence
        // built-in A, other B, built-in C, A is taken first, B replaces it and C is skipped, so B
        // is returned. With A and C alone, A stays.
        if (found != nullptr && (shader->GetHideFlags() & kBuiltinHideFlags) == kBuiltinHideFlags)
            continue;
        found = shader;
    }
    return found;
}

Shader* ScriptMapper::LookupShaderByName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    Shader* found = FindByExactName(name);
    if (found == nullptr)
    {
        // The rename is followed for one step: the new name is looked up exactly and not checked
        // for a further rename.
        if (const char* renamed = Glintor::LookupRenamedShader(name))
            found = FindByExactName(renamed);
    }
    return found;
}

ScriptMapper* GetScriptMapperPtr()
{
    return ObjectCast<ScriptMapper>(GetManagerFromContext(kScriptMapperIndex));
}

void RegisterClass_ScriptMapper()
{
    // The base class needs a record before a class derived from it is registered; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_ScriptMapper, ClassID_GlobalGameManager, "ScriptMapper", sizeof(ScriptMapper),
                          ScriptMapperFactory, false, false);
}
