#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkManagerInternal.h"
#include "Runtime/Networking/NetworkManagerInternal.h"

#include <algorithm>

#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

using namespace NetworkManagerInternal;

namespace
{
const uint8_t kWholeGameObject = 255;

// The views of a hierarchy, depth first: a game object's in component
// order, then its children's.
void CollectViews(Orvix::GameObject& go, std::vector<NetworkView*>& views)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (NetworkView* view = ObjectCast<NetworkView>(&go.GetComponentAtIndex(i)))
            views.push_back(view);
    }
    if (Transform* transform = go.GetTransformComponent())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (Orvix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectViews(*child, views);
        }
    }
}

Orvix::GameObject* GameObjectOf(Object* object)
{
    if (Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(object))
        return go;
    if (Orvix::Component* component = ObjectCast<Orvix::Component>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}
}

void NetworkManager::Destroy(const NetworkViewID& viewID)
{
    if (m_DebugLevel > 0)
        LogString(Format("Destroying object with view ID '%s'", viewID.ToString().c_str()).c_str());
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        ErrorString("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Refused before anything goes, so the peers are not left holding copies
    // this peer no longer has.
    RakNet::BitStream payload;
    if ((m_PeerType == kClient || m_PeerType == kServer) && !WriteCompactViewID(payload, viewID))
    {
        ErrorString(
            Format("Couldn't destroy object because the view ID %s cannot be sent.", viewID.ToString().c_str()).c_str());
        return;
    }
    const int group = view->GetGroup();
    if (Orvix::GameObject* go = view->GetGameObjectPtr())
        DestroyGameObjectHierarchy(*go);
    if (m_PeerType == kClient)
    {
        if (MaySendToAddress(m_ServerAddress, group) &&
            !SendRPC(kNetworkDestroy, payload, m_ServerAddress, false, true))
            ErrorString(Format("Couldn't send RPC function '%s' to server\n", kNetworkDestroy).c_str());
    }
    else if (m_PeerType == kServer)
        BroadcastRPC(kNetworkDestroy, payload, RakNet::UNASSIGNED_SYSTEM_ADDRESS, group, false, 0);
}

void NetworkManager::DestroyPlayerObjects(int player)
{
    if (m_PeerType == kClient && player != m_PlayerID)
    {
        ErrorString(Format("A client can only destroy his own player objects, %d is a remote player", player).c_str());
        return;
    }
    if (m_DebugLevel >= 1)
        LogString(Format("Destroying objects belonging to player %d", player).c_str());
    std::vector<NetworkViewID> owned;
    for (const std::vector<NetworkView*>* list : {&m_SendingViews, &m_QuietViews})
    {
        for (NetworkView* view : *list)
        {
            if (m_Allocator.FindOwner(view->GetViewID()) == player)
                owned.push_back(view->GetViewID());
        }
    }
    for (const NetworkViewID& id : owned)
        Destroy(id);
    if (owned.empty())
        LogString(Format("No objects for the given player ID were deleted %d", player).c_str());
}

void NetworkManager::ReceiveNetworkDestroy(NetworkManager& manager, NetworkRPCCall& call)
{
    NetworkViewID viewID;
    if (!ReadCompactViewID(call.payload, viewID))
    {
        manager.RefuseCall(call, "truncated view ID");
        return;
    }
    if (manager.m_DebugLevel >= 2)
        LogString(Format("Network destroying view ID '%s'", viewID.ToString().c_str()).c_str());
    const int sender = manager.GetPlayerIDForAddress(call.sender);
    // A client destroys only its own views; clients take destroys from the
    // server alone.
    if (manager.IsServer() ? manager.m_Allocator.FindOwner(viewID) != sender : call.sender != manager.m_ServerAddress)
    {
        manager.RefuseCall(call, "destroy of a view the sender does not own");
        return;
    }
    int group = 0;
    NetworkView* view = manager.FindView(viewID);
    if (view != nullptr)
    {
        group = view->GetGroup();
        if (Orvix::GameObject* go = view->GetGameObjectPtr())
            DestroyGameObjectHierarchy(*go);
    }
    else
        ErrorString(Format("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                           viewID.ToString().c_str())
                        .c_str());
    if (!manager.IsServer())
        return;
    call.payload.ResetReadPointer();
    manager.BroadcastRPC(kNetworkDestroy, call.payload, call.sender, group, false, 0);
}

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int group)
{
    if (m_PeerType == kDisconnected)
    {
        ErrorString("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    // Every other peer refuses a group outside the mask's bits.
    if (group < 0 || group > 31)
    {
        ErrorString("Groups must be between 0 and 31.");
        return nullptr;
    }
    Orvix::GameObject* go = GameObjectOf(&prefab);
    if (go == nullptr)
    {
        ErrorString(Format("The prefab '%s' reference must be a component or game object.", prefab.GetName()).c_str());
        return nullptr;
    }
    std::map<int, NetworkPrefabGUID>::const_iterator asset = m_PrefabToAsset.find(go->GetInstanceID());
    if (asset == m_PrefabToAsset.end())
    {
        ErrorString(Format("The object %s must be a prefab in the project view.", go->GetName()).c_str());
        return nullptr;
    }
    const bool whole = &prefab == go;
    const int index = whole ? kWholeGameObject : go->GetComponentIndex(ObjectCast<Orvix::Component>(&prefab));
    // 255 stands for the game object itself.
    if (!whole && (index < 0 || index >= kWholeGameObject))
    {
        ErrorString("Network.Instantiate component index is out of bounds.");
        return nullptr;
    }
    std::vector<NetworkView*> views;
    CollectViews(*go, views);
    std::vector<NetworkViewID> ids;
    for (size_t i = 0; i < views.size(); ++i)
        ids.push_back(AllocateViewID());

    RakNet::BitStream payload;
    {
        StatePacker packer(payload, false);
        int32_t groupValue = group;
        packer.SerializeInt(groupValue);
        NetworkPrefabGUID guid = asset->second;
        for (uint32_t& word : guid.data)
        {
            int32_t value = static_cast<int32_t>(word);
            packer.SerializeInt(value);
        }
        unsigned char componentIndex = static_cast<unsigned char>(index);
        packer.SerializeChar(componentIndex);
        Vector3f p = position;
        Quaternionf q = rotation;
        packer.SerializeVector3(p, 0.0f);
        packer.SerializeQuaternion(q, 0.0f);
        int32_t count = static_cast<int32_t>(ids.size());
        packer.SerializeInt(count);
        for (NetworkViewID& id : ids)
            packer.SerializeViewID(id);
    }
    const NetworkViewID first = ids.empty() ? NetworkViewID() : ids[0];
    if (m_PeerType == kServer)
    {
        BroadcastRPC(kNetworkInstantiate, payload, RakNet::UNASSIGNED_SYSTEM_ADDRESS, group, true, RakNet::GetTimeMS());
        AddRPCToBuffer(kNetworkInstantiate, first, m_PlayerID, group, payload);
    }
    else if (!SendRPC(kNetworkInstantiate, payload, m_ServerAddress, false, true))
        ErrorString(Format("Couldn't send RPC function '%s' to server\n", kNetworkInstantiate).c_str());
    payload.ResetReadPointer();
    return InstantiateFromStream(payload, m_PlayerID, GetTime());
}

Object* NetworkManager::InstantiateFromStream(RakNet::BitStream& payload, int senderID, double time)
{
    StatePacker packer(payload, true);
    int32_t group = 0, count = 0;
    int32_t words[4] = {0, 0, 0, 0};
    unsigned char componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    packer.SerializeInt(group);
    for (int32_t& word : words)
        packer.SerializeInt(word);
    packer.SerializeChar(componentIndex);
    packer.SerializeVector3(position, 0.0f);
    packer.SerializeQuaternion(rotation, 0.0f);
    packer.SerializeInt(count);
    // Each ID takes at least 16 bits: a count past what remains is refused
    // before anything is allocated.
    if (!packer.IsOk() || count < 0 || static_cast<size_t>(count) > payload.GetNumberOfUnreadBits() / 16)
    {
        ErrorString("Network.Instantiate was refused: the call ends before its view IDs do");
        return nullptr;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        packer.SerializeViewID(id);
    if (!packer.IsOk())
    {
        ErrorString("Network.Instantiate was refused: the call ends before its view IDs do");
        return nullptr;
    }
    // The copies' IDs must be the instantiating player's own (a client takes
    // the server's word for the players it relays).
    for (const NetworkViewID& id : ids)
    {
        if (IsServer() && m_Allocator.FindOwner(id) != senderID)
        {
            ErrorString(Format("Network.Instantiate was refused: view ID %s does not belong to player %d",
                               id.ToString().c_str(), senderID)
                            .c_str());
            return nullptr;
        }
    }
    Orvix::GameObject* prefab = nullptr;
    for (const NetworkPrefabEntry& entry : m_AssetToPrefab)
    {
        if (std::equal(entry.first.data, entry.first.data + 4, reinterpret_cast<const uint32_t*>(words)))
        {
            prefab = entry.second;
            if (prefab == nullptr)
            {
                ErrorString("Network.Instantiate sent component but found asset is not a prefab.");
                return nullptr;
            }
        }
    }
    if (prefab == nullptr)
    {
        ErrorString("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                    "project");
        return nullptr;
    }
    Object* source = prefab;
    if (componentIndex != kWholeGameObject)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            ErrorString("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }
    if (IsServer() && !ViewIDsAreFree(*prefab, ids))
        return nullptr;
    Object* copy = InstantiateObjectAt(source, position, rotation);
    Orvix::GameObject* copyGO = GameObjectOf(copy);
    if (copyGO == nullptr)
        return nullptr;
    std::vector<NetworkView*> views;
    CollectViews(*copyGO, views);
    // The copies' views carry the call's group, so that their state and calls
    // follow the group switches the instantiation itself obeyed.
    for (size_t i = 0; i < views.size() && i < ids.size(); ++i)
    {
        views[i]->SetViewID(ids[i]);
        views[i]->SetGroup(group);
    }
    if (views.size() != ids.size())
        ErrorString("Network.Instantiate received non-matching number of view id's as contained in prefab");
    NetworkCallInfo info;
    info.time = time;
    info.sender = senderID;
    info.view = NetworkViewID();
    GetNetworkScriptCallsSlot().Get().Instantiated(*copyGO, info);
    return copy;
}

// A call replayed, or naming one ID for two of its views, would leave two
// objects under one view ID on every peer.
bool NetworkManager::ViewIDsAreFree(Orvix::GameObject& prefab, const std::vector<NetworkViewID>& ids) const
{
    std::vector<NetworkView*> views;
    CollectViews(prefab, views);
    const size_t assigned = std::min(views.size(), ids.size());
    for (size_t i = 0; i < assigned; ++i)
    {
        const char* refusal = nullptr;
        if (FindView(ids[i]) != nullptr)
            refusal = "is in use";
        else if (std::find(ids.begin(), ids.begin() + static_cast<long>(i), ids[i]) != ids.begin() + static_cast<long>(i))
            refusal = "is named twice";
        if (refusal != nullptr)
        {
            ErrorString(
                Format("Network.Instantiate was refused: view ID %s %s", ids[i].ToString().c_str(), refusal).c_str());
            return false;
        }
    }
    return true;
}

void NetworkManager::ReceiveNetworkInstantiate(NetworkManager& manager, NetworkRPCCall& call)
{
    const int sender = manager.GetPlayerIDForAddress(call.sender);
    int32_t group = 0;
    if (!call.payload.ReadI32(group) || group < 0 || group > 31)
    {
        manager.RefuseCall(call, "malformed instantiate");
        return;
    }
    const NetworkPlayerRecord* record = manager.FindPlayer(sender);
    if (record == nullptr || ((record->receivingGroups >> group) & 1u) == 0)
    {
        if (manager.m_DebugLevel >= 1)
            LogString("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    if (manager.IsClient() && call.sender != manager.m_ServerAddress)
    {
        manager.RefuseCall(call, "instantiate from a peer that is not the server");
        return;
    }
    if (manager.IsServer())
    {
        if (const char* full = manager.BufferRefusal(sender, BufferedRPCBytes(call.name, call.payload)))
        {
            manager.RefuseCall(call, full);
            return;
        }
    }
    call.payload.ResetReadPointer();
    if (manager.InstantiateFromStream(call.payload, sender, call.time) == nullptr || !manager.IsServer())
        return;
    // Pass it on and keep it for later players, under the sender.
    manager.AddRPCToBuffer(kNetworkInstantiate, NetworkViewID(), sender, group, call.payload);
    manager.BroadcastRPC(kNetworkInstantiate, call.payload, call.sender, group, true,
                         static_cast<uint64_t>(call.time * 1000.0 + 0.5));
}
