/*
 * Keeps one observed component in step between peers. SendState sorts the players into those who
 * still need a whole state and those who can take an update, PackState writes one packet for each
 * group, and ReceiveState applies what arrives. Both directions run through SerializeObserved, so
 * values are read in the order they were written. In reliable delta mode the record of the last
 * state sent or received is the base of the next update, so a delta makes sense only to a peer
 * that holds the same base. Scope and initial-state flags are kept by player index, not by player
 * ID.
 */
#include "Runtime/Networking/NetworkView.h"

#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// SerializeObserved passes these to the packer whether it writes or reads. Animation weights and
// times get a far coarser threshold than positions and rotations.
const float kPositionThreshold = 0.00001f;
const float kRotationThreshold = 0.0001f;
const float kAnimationThreshold = 0.01f;

Object* NetworkViewFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NetworkView>(label);
}

// The stored view ID: its id and type; the level prefix comes from the
// level that loads it.
struct StoredViewID
{
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// An index outside the list reads as false, so a player with no entry yet counts as not having had
// its initial state. The sign is tested before the cast, which would turn a negative index into a
// huge one.
bool Bit(const std::vector<bool>& bits, int index)
{
    return index >= 0 && static_cast<size_t>(index) < bits.size() && bits[index];
}
}

NetworkView::NetworkView(MemLabelIdentifier label) : Behaviour(label) {}

// Unlinks a view that is destroyed while still linked. After MainThreadCleanup or
// DetachFromManager the pointer is null and nothing happens here.
NetworkView::~NetworkView()
{
    if (m_Manager != nullptr)
        m_Manager->UnlinkView(*this);
}

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    // The copy is filled before the transfer so that writing stores the current ID; only reading
    // copies it back. The level prefix is not stored and stays as it was.
    StoredViewID stored;
    stored.m_ID = m_ViewID.id;
    stored.m_Type = m_ViewID.type;
    transfer.Transfer(stored, "m_ViewID");
    if (transfer.IsReading())
    {
        m_ViewID.id = stored.m_ID;
        m_ViewID.type = stored.m_Type;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkView)
INSTANTIATE_OBJECT_TRANSFER(NetworkView)

void NetworkView::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // The null test keeps the view from being linked twice: AddToManager links in the same way,
    // and whichever runs first while a manager exists does it.
    if (m_Manager == nullptr)
    {
        m_Manager = GetNetworkManagerPtr();
        if (m_Manager != nullptr)
            m_Manager->LinkView(*this);
    }
    // Scene IDs repeat from level to level, and the prefix tells them apart: a stored ID of 5
    // loaded under prefix 3 becomes scene ID 5 with prefix 3. Allocated IDs are left alone.
    if ((mode & kAwakeLoadedFromFile) != 0 && m_ViewID.type == NetworkViewID::kScene &&
        m_Manager != nullptr)
        m_ViewID.levelPrefix = static_cast<uint32_t>(m_Manager->GetLevelPrefix());
}

void NetworkView::MainThreadCleanup()
{
    if (m_Manager != nullptr)
        m_Manager->UnlinkView(*this);
    // Cleared after unlinking so that the destructor does not unlink a second time.
    m_Manager = nullptr;
    Behaviour::MainThreadCleanup();
}

void NetworkView::Reset()
{
    Behaviour::Reset();
    // Zero means that no reference was set, the same value SetObserved stores for null. A
    // reference with any other ID is kept, even if its object cannot be found.
    if (m_Observed.GetInstanceID() == 0)
    {
        Orvix::GameObject* go = GetGameObjectPtr();
        if (go != nullptr && go->GetTransformComponent() != nullptr)
            m_Observed = go->GetTransformComponent();
    }
}

void NetworkView::AddToManager()
{
    if (m_Manager == nullptr)
    {
        m_Manager = GetNetworkManagerPtr();
        if (m_Manager != nullptr)
            m_Manager->LinkView(*this);
    }
    // The flag tells the manager whether the view has state to synchronise. It is worked out here,
    // from the mode at the time of enabling.
    if (m_Manager != nullptr)
        m_Manager->AddActiveView(*this, m_StateSynchronization != kSyncOff);
}

