// Fuzz target "netdatabase": what a database server and the master server
// send: the database's query, row update, row removal and table messages,
// the master server's answers as the master-server interface takes them
// (host table, row identifier, server text, refusals), the redirect's two
// addresses and the kit's compressed strings.
//
// Input: a mode byte, then the message bytes (without the identifier, except
// for the master server's answers, whose identifier the mode picks).
//
// Checked: whatever a reader accepts, our writer writes back in a form the
// reader accepts again with the same values; hosts taken from a table have a
// port and addresses no longer than an interface address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/StringCompressor.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkAddresses.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
using namespace RakNet;

// Identifiers of the master server's answers the interface handles without
// connecting anywhere: a host table, an unknown table, a wrong password, a
// row identifier and a server text.
const uint8_t kMasterAnswers[] = {ID_DATABASE_QUERY_REPLY, ID_DATABASE_UNKNOWN_TABLE, ID_DATABASE_INCORRECT_PASSWORD,
                                  200, 202};

MasterServerInterface* s_Master = nullptr;

// A written message read back from after its identifier.
BitStream Reread(const BitStream& written)
{
    BitStream again(written.GetData(), written.GetNumberOfBytesUsed());
    // Written just before: its ID byte is there.
    (void)again.IgnoreBits(8);
    return again;
}

bool SameCell(const DatabaseCell& a, const DatabaseCell& b)
{
    // Numbers compare by their bits: a NaN the peer sent goes back as sent.
    return a.type == b.type && a.present == b.present && std::memcmp(&a.number, &b.number, sizeof(double)) == 0 &&
           a.bytes == b.bytes;
}

void CheckQuery(BitStream& in)
{
    std::string table;
    if (!ReadDatabaseQuery(in, table))
        return;
    BitStream out;
    WriteDatabaseQuery(out, table);
    BitStream again = Reread(out);
    std::string second;
    if (!ReadDatabaseQuery(again, second) || second != table)
        abort();
}

void CheckUpdate(BitStream& in)
{
    std::string table;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DatabaseUpdateCell> cells;
    if (!ReadDatabaseUpdate(in, table, hasRowID, rowID, cells))
        return;
    BitStream out;
    WriteDatabaseUpdate(out, table, hasRowID, rowID, cells);
    BitStream again = Reread(out);
    std::string table2;
    bool hasRowID2 = false;
    uint32_t rowID2 = 0;
    std::vector<DatabaseUpdateCell> cells2;
    if (!ReadDatabaseUpdate(again, table2, hasRowID2, rowID2, cells2) || table2 != table || hasRowID2 != hasRowID ||
        rowID2 != rowID || cells2.size() != cells.size())
        abort();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (cells2[i].column != cells[i].column || !SameCell(cells2[i].cell, cells[i].cell))
            abort();
    }
}

void CheckRemove(BitStream& in)
{
    std::string table;
    uint32_t rowID = 0;
    if (!ReadDatabaseRemove(in, table, rowID))
        return;
    BitStream out;
    WriteDatabaseRemove(out, table, rowID);
    BitStream again = Reread(out);
    std::string table2;
    uint32_t rowID2 = 0;
    if (!ReadDatabaseRemove(again, table2, rowID2) || table2 != table || rowID2 != rowID)
        abort();
}

void CheckTable(BitStream& in)
{
    DatabaseTable table;
    if (!ReadDatabaseTable(in, table))
        return;
    BitStream out;
    WriteDatabaseTable(out, table);
    BitStream again = Reread(out);
    DatabaseTable second;
    if (!ReadDatabaseTable(again, second) || second.columns.size() != table.columns.size() ||
        second.rows.size() != table.rows.size())
        abort();
    for (size_t c = 0; c < table.columns.size(); ++c)
    {
        if (second.columns[c].name != table.columns[c].name || second.columns[c].type != table.columns[c].type)
            abort();
    }
    for (size_t r = 0; r < table.rows.size(); ++r)
    {
        const DatabaseRow& a = table.rows[r];
        const DatabaseRow& b = second.rows[r];
        if (a.rowID != b.rowID || a.cells.size() != b.cells.size())
            abort();
        for (size_t c = 0; c < a.cells.size(); ++c)
        {
            if (!SameCell(a.cells[c], b.cells[c]))
                abort();
        }
    }
}

void CheckMasterAnswer(uint8_t id, const uint8_t* data, size_t size)
{
    Packet packet;
    packet.systemAddress.binaryAddress = 0x0100007Fu;
    packet.systemAddress.port = MasterServerInterface::kDefaultPort;
    packet.data.reserve(size + 1);
    packet.data.push_back(id);
    packet.data.insert(packet.data.end(), data, data + size);
    s_Master->ProcessPacket(packet);
    for (const HostRecord& host : s_Master->PollHostList())
    {
        if (host.port == 0)
            abort();
        for (const std::string& ip : host.ip)
        {
            if (ip.empty() || ip.size() > size_t(kInterfaceAddressLength))
                abort();
        }
    }
    s_Master->ClearHostList();
}

void CheckAddresses(BitStream& in)
{
    SystemAddress address;
    while (ReadAddress(in, address))
    {
        BitStream out;
        WriteAddress(out, address);
        SystemAddress second;
        if (!ReadAddress(out, second) || second.binaryAddress != address.binaryAddress || second.port != address.port)
            abort();
        static_cast<void>(address.ToString());
    }
}

