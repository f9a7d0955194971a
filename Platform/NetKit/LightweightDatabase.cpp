/*
 * Turns database messages into bit-stream form and back. A writer emits the identifier byte first,
 * while a reader expects that byte to have been consumed already; from there both must handle the
 * fields in the same order. Small helpers encode texts, blocks, numbers and cells, and the message
 * functions combine them. Presence flags are single bits, so whatever follows one may be off a
 * byte boundary. Counts and lengths are checked against the unread bits before memory is sized
 * from them.
 */
#include "Platform/NetKit/LightweightDatabase.h"

#include <cstring>
#include <utility>

#include "Platform/NetKit/BitStream.h"

namespace RakNet
{
namespace
{
// Names and texts: u16 length, then the bytes.
const size_t kMaxText = 0xFFFF;

void WriteText(BitStream& out, const std::string& text)
{
    // Longer texts are cut to 65535 bytes so that the length fits its 16 bits.
    const size_t length = text.size() < kMaxText ? text.size() : kMaxText;
    out.WriteU16(static_cast<uint16_t>(length));
    out.WriteBytes(text.data(), length);
}

bool ReadText(BitStream& in, std::string& text)
{
    uint16_t length = 0;
    // Checked before the resize, so a short message that claims 65535 bytes fails without
    // allocating them.
    if (!in.ReadU16(length) || size_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    text.resize(length);
    return length == 0 || in.ReadBytes(&text[0], length);
}

// Blocks: u32 length, then the bytes.
void WriteBlock(BitStream& out, const std::string& bytes)
{
    out.WriteU32(static_cast<uint32_t>(bytes.size()));
    out.WriteBytes(bytes.data(), bytes.size());
}

bool ReadBlock(BitStream& in, std::string& bytes)
{
    uint32_t length = 0;
    // The product is widened to 64 bits: in 32 bits a length of 0x20000000 times 8 would wrap to 0
    // and pass.
    if (!in.ReadU32(length) || uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    bytes.resize(length);
    return length == 0 || in.ReadBytes(&bytes[0], length);
}

void WriteNumber(BitStream& out, double number)
{
    uint64_t bits = 0;
    // The double travels as its bit pattern, so negative zero and NaN payloads survive the trip.
    std::memcpy(&bits, &number, sizeof(bits));
    out.WriteU64(bits);
}

bool ReadNumber(BitStream& in, double& number)
{
    uint64_t bits = 0;
    if (!in.ReadU64(bits))
        return false;
    std::memcpy(&number, &bits, sizeof(bits));
    return true;
}

// Writes no type: the update message sends one before each value, the table reply one per column.
void WriteCellValue(BitStream& out, const DatabaseCell& cell)
{
    if (cell.type == DatabaseCell::kNumeric)
        WriteNumber(out, cell.number);
    else if (cell.type == DatabaseCell::kString)
        WriteText(out, cell.bytes);
    else
        WriteBlock(out, cell.bytes);
}

bool ReadCellValue(BitStream& in, DatabaseCell& cell)
{
    // The caller must have set cell.type, which picks the decoding; the cell counts as present
    // even if the value then fails to read.
    cell.present = true;
    if (cell.type == DatabaseCell::kNumeric)
        return ReadNumber(in, cell.number);
    if (cell.type == DatabaseCell::kString)
        return ReadText(in, cell.bytes);
    return ReadBlock(in, cell.bytes);
}

bool ReadType(BitStream& in, DatabaseCell::Type& type)
{
    uint8_t value = 0;
    // Values above 2 are refused before the cast, so ReadCellValue cannot take an unknown type for
    // a block.
    if (!in.ReadU8(value) || value > DatabaseCell::kBinary)
        return false;
    type = static_cast<DatabaseCell::Type>(value);
    return true;
}

void WriteVersion(BitStream& out)
{
    out.WriteBytes(kDatabaseClientVersion, sizeof(kDatabaseClientVersion));
}

// Steps over the three version bytes without comparing them.
bool ReadVersion(BitStream& in)
{
    uint8_t version[3];
    return in.ReadBytes(version, sizeof(version));
}
}

void WriteDatabaseQuery(BitStream& out, const std::string& table)
{
    out.WriteU8(ID_DATABASE_QUERY_REQUEST);
    WriteVersion(out);
    WriteText(out, table);
}

void WriteDatabaseUpdate(BitStream& out, const std::string& table, bool hasRowID, uint32_t rowID,
                         const std::vector<DatabaseUpdateCell>& cells)
{
    out.WriteU8(ID_DATABASE_UPDATE_ROW);
    WriteVersion(out);
    WriteText(out, table);
    // The flag decides whether a row identifier follows; without it the cell count comes next.
    out.WriteBit(hasRowID);
    if (hasRowID)
        out.WriteU32(rowID);
    out.WriteU16(static_cast<uint16_t>(cells.size()));
    for (const DatabaseUpdateCell& cell : cells)
    {
        WriteText(out, cell.column);
        out.WriteU8(cell.cell.type);
        WriteCellValue(out, cell.cell);
    }
}

// Unlike the query and the update, this message carries no version, and its reader expects none.
void WriteDatabaseRemove(BitStream& out, const std::string& table, uint32_t rowID)
{
    out.WriteU8(ID_DATABASE_REMOVE_ROW);
    WriteText(out, table);
    out.WriteU32(rowID);
}

void WriteDatabaseTable(BitStream& out, const DatabaseTable& table)
{
    out.WriteU8(ID_DATABASE_QUERY_REPLY);
    out.WriteU16(static_cast<uint16_t>(table.columns.size()));
    for (const DatabaseColumn& column : table.columns)
    {
        WriteText(out, column.name);
        out.WriteU8(column.type);
    }
    out.WriteU32(static_cast<uint32_t>(table.rows.size()));
    for (const DatabaseRow& row : table.rows)
    {
        out.WriteU32(row.rowID);
        // Runs over the columns, not the row's cells, so every row has one presence bit per
        // column: a short row's missing cells go out as absent and surplus cells are left out.
        for (size_t c = 0; c < table.columns.size(); ++c)
        {
            const bool present = c < row.cells.size() && row.cells[c].present;
            out.WriteBit(present);
            if (present)
            {
                // A copy takes the column's type, because the reader decodes by the column and a
                // differing cell type would put the rest of the message out of step.
                DatabaseCell cell = row.cells[c];
                cell.type = table.columns[c].type;
                WriteCellValue(out, cell);
            }
        }
    }
}

bool ReadDatabaseQuery(BitStream& in, std::string& table)
{
    return ReadVersion(in) && ReadText(in, table);
}

// The readers fill locals and hand them over whole: a message that fails
// part-way leaves the caller's values as they were.
bool ReadDatabaseUpdate(BitStream& in, std::string& table, bool& hasRowID, uint32_t& rowID,
                        std::vector<DatabaseUpdateCell>& cells)
{
    std::string name;
    bool withRowID = false;
    uint32_t id = 0;
    uint16_t count = 0;
    // The short-circuit order is the wire order; the identifier is read only when its flag is set
    // and otherwise stays 0.
    if (!ReadVersion(in) || !ReadText(in, name) || !in.ReadBit(withRowID) || (withRowID && !in.ReadU32(id)) ||
        !in.ReadU16(count))
        return false;
    // Each cell takes at least a name length and a type byte.
    if (size_t(count) * 24 > in.GetNumberOfUnreadBits())
        return false;
    std::vector<DatabaseUpdateCell> read(count);
    for (DatabaseUpdateCell& cell : read)
    {
        if (!ReadText(in, cell.column) || !ReadType(in, cell.cell.type) || !ReadCellValue(in, cell.cell))
            return false;
    }
    // Nothing can fail from here on, so the caller's values change together.
    table.swap(name);
    hasRowID = withRowID;
    rowID = id;
    cells.swap(read);
    return true;
}

bool ReadDatabaseRemove(BitStream& in, std::string& table, uint32_t& rowID)
{
    // The name is stored before the identifier is read, so on false neither output should be used.
    return ReadText(in, table) && in.ReadU32(rowID);
}

bool ReadDatabaseTable(BitStream& in, DatabaseTable& result)
{
    DatabaseTable table;
    uint16_t columns = 0;
    // A column needs at least 24 bits, 16 for the name length and 8 for the type; 100 columns need
    // 300 bytes left.
    if (!in.ReadU16(columns) || size_t(columns) * 24 > in.GetNumberOfUnreadBits())
        return false;
    table.columns.resize(columns);
    for (DatabaseColumn& column : table.columns)
    {
        if (!ReadText(in, column.name) || !ReadType(in, column.type))
            return false;
    }
    uint32_t rows = 0;
    // Each row takes its identifier and a presence bit per column.
    if (!in.ReadU32(rows) || uint64_t(rows) * (32 + columns) > in.GetNumberOfUnreadBits())
        return false;
    // The check above bounds this allocation: with 3 columns a row takes at least 35 bits, so 1000
    // rows need 35000 unread bits.
    table.rows.resize(rows);
    for (DatabaseRow& row : table.rows)
    {
        if (!in.ReadU32(row.rowID))
            return false;
        row.cells.resize(columns);
        for (size_t c = 0; c < columns; ++c)
        {
            DatabaseCell& cell = row.cells[c];
            // Set for absent cells too; they keep the number 0 and empty bytes, as no value
            // follows their bit.
            cell.type = table.columns[c].type;
            bool present = false;
            if (!in.ReadBit(present))
                return false;
            if (present && !ReadCellValue(in, cell))
                return false;
        }
    }
    result = std::move(table);
    return true;
}
}