void NetworkView::RemoveFromManager()
{
    if (m_Manager != nullptr)
        m_Manager->RemoveActiveView(*this);
}

// Gives the view a new ID and works out its owner's address from it. Without a manager only the ID
// changes.
void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    if (m_Manager != nullptr)
    {
        if (m_Manager->GetDebugLevel() >= 2)
            LogString(Format("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                             viewID.ToString().c_str())
                          .c_str());
        // A peer knows its own address, and the server can look up the owner's. A client that does
        // not own the view stores an empty address.
        if (m_Manager->IsViewIDMine(viewID))
            m_OwnerAddress = m_Manager->GetOwnAddress();
        else if (m_Manager->IsServer())
            m_OwnerAddress = m_Manager->GetAddressOfPlayer(m_Manager->GetViewIDOwner(viewID));
        else
            m_OwnerAddress = RakNet::SystemAddress();
        // New slots start in scope, and flags already set keep their values. The list is never
        // shortened here.
        if (m_InScope.size() < static_cast<size_t>(m_Manager->GetPlayerSlotCount()))
            m_InScope.resize(static_cast<size_t>(m_Manager->GetPlayerSlotCount()), true);
    }
    m_ViewID = viewID;
}

Object* NetworkView::GetObserved() const
{
    // Looked up by instance ID on each call, so callers must be ready for null when the observed
    // object is gone.
    return Object::IDToPointer(m_Observed.GetInstanceID());
}

void NetworkView::SetObserved(Object* observed)
{
    m_Observed = PPtr<Orvix::Component>(observed != nullptr ? observed->GetInstanceID() : 0);
}

void NetworkView::SetGroup(int group)
{
    // The group is used as a shift count into a player's 32-bit group mask, which sets the range.
    // A refused value leaves the old group in place.
    if (group < 0 || group >= 32)
    {
        ErrorString("Groups must be between 0 and 31.");
        return;
    }
    m_Group = group;
}

// Takes a player ID, but the flags are stored under that player's index, so the manager has to
// know the player. A found player also proves that m_Manager is not null for the rest of the
// method.
bool NetworkView::SetScope(int playerID, bool inScope)
{
    const NetworkPlayerRecord* player = m_Manager != nullptr ? m_Manager->FindPlayer(playerID) : nullptr;
    if (player == nullptr)
    {
        ErrorString(Format("Player index %d not found when setting scope in network view %s", playerID,
                           m_ViewID.ToString().c_str())
                        .c_str());
        return false;
    }
    // Must be worked out before IsInScope is called, because that call itself lengthens the list
    // up to the index.
    const bool grew = static_cast<size_t>(player->index) >= m_InScope.size();
    // Back in scope after updates it missed, the player starts over from a
    // whole state.
    if (inScope && !IsInScope(player->index))
        SetInitialStateSent(player->index, false);
    SetInScope(player->index, inScope);
    if (m_Manager->GetDebugLevel() >= 1)
        LogString(Format(grew ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                         player->index, inScope ? "in" : "out of", m_ViewID.ToString().c_str())
                      .c_str());
    return true;
}

void NetworkView::SetInitialStateSent(int index, bool sent)
{
    if (index < 0)
        return;
    // Skipped slots are filled with false: setting index 3 on an empty list makes four entries,
    // and players 0 to 2 still count as needing an initial state.
    if (static_cast<size_t>(index) >= m_InitialStateSent.size())
        m_InitialStateSent.resize(static_cast<size_t>(index) + 1, false);
    else if (m_InitialStateSent[index] != sent && m_Manager != nullptr && m_Manager->GetDebugLevel() >= 1)
        LogString(Format("Initial state being sent to index %d", index).c_str());
    m_InitialStateSent[index] = sent;
}

