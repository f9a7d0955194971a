#pragma once
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Scene/Scripting/TextAsset.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class MonoScriptCache;
class MonoScript;

// Class 115: the script asset that names a script class by assembly,
// namespace and class name, and holds the shared cache of that class once
// resolved.
class MonoScript : public TextAsset
{
public:
    explicit MonoScript(MemLabelIdentifier label);
    ~MonoScript() override;

    ORVIX_DECLARE_CLASS_ID(MonoScript)
    // Releases the cache.
    void MainThreadCleanup() override;
    // Resolves the class unless it was resolved when the data was read.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Resolves the class when the read ran on the main thread (the cache
    // registry is the main thread's).
    void OnLoadedOnLoadingThread() override;
    DECLARE_OBJECT_SERIALIZE()
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // Resolves the class through the manager and replaces the cache.
    void Rebuild();
    ScriptingClassPtr GetClass() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // Main thread: resolves the class first when nothing resolved it yet.
    MonoScriptCache* GetOrResolveScriptCache();
    // The validity code of the cache; -1 without one.
    int GetScriptType() const;
    // "Namespace.Class", or the class name alone without a namespace.
    EngineString GetFullName() const;

    void Init(const char* className, const char* namespaze, const char* assemblyName);

    int32_t m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript;

private:
    MonoScriptCache* m_ScriptCache; // one reference; null until resolved
};

// A script asset made at run time for a managed class (a behaviour added by
// class): added to the manager's scripts and resolved. Null for null.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);

void RegisterClass_MonoScript();
