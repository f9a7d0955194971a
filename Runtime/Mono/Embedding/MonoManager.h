#pragma once
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Mono/Embedding/ScriptingManager.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

typedef struct _MonoVTable* ScriptingVTablePtr;

// Class 116, global manager 5: owns the embedded runtime's assemblies. It
// loads the assemblies its serialized list names when it is loaded (or made),
// builds the class tables, answers class lookups by name and post-processes
// managed stack traces. Main thread only.
//
// m_AssemblyNames: index 0 is the engine assembly "OrvixEngine.dll", index 1
// an empty placeholder that is never loaded, from 2 the game's assemblies.
// Names come from data: only plain file names inside "Managed" are loaded.
class MonoManager : public ScriptingManager
{
public:
    enum AssemblyLoadResult
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineAssembly = 2
    };

    explicit MonoManager(MemLabelIdentifier label);
    ~MonoManager() override;

    ORVIX_DECLARE_CLASS_ID(MonoManager)
    // Clears the module's global table pointers, then the base's cleanup.
    void MainThreadCleanup() override;
    // Runs ReloadAssembly.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    // Loads the listed assemblies: the engine assembly first (then a full
    // collection and the unhandled-exception catcher), then the rest. Once
    // per run; a second call reports it and goes on. Without a started
    // runtime nothing is loaded and the answer is kFailedLoadingEngineAssembly.
    AssemblyLoadResult ReloadAssembly();

    // "mscorlib.dll": the core library; a name of m_AssemblyNames: that
    // loaded image; any other name: a loaded assembly of that name (without
    // a ".dll" extension). Null when missing.
    ScriptingClassPtr GetScriptingClass(const char* className, const char* namespaze, const char* assemblyFileName) const;
    // A class of namespace "OrvixEngine" of the engine assembly. A missing
    // class that is not optional is reported.
    ScriptingClassPtr GetEngineClass(const char* className, bool optional) const;
    // The core library first, then every loaded image in index order.
    ScriptingClassPtr FindClassInLoadedImages(const char* className, const char* namespaze) const;
    // The static method (any parameter count) of an engine class found in
    // the namespaces "OrvixEngine", "OrvixEditor", "OrvixEditorInternal".
    ScriptingMethodPtr FindEngineStaticMethod(const char* className, const char* methodName) const;
    // -1 when the image is not one of the manager's.
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int index) const;
    ScriptingImagePtr GetEngineImage() const { return GetAssemblyImage(0); }
    // A new managed object (no constructor) of the class ID's managed class; null when none.
    ScriptingObjectPtr CreateManagedObjectForClassID(int classID) const;
    // The managed post-processing of a raw stack trace; inOut is left as it
    // is when it cannot run or throws.
    void PostprocessStackTrace(const char* text, EngineString& inOut) const;

    void RebuildClassIDToScriptingClass() override;
    void FillCommonScriptingClassTable() override;

    typedef std::vector<EngineString, stl_allocator<EngineString, kMemScriptManager> > AssemblyNames;
    AssemblyNames m_AssemblyNames;

private:
    // Loads the names whose bit is set; true when one that was tried failed.
    [[nodiscard]] bool LoadAssemblies(const dynamic_array<bool>& bits);
    // True when the name is a plain file name (no separator, not "." or "..").
    static bool IsSafeAssemblyFileName(const EngineString& name);
    void ClearClassTables();

    dynamic_array<ScriptingImagePtr> m_AssemblyImages; // one per name; null where not loaded
    dynamic_array<ScriptingVTablePtr> m_ClassIDToVTable; // by class ID, current domain
};

MonoManager* GetMonoManagerPtr();
MonoManager& GetMonoManager();

// The vtables of ClassIDToScriptingClass, reachable without the manager
// (the wrapper factory); null while there are none.
ScriptingVTablePtr* GetClassIDToVTableTable();
int GetClassIDToVTableTableSize();

void RegisterClass_MonoManager();