bool NetworkView::GetInitialStateSent(int index) const
{
    return Bit(m_InitialStateSent, index);
}

void NetworkView::SetInScope(int index, bool inScope)
{
    if (index < 0)
        return;
    // Here skipped slots are filled with true, since a player is in scope until told otherwise.
    // Taking index 3 out of scope on an empty list gives true, true, true, false.
    if (static_cast<size_t>(index) >= m_InScope.size())
        m_InScope.resize(static_cast<size_t>(index) + 1, true);
    m_InScope[index] = inScope;
}

// Not const, because asking about an index past the end adds entries, in scope, up to it. A
// negative index is out of scope and adds nothing.
bool NetworkView::IsInScope(int index)
{
    if (index < 0)
        return false;
    if (static_cast<size_t>(index) >= m_InScope.size())
        m_InScope.resize(static_cast<size_t>(index) + 1, true);
    return m_InScope[index];
}

// Forgets what was exchanged, so the next connection begins with whole states. If the sent flags
// stayed, a new player given an old index would get deltas against a base it never received. Scope
// flags and the view ID are kept.
void NetworkView::ResetForDisconnect()
{
    m_InitialStateSent.clear();
    m_OwnerAddress = RakNet::SystemAddress();
    m_InitialStateReceived = false;
    m_LastReceivedTime = -1.0;
    m_LastSentState.clear();
    m_LastReceivedState.clear();
}

// Writes or reads the observed state, as the packer's direction says. False means only that the
// kind of object is not supported; a packet that ends too soon shows in the packer's IsOk, which
// the caller must check. With nothing observed it succeeds without touching the packer.
bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkCallInfo& info)
{
    Object* observed = GetObserved();
    if (observed == nullptr)
        return true;
    if (observed->IsDerivedFrom(ClassID_Rigidbody))
    {
        IPhysics& physics = GetPhysicsModuleSlot().Get();
        RigidbodyState state;
        if (!packer.IsReading())
            physics.GetRigidbodyState(*observed, state);
        packer.SerializeRigidbody(state.position, state.rotation, state.velocity, state.angularVelocity,
                                  kPositionThreshold, kRotationThreshold);
        // Applied only once every value has been read, so a packet cut short does not move the
        // body.
        if (packer.IsReading() && packer.IsOk())
            physics.SetRigidbodyState(*observed, state);
        return true;
    }
    if (Transform* transform = ObjectCast<Transform>(observed))
    {
        Vector3f position = transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        Vector3f scale = transform->GetLocalScale();
        packer.SerializeTransform(position, rotation, scale, kPositionThreshold, kRotationThreshold);
        if (packer.IsReading() && packer.IsOk())
            transform->SetLocalTRS(position, rotation, scale);
        return true;
    }
    if (observed->IsDerivedFrom(ClassID_Animation))
    {
        IAnimationStateNetworkProvider& provider = GetAnimationStateNetworkProviderSlot().Get();
        // The count is not sent. Both peers must have the same number of states, in the same
        // order, for the values to line up.
        const int count = provider.GetStateCount(*observed);
        if (count <= 0)
            return true;
        std::vector<AnimationStateNetworkRecord> states(static_cast<size_t>(count));
        // Fetched when reading too: the records go back whole to SetStates, so whatever the packet
        // does not carry keeps its current value.
        provider.GetStates(*observed, states.data(), count);
        for (AnimationStateNetworkRecord& state : states)
        {
            bool enabled = state.enabled != 0;
            packer.SerializeBool(enabled);
            state.enabled = enabled ? 1 : 0;
            packer.SerializeFloat(state.weight, kAnimationThreshold);
            packer.SerializeFloat(state.time, kAnimationThreshold);
        }
        if (packer.IsReading() && packer.IsOk())
            provider.SetStates(*observed, states.data(), count);
        return true;
    }
    if (observed->IsDerivedFrom(ClassID_MonoBehaviour))
    {
        // The script's own method decides which values pass through the packer and in what order.
        GetNetworkScriptCallsSlot().Get().SerializeState(*observed, packer, info);
        return true;
    }
    return false;
}

