#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

#include <type_traits>
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"

// The behaviour's part, "m_Script", "m_Name"; a read that changes the script
// rebuilds the instance. The script's own fields follow, when there is an
// instance (the type tree describes the class without one).
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
    {
        // Stored under any reference type name, the script is still the script.
        if (transfer.BeginTransfer("m_Script", SerializeTraits<PPtr<MonoScript> >::GetTypeString(), nullptr, true) !=
            TypeTreeReader::kFieldAbsent)
        {
            SerializeTraits<PPtr<MonoScript> >::Transfer(script, transfer);
            transfer.EndTransfer();
        }
    }
    else
        transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kMetaFlagHideInEditor);
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        if (transfer.IsWritingPPtr() && script != m_Script)
            SetScript(script);
    }
    else if (transfer.IsReading())
    {
        // A file read keeps its fields for integration, when every object of
        // the load is registered and its references resolve.
        bool canKeepFields = false;
        if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
            canKeepFields = (transfer.GetFlags() & kThreadedReferenceResolution) != 0;
        SetScriptFromRead(script, canKeepFields);
    }
    ScriptingObjectPtr instance = GetInstance();
    ScriptingClassPtr klass = GetClass();
    if (instance != nullptr || (klass != nullptr && std::is_same<TransferFunction, TypeTreeGenerator>::value))
    {
        // Former field names are registered under the script class's name.
        if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        {
            if (klass != nullptr)
                transfer.SetTypeName(ScriptingClassGetName(klass));
        }
        TransferScriptInstance(transfer, instance, klass, m_ScriptCache);
    }
    else if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
    {
        if (m_InstancePending)
            KeepPendingFields(transfer);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)
INSTANTIATE_OBJECT_TRANSFER(MonoBehaviour)
