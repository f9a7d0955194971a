#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

typedef struct _MonoClass* ScriptingClassPtr;

// A script class that holds start-up methods.
struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0; // into m_AssemblyNames
    int32_t m_NamespaceIndex = 0;    // into m_NamespaceNames
    EngineString m_ClassName;
    int32_t m_NumOfMethods = 0;      // the class's run in m_ClassMethodInfos: data only
    int32_t m_MethodIndex = 0;
    bool m_IsOrvixClass = false;     // belongs to the engine's own scripts

    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One static start-up method.
struct RuntimeInitializeClassMethodInfo
{
    int32_t m_ClassIndex = 0; // into m_ClassInfos
    EngineString m_MethodName;
    int32_t m_OrderNumber = 0; // data only: the order lists already give the call order

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// How the start-up methods reach the managed runtime. The scripting bridge
// installs one; until then this base answers: no class is found and nothing
// is called.
class IRuntimeInitializeMethodInvoker
{
public:
    virtual ~IRuntimeInitializeMethodInvoker() {}
    // The script class, or null when its assembly has no such class.
    virtual ScriptingClassPtr FindClass(const char* /*assemblyName*/, const char* /*namespaceName*/,
                                        const char* /*className*/)
    {
        return nullptr;
    }
    // Calls the class's static method of that name (any parameter count)
    // without arguments; a managed exception is caught and logged by the
    // invoker. False when the class has no method of that name.
    [[nodiscard]] virtual bool InvokeStaticMethod(ScriptingClassPtr /*klass*/, const char* /*methodName*/) { return false; }
};

EngineServiceSlot<IRuntimeInitializeMethodInvoker>& GetRuntimeInitializeMethodInvokerSlot();

// Class 300, global manager 17: the static script methods a build marks to be
// called once after the first level has loaded, named by assembly, namespace,
// class and method, and two lists of indices into m_ClassMethodInfos giving
// the call order: the engine's methods first, then the game's. The build's
// data is not trusted: indices outside their tables are reported and skipped.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    explicit RuntimeInitializeOnLoadManager(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(RuntimeInitializeOnLoadManager)
    DECLARE_OBJECT_SERIALIZE()

    // Runs m_OrvixMethodExecutionOrders, then m_MethodExecutionOrders, each
    // from a copy so that a called method cannot disturb the walk.
    void ExecuteMethods();
    // Calls each listed method in list order; a class that is not found is
    // skipped silently, a bad index or a missing method is reported and skipped.
    void ExecuteMethodList(const dynamic_array<int32_t>& list);

    typedef std::vector<EngineString, stl_allocator<EngineString, kMemManager> > StringArray;
    StringArray m_AssemblyNames;
    StringArray m_NamespaceNames;
    std::vector<RuntimeInitializeClassInfo, stl_allocator<RuntimeInitializeClassInfo, kMemManager> > m_ClassInfos;
    std::vector<RuntimeInitializeClassMethodInfo, stl_allocator<RuntimeInitializeClassMethodInfo, kMemManager> >
        m_ClassMethodInfos;
    dynamic_array<int32_t> m_OrvixMethodExecutionOrders; // indices into m_ClassMethodInfos
    dynamic_array<int32_t> m_MethodExecutionOrders;      // indices into m_ClassMethodInfos
};

// The manager in slot 17; null before the main data file is loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
// The first-level load's entry: the manager's ExecuteMethods.
void ExecuteInitializeOnLoad(RuntimeInitializeOnLoadManager& manager);
void RunInitializeOnLoadMethods(RuntimeInitializeOnLoadManager& manager, const dynamic_array<int32_t>& list);

void RegisterClass_RuntimeInitializeOnLoadManager();