void CheckStrings(BitStream& in)
{
    std::string text;
    while (StringCompressor::DecodeString(text, kMaxStringBytes, in))
    {
        BitStream out;
        if (!StringCompressor::EncodeString(text, kMaxStringBytes, out))
            abort();
        std::string second;
        if (!StringCompressor::DecodeString(second, kMaxStringBytes, out) || second != text)
            abort();
    }
}

// The mode byte, then the message without its identifier byte when it starts with one.
std::string Seed(uint8_t mode, const BitStream& message, bool startsWithIdentifier)
{
    const size_t skip = startsWithIdentifier ? 1 : 0;
    return std::string(1, static_cast<char>(mode)) +
           std::string(reinterpret_cast<const char*>(message.GetData()) + skip, message.GetNumberOfBytesUsed() - skip);
}

DatabaseCell Number(double value)
{
    DatabaseCell cell;
    cell.type = DatabaseCell::kNumeric;
    cell.present = true;
    cell.number = value;
    return cell;
}

DatabaseCell Bytes(DatabaseCell::Type type, const std::string& bytes)
{
    DatabaseCell cell;
    cell.type = type;
    cell.present = true;
    cell.bytes = bytes;
    return cell;
}
}

void MakeNetworkDatabaseFuzzSeeds(FuzzSeeds& seeds)
{
    BitStream query, update, remove, table, addresses, strings;
    WriteDatabaseQuery(query, "arena");
    seeds.Add(Seed(0, query, true));
    WriteDatabaseUpdate(update, "arena", true, 7,
                        {{"Game name", Bytes(DatabaseCell::kString, "Hill")},
                         {"Port", Number(25000)},
                         {"IP address", Bytes(DatabaseCell::kBinary, std::string(16, '\0'))}});
    seeds.Add(Seed(1, update, true));
    WriteDatabaseRemove(remove, "arena", 7);
    seeds.Add(Seed(2, remove, true));

    // A host table as the master server answers a query: four columns of
    // its own, then the interface's nine; one full row, one without GUID.
    DatabaseTable hosts;
    const char* names[] = {"__SEC_ADDR", "__SEC_PORT", "__SEC_TIME", "__SEC_ID", "NAT", "Game name",
                           "Connected players", "Player limit", "Password protected", "IP address", "Port",
                           "Comment", "GUID"};
    const DatabaseCell::Type types[] = {DatabaseCell::kString, DatabaseCell::kNumeric, DatabaseCell::kNumeric,
                                        DatabaseCell::kNumeric, DatabaseCell::kNumeric, DatabaseCell::kString,
                                        DatabaseCell::kNumeric, DatabaseCell::kNumeric, DatabaseCell::kNumeric,
                                        DatabaseCell::kBinary,  DatabaseCell::kNumeric, DatabaseCell::kString,
                                        DatabaseCell::kString};
    for (size_t c = 0; c < sizeof(names) / sizeof(names[0]); ++c)
        hosts.columns.push_back(DatabaseColumn{names[c], types[c]});
    std::string block(2 * size_t(kInterfaceAddressLength), '\0');
    std::memcpy(&block[0], "10.0.0.2", 8);
    std::memcpy(&block[size_t(kInterfaceAddressLength)], "192.168.1.20", 12);
    DatabaseRow row;
    row.rowID = 3;
    row.cells = {Bytes(DatabaseCell::kString, "127.0.0.1"),
                 Number(61000),
                 Number(1000),
                 Number(3),
                 Number(0),
                 Bytes(DatabaseCell::kString, "Hill"),
                 Number(2),
                 Number(8),
                 Number(1),
                 Bytes(DatabaseCell::kBinary, block),
                 Number(25000),
                 Bytes(DatabaseCell::kString, "first battle"),
                 Bytes(DatabaseCell::kString, "0123456789abcdef")};
    hosts.rows.push_back(row);
    row.rowID = 4;
    row.cells.back().present = false;
    hosts.rows.push_back(row);
    WriteDatabaseTable(table, hosts);
    seeds.Add(Seed(3, table, true));
    // The same table, a row identifier and a server text as answers (mode
    // 4 + the answer's index).
    seeds.Add(Seed(4, table, true));
    BitStream rowID, text;
    rowID.WriteU32(12);
    seeds.Add(Seed(7, rowID, false));
    text.WriteU32(5);
    text.WriteBytes("hello", 5);
    seeds.Add(Seed(8, text, false));

    SystemAddress master, facilitator;
    master.binaryAddress = 0x0100007Fu;
    master.port = 23466;
    facilitator.binaryAddress = 0x0200007Fu;
    facilitator.port = 50005;
    WriteAddress(addresses, master);
    WriteAddress(addresses, facilitator);
    seeds.Add(Seed(9, addresses, false));
    // Short constant strings: they fit.
    (void)StringCompressor::EncodeString("first battle", kMaxStringBytes, strings);
    (void)StringCompressor::EncodeString("", kMaxStringBytes, strings);
    seeds.Add(Seed(10, strings, false));
}

void InitializeNetworkDatabaseFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
    if (s_Master == nullptr)
        s_Master = ObjectCast<MasterServerInterface>(
            Object::CreateByClassID(ClassID_MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
    if (s_Master == nullptr)
        abort();
}

void RunNetworkDatabaseFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte() % 11;
    BitStream in(input.Rest(), input.RestSize());
    switch (mode)
    {
        case 0: CheckQuery(in); break;
        case 1: CheckUpdate(in); break;
        case 2: CheckRemove(in); break;
        case 3: CheckTable(in); break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: CheckMasterAnswer(kMasterAnswers[mode - 4], input.Rest(), input.RestSize()); break;
        case 9: CheckAddresses(in); break;
        default: CheckStrings(in); break;
    }
}
