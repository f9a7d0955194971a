// Internal calls of OrvixEngine.MasterServer: each works on the one
// master-server interface; without one it does nothing and answers a
// neutral value. Host records become new HostData objects on every poll.

#include <string>
#include <vector>

#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
std::string Text(ScriptingStringPtr text)
{
    return text != nullptr ? std::string(ScriptingStringToUtf8(text).c_str()) : std::string();
}

ScriptingStringPtr MasterServer_GetIPAddress()
{
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    return ScriptingStringNew(master != nullptr ? master->GetIPAddress().c_str() : "");
}

void MasterServer_SetIPAddress(ScriptingStringPtr address)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->SetIPAddress(Text(address));
}

int MasterServer_GetPort()
{
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    return master != nullptr ? master->GetPort() : 0;
}

void MasterServer_SetPort(int port)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->SetPort(port);
}

void MasterServer_RequestHostList(ScriptingStringPtr gameType)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->QueryHostList(Text(gameType));
}

void SetStringField(ScriptingObjectPtr object, const char* name, const std::string& text)
{
    SetScriptingObjectField(object, name, ScriptingStringNewLength(text.data(), text.size()));
}

MonoObject* NewHostData(MonoClass* klass, const HostRecord& host)
{
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(managed);
    int useNat = host.useNat != 0 ? 1 : 0, players = host.connectedPlayers, limit = host.playerLimit, port = host.port;
    int password = host.passwordProtected ? 1 : 0;
    SetScriptingObjectField(object, "m_Nat", &useNat);
    SetStringField(object, "m_GameType", host.gameType);
    SetStringField(object, "m_GameName", host.gameName);
    SetScriptingObjectField(object, "m_ConnectedPlayers", &players);
    SetScriptingObjectField(object, "m_PlayerLimit", &limit);
    SetScriptingObjectField(object, "m_IP", CreateScriptingStringArray(host.ip));
    SetScriptingObjectField(object, "m_Port", &port);
    SetScriptingObjectField(object, "m_PasswordProtected", &password);
    SetStringField(object, "m_Comment", host.comment);
    SetStringField(object, "m_GUID", host.guid);
    return managed;
}

ScriptingArrayPtr MasterServer_PollHostList()
{
    MonoClass* klass = GetMonoManager().GetCommonClasses().hostData;
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    const std::vector<HostRecord> none;
    const std::vector<HostRecord>& hosts = master != nullptr ? master->PollHostList() : none;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i)
        mono_array_setref(array, i, NewHostData(klass, hosts[i]));
    return reinterpret_cast<ScriptingArrayPtr>(array);
}

void MasterServer_RegisterHost(ScriptingStringPtr gameType, ScriptingStringPtr gameName, ScriptingStringPtr comment)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->RegisterHost(Text(gameType), Text(gameName), Text(comment));
}

void MasterServer_UnregisterHost()
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->UnregisterHost();
}

void MasterServer_ClearHostList()
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->ClearHostList();
}

int MasterServer_GetUpdateRate()
{
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    return master != nullptr ? master->GetUpdateRate() : 0;
}

void MasterServer_SetUpdateRate(int seconds)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->SetUpdateRate(seconds);
}

bool MasterServer_GetDedicatedServer()
{
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    return master != nullptr && master->GetDedicatedServer();
}

void MasterServer_SetDedicatedServer(bool dedicated)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->SetDedicatedServer(dedicated);
}
}

void RegisterInternalCalls_OrvixEngineMasterServer()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.MasterServer", "ipAddress", MasterServer_GetIPAddress,
                            MasterServer_SetIPAddress),
        ORVIX_BIND_PROPERTY("OrvixEngine.MasterServer", "port", MasterServer_GetPort, MasterServer_SetPort),
        BindInternalCall("OrvixEngine.MasterServer::RequestHostList", &MasterServer_RequestHostList),
        BindInternalCall("OrvixEngine.MasterServer::PollHostList", &MasterServer_PollHostList),
        BindInternalCall("OrvixEngine.MasterServer::RegisterHost", &MasterServer_RegisterHost),
        BindInternalCall("OrvixEngine.MasterServer::UnregisterHost", &MasterServer_UnregisterHost),
        BindInternalCall("OrvixEngine.MasterServer::ClearHostList", &MasterServer_ClearHostList),
        ORVIX_BIND_PROPERTY("OrvixEngine.MasterServer", "updateRate", MasterServer_GetUpdateRate,
                            MasterServer_SetUpdateRate),
        ORVIX_BIND_PROPERTY("OrvixEngine.MasterServer", "dedicatedServer", MasterServer_GetDedicatedServer,
                            MasterServer_SetDedicatedServer),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
