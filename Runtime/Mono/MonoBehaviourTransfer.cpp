#include "Runtime/Mono/MonoBehaviour.h"

#include <type_traits>
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scene/ComponentTransfer.h"

// The behaviour's part, "m_Script", "m_Name"; a read that changes the script
// rebuilds the instance. The script's own fields follow here once the
// script-field serialization exists; until then an instance keeps the values
// its constructor gave it.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kMetaFlagHideInEditor);
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        if (transfer.IsWritingPPtr() && script != m_Script)
            SetScript(script);
    }
    else if (transfer.IsReading())
    {
        SetScriptFromRead(script);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)
INSTANTIATE_OBJECT_TRANSFER(MonoBehaviour)
