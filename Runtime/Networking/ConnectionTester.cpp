#include "Runtime/Networking/ConnectionTester.h"

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/NetworkAddresses.h"
#include "Runtime/Networking/NetworkManager.h"

namespace
{
const unsigned kTesterShutdownBlockMs = 200;
const time_t kTestTimeoutSeconds = 60;
const time_t kErrorRetrySeconds = 61;

time_t TesterWallClock()
{
    return time(nullptr);
}

time_t TesterNow()
{
    ConnectionTester::Clock clock = ConnectionTester::GetClockHook().Get();
    return clock != nullptr ? clock() : TesterWallClock();
}

bool PublicAddressAvailable()
{
    ConnectionTester::PublicAddressCheck check = ConnectionTester::GetPublicAddressCheckHook().Get();
    return check != nullptr ? check() : HavePublicAddress();
}

bool Verbose()
{
    NetworkManager* network = GetNetworkManagerPtr();
    return network != nullptr && network->GetDebugLevel() >= 1;
}

// The kit's NAT type codes, as results.
int ResultOfNATType(int type)
{
    switch (type)
    {
        case 0: return ConnectionTester::kPublicIPIsConnectable;
        case 1: return ConnectionTester::kNATPunchthroughFullCone;
        case 2: return ConnectionTester::kNATPunchthroughAddressRestrictedCone;
        case 3: return ConnectionTester::kLimitedNATPunchthroughPortRestricted;
        case 4: return ConnectionTester::kLimitedNATPunchthroughSymmetric;
        default:
            ErrorString("Connection Tester returned invalid NAT type.");
            return ConnectionTester::kError;
    }
}
}

ConnectionTester::ConnectionTester(const RakNet::SystemAddress& address) : m_Peer(new RakNet::RakPeer()), m_Address(address)
{
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->Shutdown(0);
}

EngineHookSlot<ConnectionTester::PublicAddressCheck>& ConnectionTester::GetPublicAddressCheckHook()
{
    static EngineHookSlot<PublicAddressCheck> s_Hook("ConnectionTesterPublicAddressCheck");
    return s_Hook;
}

EngineHookSlot<ConnectionTester::Clock>& ConnectionTester::GetClockHook()
{
    static EngineHookSlot<Clock> s_Hook("ConnectionTesterClock");
    return s_Hook;
}

void ConnectionTester::SetAddress(const RakNet::SystemAddress& address)
{
    m_Address = address;
    m_Result = kUndetermined;
    m_State = kIdle;
    m_Peer->Shutdown(kTesterShutdownBlockMs);
}

void ConnectionTester::Finish(int result)
{
    m_Result = result;
    m_State = kIdle;
    m_Peer->Shutdown(kTesterShutdownBlockMs);
}

bool ConnectionTester::ConnectPeer()
{
    return m_Peer->Connect(m_Address.ToString(false).c_str(), m_Address.port, "");
}

int ConnectionTester::Start(bool forceNAT, bool isServer, uint16_t gamePort)
{
    const time_t now = TesterNow();
    if (m_Result == kError)
    {
        if (now - m_StartTime < kErrorRetrySeconds)
            return kError;
        m_StartTime = now;
        m_Result = kUndetermined;
    }
    if (m_State != kIdle)
        return kUndetermined;
    if (!m_Peer->IsActive() && !m_Peer->Startup(2, 0, 1))
    {
        ErrorString("Failed to initialize network connection before NAT test.");
        return kError;
    }
    m_StartTime = now;
    if (!PublicAddressAvailable() || forceNAT)
    {
        if (!m_Peer->IsConnected(m_Address))
        {
            if (Verbose())
                LogString(Format("Connecting to connection tester at %s", m_Address.ToString().c_str()).c_str());
            if (!ConnectPeer())
            {
                ErrorString("Failed to connect to connection tester during NAT test.");
                return kError;
            }
        }
        m_Result = kUndetermined;
        m_State = kNATTest;
        return kUndetermined;
    }
    if (Verbose())
        LogString("Starting public address connection test.");
    if (!isServer)
    {
        Finish(kPublicIPNoServerStarted);
        return m_Result;
    }
    (void)gamePort;
    if (!ConnectPeer())
    {
        ErrorString("Failed to connect the connection tester.");
        return kError;
    }
    m_Result = kUndetermined;
    m_State = kPublicTest;
    return kUndetermined;
}

int ConnectionTester::Update(uint16_t gamePort)
{
    if (m_State != kIdle && TesterNow() - m_StartTime > kTestTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        m_State = kIdle;
        return kError;
    }
    if (!m_Peer->IsActive() || m_State == kIdle)
        return m_Result;
    RakNet::Packet packet;
    while (m_State != kIdle && m_Peer->Receive(packet))
    {
        if (packet.data.empty())
            continue;
        const int id = packet.data[0];
        const std::string from = packet.systemAddress.ToString();
        switch (id)
        {
            case ID_ALREADY_CONNECTED:
                if (Verbose())
                    LogString("Already connected to connection tester, attempting to trigger new test.");
                // The test request goes out as after a connect.
                [[fallthrough]];
            case ID_CONNECTION_REQUEST_ACCEPTED:
            {
                RakNet::BitStream request;
                if (m_State == kNATTest)
                {
                    if (Verbose())
                        LogString("Starting NAT connection test.");
                    request.WriteU8(ID_NAT_TYPE_DETECTION_REQUEST);
                }
                else
                {
                    request.WriteU8(ID_CONNECTION_TEST_REQUEST);
                    request.WriteI32(static_cast<int32_t>(gamePort));
                    if (Verbose())
                        LogString(Format("Connection Tester requesting test on external IP and port %d", gamePort).c_str());
                }
                // The facilitator just answered; lost meanwhile, the test times out.
                (void)m_Peer->Send(request, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
                break;
            }
            case ID_CONNECTION_ATTEMPT_FAILED:
                if (Verbose())
                    LogString(Format("Failed to connect to connection tester at %s", from.c_str()).c_str());
                Finish(kError);
                break;
            case ID_NO_FREE_INCOMING_CONNECTIONS:
                ErrorString("The connection tester is not accepting new connections, test finished.");
                Finish(kError);
                break;
            case ID_DISCONNECTION_NOTIFICATION:
                if (Verbose())
                    LogString("Disconnected from connection tester.");
                Finish(kError);
                break;
            case ID_CONNECTION_LOST:
                ErrorString("Lost connection to connection tester.");
                Finish(kError);
                break;
            case ID_CONNECTION_BANNED:
                if (Verbose())
                    LogString("The connection tester has banned this connection.");
                Finish(kError);
                break;
            case ID_NAT_TYPE_DETECTION_RESULT:
                Finish(packet.data.size() >= 2 ? ResultOfNATType(packet.data[1]) : ResultOfNATType(-1));
                break;
            case ID_CONNECTION_TEST_PORT_BLOCKED: Finish(kPublicIPPortBlocked); break;
            default:
                if (Verbose())
                    LogString(Format("Received invalid message type %d from connection tester at %s", id, from.c_str())
                                  .c_str());
                break;
        }
    }
    return m_Result;
}

void ConnectionTester::PublicAddressReached()
{
    Finish(kPublicIPIsConnectable);
}
