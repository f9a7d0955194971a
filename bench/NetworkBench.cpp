// Legacy networking beside its peers, in the same run: reliable 1 KB messages
// between two hosts in this process through our kit (a service thread per
// peer, 1 ms sleep, as the network manager starts it) beside raw ENet
// serviced inline, and a 1,000-view Transform delta packed by StatePacker
// beside a plain compare-and-copy of the same values.
//
//   orvix_bench_network --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Networking/StatePacker.h"
#include "bench/PeerTable.h"

namespace
{
// Connects each pair of hosts before the timed loop, so the message figures cover a batch going
// from sender to receiver and no handshake. An iteration ends once the receiver has counted the
// whole batch, not when the sends are queued. The two delta benchmarks start from equal views and
// apply the same movement per frame, each keeping its own record of earlier values from one
// iteration to the next. PeerTable then sets the four runs against each other as two rows, each
// with a ratio limit.
const int kBatch = 64;           // messages per iteration
const size_t kMessageBytes = 1024;
const int kViews = 1000;
// Bounds the connection handshake in both message benchmarks; it is spent before timing starts.
const uint64_t kWaitMs = 5000;

// --- Messages -----------------------------------------------------------------------------------

void KitMessages(benchmark::State& state)
{
    RakNet::RakPeer server, client;
    if (!server.Startup(4, 0, 1) || !client.Startup(2, 0, 1))
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    server.SetMaximumIncomingConnections(2);
    client.Connect("127.0.0.1", server.GetBoundPort(), "");
    RakNet::SystemAddress to;
    bool connected = false;
    const uint64_t until = RakNet::GetTimeMS() + kWaitMs;
    RakNet::Packet packet;
    while (!connected && RakNet::GetTimeMS() < until)
    {
        while (client.Receive(packet))
        {
            if (packet.data[0] == ID_CONNECTION_REQUEST_ACCEPTED)
            {
                // The address that sent the acceptance is the destination of every Send below.
                to = packet.systemAddress;
                connected = true;
            }
        }
        while (server.Receive(packet))
        {
        }
    }
    if (!connected)
    {
        state.SkipWithError("the kit did not connect");
        return;
    }
    std::vector<unsigned char> message(kMessageBytes, 0x5A);
    // The kit's messages open with an identifier byte, as the data[0] test above shows. A value
    // past ID_USER_PACKET_ENUM keeps the payload from being taken for a built-in message.
    message[0] = ID_USER_PACKET_ENUM + 10;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            client.Send(message.data(), message.size(), RakNet::RELIABLE_ORDERED, 0, to, false);
        int received = 0;
        while (received < kBatch)
        {
            // The size test keeps a late connection notice from counting towards the 64 messages.
            while (server.Receive(packet))
                received += packet.data.size() == kMessageBytes ? 1 : 0;
        }
    }
    client.Shutdown(0);
    server.Shutdown(0);
}

