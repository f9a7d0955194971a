/*
 * Implements the script asset, which stores a class by assembly, namespace and name and turns
 * those names into a shared MonoScriptCache. The names arrive through Transfer or Init; Rebuild
 * then looks the class up in the MonoManager and swaps the cache. Resolving belongs to the main
 * thread, so a load on another thread puts it off until OnCreatedOrLoaded. The asset holds one
 * reference on its cache, given back in MainThreadCleanup or in the destructor.
 */
#include "Runtime/Mono/Behaviours/MonoScript.h"

#include <type_traits>
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* MonoScriptFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MonoScript>(label);
}

// Data of version 1 or below named the assembly by an identifier.
void ConvertAssemblyIdentifier(MonoScript& script, const EngineString& identifier)
{
    // The two engine identifiers also fix the namespace. Other identifiers only name the assembly:
    // "CSharp" becomes "Assembly - CSharp.dll", and the namespace read from the data stays.
    if (identifier == "Orvix Engine Special")
    {
        script.m_AssemblyName = "OrvixEngine.dll";
        script.m_Namespace = "OrvixEngine";
    }
    else if (identifier == "Orvix Editor Special")
    {
        script.m_AssemblyName = "OrvixEditor.dll";
        script.m_Namespace = "OrvixEditor";
    }
    else
        script.m_AssemblyName = "Assembly - " + identifier + ".dll";
}
}

MonoScript::MonoScript(MemLabelIdentifier label)
    : TextAsset(label)
    , m_ExecutionOrder(0)
    , m_IsEditorScript(false)
    , m_ScriptCache(nullptr)
{
}

MonoScript::~MonoScript()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

void MonoScript::MainThreadCleanup()
{
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        // Cleared so that the destructor does not give the same reference back twice.
        m_ScriptCache = nullptr;
    }
    TextAsset::MainThreadCleanup();
}

void MonoScript::OnLoadedOnLoadingThread()
{
    // The cache registry belongs to the main thread: a read on the loading
    // thread leaves the class to OnCreatedOrLoaded.
    if (CurrentThreadIsMainThread())
        Rebuild();
}

void MonoScript::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    TextAsset::OnCreatedOrLoaded(mode);
    // Without the flag the names may have changed since the last lookup, so the class is resolved
    // anew. With it, a cache that already names a class is kept.
    if ((mode & kAwakeLoadedOnLoadingThread) == 0)
        Rebuild();
    else
        GetOrResolveScriptCache();
}

void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetScriptingClass(m_ClassName.c_str(), m_Namespace.c_str(),
                                                                              m_AssemblyName.c_str())
                                                 : nullptr;
    // Create also takes a null class, so after a failed lookup the script still gets a cache, one
    // whose type says the script is missing.
    MonoScriptCache* cache = MonoScriptCache::Create(klass, this);
    // Create may return the cache already held here. Retaining before releasing keeps its count
    // from reaching zero in between.
    cache->Retain();
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = cache;
}

MonoScriptCache* MonoScript::GetOrResolveScriptCache()
{
    // A cache made before the data was read (from a reference) names no class.
    if (m_ScriptCache == nullptr || (m_ScriptCache->klass == nullptr && !m_ClassName.empty()))
        Rebuild();
    return m_ScriptCache;
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

EngineString MonoScript::GetFullName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

void MonoScript::Init(const char* className, const char* namespaze, const char* assemblyName)
{
    m_ClassName = className != nullptr ? className : "";
    m_Namespace = namespaze != nullptr ? namespaze : "";
    m_AssemblyName = assemblyName != nullptr ? assemblyName : "";
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_Namespace, "m_Namespace");
    transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaFlagAlignBytes);
    // Read after the names above, because the conversion overwrites m_AssemblyName and, for the
    // engine identifiers, m_Namespace.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        EngineString identifier;
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
        ConvertAssemblyIdentifier(*this, identifier);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
    // A script that gets no instance ID is deleted again, so a failure leaves nothing behind.
    if (script == nullptr || Object::AssignNewInstanceID(script) == nullptr)
    {
        if (script != nullptr)
            DeleteObjectWithoutCleanup(script);
        return nullptr;
    }
    script->SetScriptText(EngineString());
    EngineString assembly(ScriptingClassGetImageName(klass));
    assembly += ".dll";
    // The names must be in place before OnCreatedOrLoaded, which resolves the class from them.
    script->Init(ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assembly.c_str());
    script->m_IsEditorScript = false;
    script->m_PropertiesHash.Clear();
    manager->AddScript(script);
    script->OnCreatedOrLoaded(kAwakeDefault);
    return script;
}

void RegisterClass_MonoScript()
{
    // The base class has to be known before a class can be registered as derived from it.
    if (Object::GetClassRecord(ClassID_TextAsset) == nullptr)
        RegisterClassByID(ClassID_TextAsset);
    Object::RegisterClass(ClassID_MonoScript, ClassID_TextAsset, "MonoScript", sizeof(MonoScript), MonoScriptFactory,
                          false, false);
}