// Fills the stream with a header and the observed state. With a base, the values are packed
// against it and the new state goes into the record; with a null base the record stays empty.
// Unchanged means the stream was written but holds nothing new, and the caller decides whether to
// send it.
int NetworkView::PackState(RakNet::BitStream& stream, std::vector<unsigned char>& record,
                           const std::vector<unsigned char>* base, uint8_t messageID)
{
    // The stream is the manager's shared scratch stream, so it may hold an earlier message, and
    // its contents last only until the next pack.
    stream.Reset();
    StateHeader header;
    header.timeMs = RakNet::GetTimeMS();
    header.messageID = messageID;
    header.viewID = m_ViewID;
    if (!WriteStateHeader(stream, header))
        return kPackFailed;
    record.clear();
    StatePacker packer = base != nullptr ? StatePacker(stream, *base, record, false) : StatePacker(stream, false);
    if (!SerializeObserved(packer, NetworkCallInfo{-1.0, -1, m_ViewID}))
    {
        // Not null here, since SerializeObserved returns true when nothing is observed.
        Object* observed = GetObserved();
        ErrorString(Format("Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                           observed->GetClassName())
                        .c_str());
        return kPackFailed;
    }
    return packer.HasChanged() ? kPackWritten : kPackUnchanged;
}

void NetworkView::SendState(const RakNet::SystemAddress& address, bool broadcast)
{
    if (m_Manager == nullptr || m_StateSynchronization == kSyncOff)
        return;
    NetworkManager& manager = *m_Manager;
    // A local copy of the list, because the two vectors below hold pointers into it that must stay
    // valid until the last send.
    const std::vector<NetworkPlayerRecord> players = manager.GetPlayers();
    std::vector<const NetworkPlayerRecord*> updates, initials;
    for (const NetworkPlayerRecord& player : players)
    {
        bool candidate;
        // A client offers the state to each entry in its player list, whatever the address and
        // group. The server also matches the address and needs the view's group bit: group 3
        // against a mask of 0x8 gives (8 >> 3) & 1 = 1, so that player qualifies.
        if (manager.IsClient())
            candidate = true;
        else
            candidate = (broadcast ? player.address != address : player.address == address) &&
                        ((player.sendingGroups >> (m_Group & 31)) & 1u) != 0;
        if (!candidate || player.disconnected || !IsInScope(player.index))
            continue;
        // Each qualifying player lands in just one list, so nobody gets both a whole state and an
        // update from the same call.
        if (GetInitialStateSent(player.index))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            SetInitialStateSent(player.index, true);
        }
    }
    RakNet::BitStream& stream = manager.GetScratchStream();
    const bool reliable = m_StateSynchronization == kSyncReliableDeltaCompressed;
    const char* broadcastText = broadcast ? "on" : "off";
    // Updates go before initial states because both end by replacing m_LastSentState. The other
    // way round, the update would be compared with the state just packed, seem unchanged, and
    // never reach the players who already have an initial state.
    if (!updates.empty())
    {
        std::vector<unsigned char>& record = m_NextSentState;
        if (PackState(stream, record, reliable ? &m_LastSentState : nullptr, kStateUpdate) == kPackWritten)
        {
            for (const NetworkPlayerRecord* player : updates)
            {
                // A delta builds on the one before, so none may be lost or overtaken. Without
                // deltas each packet stands alone, and a late one can be dropped in favour of a
                // newer one.
                if (!manager.Send(stream, reliable ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED,
                                  player->address))
                    ErrorString("Failed to send state update");
            }
            if (manager.GetDebugLevel() >= 2)
                LogString(Format("Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                                 m_ViewID.ToString().c_str())
                              .c_str());
            // Reached only after a state was written. When nothing changed the old base stays, so
            // later calls still compare with it.
            if (reliable)
                m_LastSentState.swap(record);
        }
    }
    if (!initials.empty())
    {
        // An initial state has no base: with delta its values are written
        // against zeros, so the receiver starts from an empty record too.
        std::vector<unsigned char> record, empty;
        // Unchanged is not a reason to stop: a state equal to zeros also counts as unchanged, yet
        // the receiver needs the message before it will accept deltas.
        if (PackState(stream, record, reliable ? &empty : nullptr, kInitialState) == kPackFailed)
            return;
        for (const NetworkPlayerRecord* player : initials)
        {
            if (!manager.Send(stream, RakNet::RELIABLE_ORDERED, player->address))
                ErrorString("Failed to send initial update");
        }
        if (manager.GetDebugLevel() >= 2)
            LogString(Format("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                             m_ViewID.ToString().c_str())
                          .c_str());
        // The whole state becomes the base of the next update, matching the record its receivers
        // store.
        if (reliable)
            m_LastSentState.swap(record);
    }
}

// Checks a state message, reads it against the right base and only then moves the bookkeeping on.
// A refusal or a parse failure leaves the base, the time and the initial-state flag as they were.
NetworkView::StateReceipt NetworkView::ReceiveState(RakNet::BitStream& stream, uint8_t messageID, double time, int senderID)
{
    const bool reliable = m_StateSynchronization == kSyncReliableDeltaCompressed;
    if (messageID == kStateUpdate)
    {
        // Without an initial state there is no base to apply a delta to. Updates in the unreliable
        // mode carry no delta and skip this test.
        if (reliable && !m_InitialStateReceived)
        {
            ErrorString(Format("Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                               "message.\n",
                               m_ViewID.ToString().c_str())
                            .c_str());
            return kStateRefused;
        }
        // Equal times pass: after a state at 12.5, an update at 12.4 is refused and one at 12.5 is
        // applied. The starting value of -1 lets the first update through. Initial states are not
        // held to this test.
        if (time < m_LastReceivedTime)
        {
            ErrorString(Format("Refused state update for view ID %s: older than the state last applied",
                               m_ViewID.ToString().c_str())
                            .c_str());
            return kStateRefused;
        }
    }
    Object* observed = GetObserved();
    if (observed == nullptr)
    {
        LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
        return kStateRefused;
    }
    std::vector<unsigned char> empty;
    // Mirrors SendState, which packs initial states against an empty record. Using the last
    // received state here would decode them wrongly.
    const std::vector<unsigned char>& base = messageID == kInitialState ? empty : m_LastReceivedState;
    // Kept apart from m_LastReceivedState until the state has parsed, so a broken packet cannot
    // spoil the base of the next delta.
    std::vector<unsigned char> record;
    StatePacker packer = reliable ? StatePacker(stream, base, record, true) : StatePacker(stream, true);
    if (!SerializeObserved(packer, NetworkCallInfo{time, senderID, m_ViewID}))
    {
        ErrorString("Network View synchronization error. Received packet but the observed class is not supported as a "
                    "synchronization type");
        return kStateRefused;
    }
    if (!packer.IsOk())
    {
        ErrorString(Format("Refused state for view ID %s: the packet ends before the state does",
                           m_ViewID.ToString().c_str())
                        .c_str());
        return kStateMalformed;
    }
    if (messageID == kInitialState)
        m_InitialStateReceived = true;
    // An initial state sets the time as well, even to an earlier one, and later updates are
    // measured from it.
    m_LastReceivedTime = time;
    if (m_Manager != nullptr && m_Manager->GetDebugLevel() >= 2)
        LogString(Format("Received state update for view ID %s\n", m_ViewID.ToString().c_str()).c_str());
    if (reliable)
        m_LastReceivedState.swap(record);
    return kStateApplied;
}

void RegisterClass_NetworkView()
{
    // The parent class must have its record before a class can be registered under it. The test
    // avoids registering it again when another class already has.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_NetworkView, ClassID_Behaviour, "NetworkView", sizeof(NetworkView),
                          &NetworkViewFactory, false, true);
}
