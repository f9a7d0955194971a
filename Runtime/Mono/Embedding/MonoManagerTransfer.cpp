/*
 * Serializes the manager's script set and assembly names, and turns version-1 data into the
 * current list while it is read, so later code sees one layout.
 */
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Embedding/MonoManager.h"

#include <algorithm>
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
typedef std::vector<EngineString, stl_allocator<EngineString, kMemTempAlloc> > CustomDllNames;

// Version-1 data named the engine assemblies by entries 0 and 1 and kept the
// game's in m_CustomDlls.
void UpgradeVersion1AssemblyNames(MonoManager::AssemblyNames& names, CustomDllNames customDlls)
{
    if (names.size() > 1)
    {
        names[0] = "OrvixEngine.dll";
        names[1] = "";
    }
    // Sorting the by-value copy makes the appended indices independent of the stored order.
    std::sort(customDlls.begin(), customDlls.end());
    for (const EngineString& name : customDlls)
    {
        // Names already listed keep their index: {"A.dll", "B.dll", "Game.dll"} with custom
        // {"Game.dll", "Ai.dll"} becomes {"OrvixEngine.dll", "", "Game.dll", "Ai.dll"}.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.TransferWithTypeString(m_Scripts, "m_Scripts", "set", kNoTransferMetaFlags);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    // Runs after m_AssemblyNames is transferred, since the upgrade edits that list in place.
    if (transfer.IsOldVersion(1))
    {
        CustomDllNames customDlls;
        transfer.TransferWithTypeString(customDlls, "m_CustomDlls", "set", kNoTransferMetaFlags);
        UpgradeVersion1AssemblyNames(m_AssemblyNames, customDlls);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)
