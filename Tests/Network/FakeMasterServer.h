#pragma once
// A fake master server for tests: a kit peer in the test's process on
// loopback that records the database messages it gets, answers a new row
// with its identifier and a query with the answer it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/RakPeer.h"

namespace FakeMaster
{
using RakNet::DatabaseCell;

// What the fake master server received, and what it answers a query with.
struct FakeMasterServer
{
    RakNet::RakPeer peer;
    std::vector<std::vector<RakNet::DatabaseUpdateCell>> updates;
    std::vector<std::string> queries;
    std::vector<uint32_t> removals; // row identifiers
    std::vector<unsigned char> queryAnswer;
    uint32_t nextRowID = 7;
    RakNet::SystemAddress lastSender; // of the last database message

    uint16_t Start()
    {
        peer.SetMaximumIncomingConnections(4);
        return peer.Startup(4, 0, 1) ? peer.GetBoundPort() : 0;
    }
    // Sends the host that wrote last to another master server and facilitator.
    void Redirect(const RakNet::SystemAddress& master, const RakNet::SystemAddress& facilitator)
    {
        RakNet::BitStream out;
        out.WriteU8(201);
        RakNet::WriteAddress(out, master);
        RakNet::WriteAddress(out, facilitator);
        EXPECT_TRUE(peer.Send(out, RakNet::RELIABLE_ORDERED, 0, lastSender, false));
    }
    void Step()
    {
        RakNet::Packet packet;
        while (peer.Receive(packet))
        {
            if (packet.data.empty())
                continue;
            RakNet::BitStream in(packet.data.data(), packet.data.size());
            in.IgnoreBits(8);
            if (packet.data[0] == RakNet::ID_DATABASE_UPDATE_ROW || packet.data[0] == RakNet::ID_DATABASE_QUERY_REQUEST)
                lastSender = packet.systemAddress;
            if (packet.data[0] == RakNet::ID_DATABASE_UPDATE_ROW)
            {
                std::string table;
                bool hasRowID = false;
                uint32_t rowID = 0;
                std::vector<RakNet::DatabaseUpdateCell> cells;
                ASSERT_TRUE(RakNet::ReadDatabaseUpdate(in, table, hasRowID, rowID, cells));
                updates.push_back(cells);
                if (!hasRowID)
                {
                    RakNet::BitStream answer;
                    answer.WriteU8(200);
                    answer.WriteU32(nextRowID);
                    EXPECT_TRUE(peer.Send(answer, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false));
                }
            }
            else if (packet.data[0] == RakNet::ID_DATABASE_REMOVE_ROW)
            {
                std::string table;
                uint32_t rowID = 0;
                ASSERT_TRUE(RakNet::ReadDatabaseRemove(in, table, rowID));
                removals.push_back(rowID);
            }
            else if (packet.data[0] == RakNet::ID_DATABASE_QUERY_REQUEST)
            {
                std::string table;
                ASSERT_TRUE(RakNet::ReadDatabaseQuery(in, table));
                queries.push_back(table);
                peer.Send(queryAnswer.data(), queryAnswer.size(), RakNet::RELIABLE_ORDERED, 0, packet.systemAddress,
                          false);
            }
        }
    }
};

// A host table as the master server keeps it: four columns of its own,
// then the host's cells and its GUID.
inline RakNet::DatabaseTable HostTable()
{
    RakNet::DatabaseTable table;
    const std::pair<const char*, DatabaseCell::Type> columns[] = {
        {"Row", DatabaseCell::kNumeric},       {"Time", DatabaseCell::kNumeric},
        {"Owner", DatabaseCell::kString},       {"Type", DatabaseCell::kString},
        {"NAT", DatabaseCell::kNumeric},        {"Game name", DatabaseCell::kString},
        {"Connected players", DatabaseCell::kNumeric}, {"Player limit", DatabaseCell::kNumeric},
        {"Password protected", DatabaseCell::kNumeric}, {"IP address", DatabaseCell::kBinary},
        {"Port", DatabaseCell::kNumeric},       {"Comment", DatabaseCell::kString},
        {"GUID", DatabaseCell::kString}};
    for (const auto& c : columns)
        table.columns.push_back(RakNet::DatabaseColumn{c.first, c.second});
    return table;
}

inline RakNet::DatabaseRow HostRow(const char* name, const char* guid)
{
    RakNet::DatabaseRow row;
    row.cells.resize(13);
    auto set = [&](int i, double n, const std::string& bytes) {
        row.cells[i].present = true;
        row.cells[i].number = n;
        row.cells[i].bytes = bytes;
    };
    set(4, 1, "");
    set(5, 0, name);
    set(6, 2, "");
    set(7, 9, "");
    set(8, 1, "");
    std::string block(32, '\0');
    block.replace(0, 8, "10.0.0.5");
    block.replace(16, 9, "127.0.0.1");
    set(9, 0, block);
    set(10, 25001, "");
    set(11, 0, "a comment");
    if (guid != nullptr)
        set(12, 0, guid);
    return row;
}

inline std::vector<unsigned char> Bytes(const RakNet::BitStream& stream)
{
    return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

}
