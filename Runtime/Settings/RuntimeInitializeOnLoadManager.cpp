/*
 * Walks tables loaded from the build's data and calls the start-up methods they name through the
 * installed invoker. An order list holds indices into m_ClassMethodInfos; each method entry leads
 * to its class entry, and that one leads to an assembly name and a namespace name.
 * ExecuteMethodList checks each link before it follows it, so a bad entry costs only that entry
 * and the walk goes on. The tables must have been read through Transfer before ExecuteMethods has
 * anything to call.
 */
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

#include <cstdio>
#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The sign test runs first, so the cast sees only non-negative values. With a count of 3, indices
// 0 to 2 pass while -1 and 3 fail; an empty table accepts no index.
bool IsValidIndex(int32_t index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

void ReportIndexOutOfRange(const char* what, int32_t index, size_t count)
{
    char message[192];
    // The counts are narrowed to match the format's %d and %u, and snprintf cuts a message that
    // would not fit the buffer.
    snprintf(message, sizeof(message), "RuntimeInitializeOnLoadManager: %s index %d is out of range (%u entries); skipped.",
             what, static_cast<int>(index), static_cast<unsigned>(count));
    ErrorString(message);
}

Object* RuntimeInitializeOnLoadManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<RuntimeInitializeOnLoadManager>(label);
}
}

ORVIX_DEFINE_NAMED_SERVICE_SLOT(RuntimeInitializeMethodInvoker, IRuntimeInitializeMethodInvoker)

template<class TransferFunction>
void RuntimeInitializeClassInfo::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so reordering them would misread existing
    // data.
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex", kMetaFlagAlignBytes);
    // The flag pads after the one-byte bool, so that the next array element starts aligned.
    transfer.Transfer(m_IsOrvixClass, "m_IsOrvixClass", kMetaFlagAlignBytes);
}

template<class TransferFunction>
void RuntimeInitializeClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Transfer(m_OrderNumber, "m_OrderNumber", kMetaFlagAlignBytes);
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_OrvixMethodExecutionOrders(kMemManager)
    , m_MethodExecutionOrders(kMemManager)
{
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    // Names and indices only: the remap has nothing to visit.
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
        return;
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames", kMetaFlagAlignBytes);
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames", kMetaFlagAlignBytes);
    transfer.Transfer(m_ClassInfos, "m_ClassInfos", kMetaFlagAlignBytes);
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos", kMetaFlagAlignBytes);
    transfer.Transfer(m_OrvixMethodExecutionOrders, "m_OrvixMethodExecutionOrders", kMetaFlagAlignBytes);
    transfer.Transfer(m_MethodExecutionOrders, "m_MethodExecutionOrders", kMetaFlagAlignBytes);
}
IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteMethods()
{
    {
        // The copy lives only for this block and is released before the game's list is copied.
        const dynamic_array<int32_t> engineMethods(m_OrvixMethodExecutionOrders);
        ExecuteMethodList(engineMethods);
    }
    {
        // Taken after the engine's methods have run, so a change they make to the game's list is
        // still honoured.
        const dynamic_array<int32_t> gameMethods(m_MethodExecutionOrders);
        ExecuteMethodList(gameMethods);
    }
}

void RuntimeInitializeOnLoadManager::ExecuteMethodList(const dynamic_array<int32_t>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Every index comes from the data file: check each before use.
        const int32_t methodIndex = list[i];
        // The size is read again on each pass because a method called earlier in the walk may have
        // changed the tables.
        if (!IsValidIndex(methodIndex, m_ClassMethodInfos.size()))
        {
            ReportIndexOutOfRange("method", methodIndex, m_ClassMethodInfos.size());
            continue;
        }
        // This reference and the one to the class entry point into the manager's vectors. They are
        // used only up to the FindClass call; after a method has been invoked they could dangle.
        const RuntimeInitializeClassMethodInfo& method = m_ClassMethodInfos[methodIndex];
        if (!IsValidIndex(method.m_ClassIndex, m_ClassInfos.size()))
        {
            ReportIndexOutOfRange("class", method.m_ClassIndex, m_ClassInfos.size());
            continue;
        }
        const RuntimeInitializeClassInfo& info = m_ClassInfos[method.m_ClassIndex];
        if (!IsValidIndex(info.m_AssemblyNameIndex, m_AssemblyNames.size()))
        {
            ReportIndexOutOfRange("assembly name", info.m_AssemblyNameIndex, m_AssemblyNames.size());
            continue;
        }
        if (!IsValidIndex(info.m_NamespaceIndex, m_NamespaceNames.size()))
        {
            ReportIndexOutOfRange("namespace", info.m_NamespaceIndex, m_NamespaceNames.size());
            continue;
        }
        // Copies: a called method may change the manager's tables.
        const EngineString methodName = method.m_MethodName;
        const EngineString className = info.m_ClassName;
        // Fetched for each entry, so an invoker installed by one start-up method serves the next.
        // Before any is installed, the base invoker finds no class and every valid entry is
        // skipped silently.
        IRuntimeInitializeMethodInvoker& invoker = GetRuntimeInitializeMethodInvokerSlot().Get();
        ScriptingClassPtr klass = invoker.FindClass(m_AssemblyNames[info.m_AssemblyNameIndex].c_str(),
                                                    m_NamespaceNames[info.m_NamespaceIndex].c_str(), className.c_str());
        if (klass == nullptr)
            continue; // not in this build's assemblies: skipped without a message
        // False means only that no method has this name. An exception thrown by the method is
        // logged by the invoker and does not end the walk.
        if (!invoker.InvokeStaticMethod(klass, methodName.c_str()))
        {
            char message[320];
            snprintf(message, sizeof(message), "RuntimeInitializeOnLoadManager: class %s has no method %s; skipped.",
                     className.c_str(), methodName.c_str());
            ErrorString(message);
        }
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return ObjectCast<RuntimeInitializeOnLoadManager>(GetManagerFromContext(kRuntimeInitializeOnLoadManagerIndex));
}

void ExecuteInitializeOnLoad(RuntimeInitializeOnLoadManager& manager)
{
    manager.ExecuteMethods();
}

// Walks the caller's list directly, without the copy that ExecuteMethods makes, so the list must
// stay unchanged until the call returns.
void RunInitializeOnLoadMethods(RuntimeInitializeOnLoadManager& manager, const dynamic_array<int32_t>& list)
{
    manager.ExecuteMethodList(list);
}

void RegisterClass_RuntimeInitializeOnLoadManager()
{
    // The base class needs its record before a derived class names it as parent, whichever module
    // registers first.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_RuntimeInitializeOnLoadManager, ClassID_GlobalGameManager,
                          "RuntimeInitializeOnLoadManager", sizeof(RuntimeInitializeOnLoadManager),
                          RuntimeInitializeOnLoadManagerFactory, false, false);
}
