#pragma once
// Asks the connection tester whether this machine's public address can be
// reached (the tester connects back to the game's port) or, behind a NAT,
// what kind of NAT it is. One test at a time over a peer of its own; the
// answer is a result code that the network manager keeps.
#include <ctime>
#include <memory>

#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Core/Startup/EngineService.h"

namespace RakNet
{
class RakPeer;
}

class ConnectionTester
{
public:
    enum Result
    {
        kError = -2,
        kUndetermined = -1,
        kPublicIPIsConnectable = 2,
        kPublicIPPortBlocked = 3,
        kPublicIPNoServerStarted = 4,
        kLimitedNATPunchthroughPortRestricted = 5,
        kLimitedNATPunchthroughSymmetric = 6,
        kNATPunchthroughFullCone = 7,
        kNATPunchthroughAddressRestrictedCone = 8
    };
    enum State
    {
        kIdle = 0,
        kNATTest = 1,
        kPublicTest = 2
    };
    enum
    {
        kDefaultPort = 10737
    };

    explicit ConnectionTester(const RakNet::SystemAddress& address);
    ~ConnectionTester();

    // A new tester address: result undetermined, no test running.
    void SetAddress(const RakNet::SystemAddress& address);
    const RakNet::SystemAddress& GetAddress() const { return m_Address; }
    // Starts a test unless one runs or an error is too recent; the answer.
    int Start(bool forceNAT, bool isServer, uint16_t gamePort);
    // Each frame: the answer, which a time-out makes an error for one frame.
    int Update(uint16_t gamePort);
    // The tester reached the game's port.
    void PublicAddressReached();
    int GetResult() const { return m_Result; }
    int GetState() const { return m_State; }

    // Whether this machine has a public address; tests replace the check.
    typedef bool (*PublicAddressCheck)();
    static EngineHookSlot<PublicAddressCheck>& GetPublicAddressCheckHook();
    // The wall clock in whole seconds while empty; tests install their own.
    typedef time_t (*Clock)();
    static EngineHookSlot<Clock>& GetClockHook();

private:
    void Finish(int result);
    [[nodiscard]] bool ConnectPeer();

    int m_Result = kUndetermined;
    int m_State = kIdle;
    std::unique_ptr<RakNet::RakPeer> m_Peer;
    RakNet::SystemAddress m_Address;
    time_t m_StartTime = 0;
};
