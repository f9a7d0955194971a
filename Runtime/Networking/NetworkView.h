#pragma once
// Class 148: a game object's network identity. The view ID is the same on
// every peer; the observed component's state goes to the players in scope,
// a full initial state first, then updates.
#include <cstdint>
#include <vector>

#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

namespace RakNet
{
class BitStream;
}
class NetworkManager;
class StatePacker;
struct NetworkCallInfo;

class NetworkView : public Behaviour
{
public:
    enum StateSynchronization
    {
        kSyncOff = 0,
        kSyncReliableDeltaCompressed = 1,
        kSyncUnreliable = 2
    };

    explicit NetworkView(MemLabelIdentifier label);
    ~NetworkView() override;

    ORVIX_DECLARE_CLASS_ID(NetworkView)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    // Observes the game object's Transform when nothing is observed.
    void Reset() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID);
    Object* GetObserved() const;
    void SetObserved(Object* observed);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    // Takes effect for list membership the next time the view is enabled.
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    int GetGroup() const { return m_Group; }
    void SetGroup(int group);
    [[nodiscard]] bool SetScope(int playerID, bool inScope);
    const RakNet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    // Per player index bookkeeping of the manager.
    void SetInitialStateSent(int index, bool sent);
    bool GetInitialStateSent(int index) const;
    void SetInScope(int index, bool inScope);
    bool IsInScope(int index);
    void ResetForDisconnect();

    // Packs the observed state and sends it to the players that qualify:
    // broadcast to every player but `address`, or to `address` alone.
    void SendState(const RakNet::SystemAddress& address, bool broadcast);
    // Applies a 127 or 128 whose header was read. Nothing is applied when
    // the view refuses it, or when the state does not parse (malformed).
    enum StateReceipt
    {
        kStateApplied,
        kStateRefused,
        kStateMalformed
    };
    StateReceipt ReceiveState(RakNet::BitStream& stream, uint8_t messageID, double time, int senderID);

    NetworkManager* GetManager() const { return m_Manager; }
    void DetachFromManager() { m_Manager = nullptr; }
    bool HasInitialState() const { return m_InitialStateReceived; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    enum PackResult
    {
        kPackFailed,
        kPackUnchanged,
        kPackWritten
    };
    [[nodiscard]] int PackState(RakNet::BitStream& stream, std::vector<unsigned char>& record,
                                const std::vector<unsigned char>* base, uint8_t messageID);
    // False when the observed object is of a kind that cannot be synchronised.
    [[nodiscard]] bool SerializeObserved(StatePacker& packer, const NetworkCallInfo& info);

    NetworkViewID m_ViewID;
    PPtr<Orvix::Component> m_Observed;
    RakNet::SystemAddress m_OwnerAddress;
    int m_Group = 0;
    int m_StateSynchronization = kSyncReliableDeltaCompressed;
    std::vector<unsigned char> m_LastSentState;
    // The record being written; swapped with the last one so both keep
    // their storage between sends.
    std::vector<unsigned char> m_NextSentState;
    std::vector<unsigned char> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_InScope;
    bool m_InitialStateReceived = false;
    double m_LastReceivedTime = -1.0;
    NetworkManager* m_Manager = nullptr;
};

void RegisterClass_NetworkView();