void EnetMessages(benchmark::State& state)
{
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    // Port 0 lets the system pick a free port; the client reads the real one back from
    // server->address below.
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 4, 2, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    if (server == nullptr || client == nullptr)
    {
        state.SkipWithError("ENet did not start");
        return;
    }
    ENetAddress target;
    enet_address_set_host(&target, "127.0.0.1");
    target.port = server->address.port;
    // This only starts the handshake. Both hosts share this thread, so it advances only while the
    // loop below services them in turn.
    ENetPeer* peer = enet_host_connect(client, &target, 2, 0);
    ENetEvent event;
    bool connected = false;
    const uint64_t until = RakNet::GetTimeMS() + kWaitMs;
    while (!connected && RakNet::GetTimeMS() < until)
    {
        while (enet_host_service(server, &event, 0) > 0)
        {
        }
        // The flag stays set once a connect event is seen, because later events overwrite event.
        while (enet_host_service(client, &event, 1) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!connected)
    {
        state.SkipWithError("ENet did not connect");
        return;
    }
    std::vector<unsigned char> message(kMessageBytes, 0x5A);
    for (auto _ : state)
    {
        // Without a no-allocate flag ENet copies the bytes, so one message buffer serves the whole
        // batch. The sends are only queued here and leave when the client is serviced.
        for (int i = 0; i < kBatch; ++i)
            enet_peer_send(peer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        int received = 0;
        while (received < kBatch)
        {
            // The client needs servicing while the server receives: this transmits the queued
            // packets and handles the acknowledgements that let more reliable data out.
            while (enet_host_service(client, &event, 0) > 0)
            {
            }
            while (enet_host_service(server, &event, 1) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    received += event.packet->dataLength == kMessageBytes ? 1 : 0;
                    // A received packet belongs to the caller, so it is freed once its length has
                    // been read.
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }
    // The peer is part of the client host, so it is disconnected before that host is destroyed.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
}

// --- Transform delta ----------------------------------------------------------------------------

struct ViewValues
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// Every frame a third of the views move along x; the others stand still.
std::vector<ViewValues> MakeViews()
{
    std::vector<ViewValues> views(kViews);
    for (int i = 0; i < kViews; ++i)
        views[i] = ViewValues{Vector3f(float(i), 0.5f, -float(i)), Quaternionf::identity(), Vector3f(1.0f, 1.0f, 1.0f)};
    return views;
}

void Move(std::vector<ViewValues>& views, int frame)
{
    // Frame 0 moves views 0, 3, ... 999, which is 334 of them; frames 1 and 2 move 333 each, so
    // three frames move every view once.
    for (int i = frame % 3; i < kViews; i += 3)
        views[i].position.x += 0.25f;
}

void PackerDelta(benchmark::State& state)
{
    std::vector<ViewValues> views = MakeViews();
    std::vector<std::vector<unsigned char>> records(kViews);
    RakNet::BitStream stream;
    // Swapped with each view's record, so its storage is reused as a view's does.
    std::vector<unsigned char> next;
    int frame = 0;
    for (auto _ : state)
    {
        Move(views, frame++);
        // Each frame is packed from an empty stream, so the bit count below is that of one frame.
        stream.Reset();
        for (int i = 0; i < kViews; ++i)
        {
            StatePacker packer(stream, records[i], next, false);
            // As a view observing a Transform packs it.
            packer.SerializeTransform(views[i].position, views[i].rotation, views[i].scale, 0.00001f, 0.0001f);
            // The buffer passed as the packer's third argument becomes this view's record, which
            // the next iteration passes as the second.
            records[i].swap(next);
        }
        benchmark::DoNotOptimize(stream.GetNumberOfBitsUsed());
    }
}

// The same decisions by hand: each of the ten floats compared with the last
// value sent, changed ones copied out and recorded.
void CompareAndCopy(benchmark::State& state)
{
    std::vector<ViewValues> views = MakeViews();
    // Zeroed records make the first iteration send nearly everything that is not zero, such as the
    // scales. After that only position.x of the moved views differs, 333 or 334 of the 10,000
    // floats.
    std::vector<float> records(size_t(kViews) * 10, 0.0f);
    std::vector<float> out(size_t(kViews) * 10);
    std::vector<unsigned char> changed(size_t(kViews) * 10);
    int frame = 0;
    for (auto _ : state)
    {
        Move(views, frame++);
        size_t written = 0;
        for (int i = 0; i < kViews; ++i)
        {
            // Reading a view as an array needs ViewValues to be ten floats without padding: 0 to 2
            // position, 3 to 6 rotation, 7 to 9 scale.
            const float* now = reinterpret_cast<const float*>(&views[i]);
            float* last = &records[size_t(i) * 10];
            for (int f = 0; f < 10; ++f)
            {
                const float threshold = f >= 3 && f < 7 ? 0.0001f : 0.00001f;
                const bool differs = std::fabs(now[f] - last[f]) > threshold;
                changed[size_t(i) * 10 + f] = differs;
                if (differs)
                {
                    out[written++] = now[f];
                    // The record changes only when a value is sent, so small drifts add up: steps
                    // of 0.000004 against a threshold of 0.00001 are sent on the third, at
                    // 0.000012.
                    last[f] = now[f];
                }
            }
        }
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(changed.data());
    }
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    enet_initialize();
    // Wall time sets the iteration count, since the kit's service threads do work that this
    // thread's CPU time would miss. UseRealTime also adds "/real_time" to the run names, which the
    // Add call below has to match exactly.
    benchmark::RegisterBenchmark("Messages1KB/Kit", KitMessages)->UseRealTime();
    benchmark::RegisterBenchmark("Messages1KB/ENet", EnetMessages)->UseRealTime();
    benchmark::RegisterBenchmark("TransformDelta1000/StatePacker", PackerDelta);
    benchmark::RegisterBenchmark("TransformDelta1000/CompareAndCopy", CompareAndCopy);
    PeerTable::Add("64 reliable 1 KB messages, kit vs ENet", "Messages1KB/Kit/real_time", "Messages1KB/ENet/real_time",
                   1.25);
    PeerTable::Add("1,000-view Transform delta", "TransformDelta1000/StatePacker", "TransformDelta1000/CompareAndCopy",
                   3.0);
    PeerTable::Run(argc, argv);
    enet_deinitialize();
    return 0;
}
