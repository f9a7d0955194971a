#pragma once
// The kit's lightweight-database messages: a client asks a database server
// for a table's rows (75), writes a row (76) or removes one (77); the server
// answers a query with the table (78). Tables are named; a row is a set of
// named cells, each a number, a text or a byte block.
#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream;

enum DatabaseMessageID
{
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80
};

struct DatabaseCell
{
    enum Type : uint8_t
    {
        kNumeric = 0,
        kString = 1,
        kBinary = 2
    };
    Type type = kNumeric;
    bool present = false;
    double number = 0.0;
    std::string bytes; // text or binary

    bool operator==(const DatabaseCell& other) const
    {
        return type == other.type && present == other.present && number == other.number && bytes == other.bytes;
    }
};

struct DatabaseColumn
{
    std::string name;
    DatabaseCell::Type type = DatabaseCell::kNumeric;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells; // one per column of the table
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;
};

// A named cell of a row update.
struct DatabaseUpdateCell
{
    std::string column;
    DatabaseCell cell;
};

const uint8_t kDatabaseClientVersion[3] = {2, 0, 0};

// Writers: the whole message, identifier first.
void WriteDatabaseQuery(BitStream& out, const std::string& table);
void WriteDatabaseUpdate(BitStream& out, const std::string& table, bool hasRowID, uint32_t rowID,
                         const std::vector<DatabaseUpdateCell>& cells);
void WriteDatabaseRemove(BitStream& out, const std::string& table, uint32_t rowID);
void WriteDatabaseTable(BitStream& out, const DatabaseTable& table);

// Readers: after the identifier. False for a truncated message, a count past
// what is left or a cell of an unknown type; the outputs are then partial.
[[nodiscard]] bool ReadDatabaseQuery(BitStream& in, std::string& table);
[[nodiscard]] bool ReadDatabaseUpdate(BitStream& in, std::string& table, bool& hasRowID, uint32_t& rowID,
                        std::vector<DatabaseUpdateCell>& cells);
[[nodiscard]] bool ReadDatabaseRemove(BitStream& in, std::string& table, uint32_t& rowID);
[[nodiscard]] bool ReadDatabaseTable(BitStream& in, DatabaseTable& table);
}
