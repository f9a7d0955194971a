/*
 * Decides whether a symbol file can go to a reader that checks no bounds, and builds an empty one
 * to use in its place. The check runs from the outside in: header, then table bounds, then the
 * entries and the data they point to, so that each step makes the reads of the next one fall
 * inside the file. The first problem ends it, with its text left in the caller's string. The empty
 * file is laid out by the same constants and passes the same check.
 */
#include "Runtime/Mono/Embedding/SymbolFileCheck.h"

#include <cstring>
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
const uint64_t kSymbolFileMagic = 0x45e82623fd7fa614ull;
const uint32_t kSymbolFileMajorVersion = 50;
const uint32_t kSymbolFileMinorVersion = 0;
// The header adds up to kSymbolFileHeaderSize: 8 bytes of magic, two 4-byte versions, 16 bytes of
// GUID and 20 words of 4 bytes, so 16 + 16 + 80 = 112.
const size_t kGuidAt = 16;
const size_t kOffsetTableAt = 32;

// The offset table's words, by index.
enum
{
    // Words without a name here, such as 2 and 5, are not checked, and the empty file leaves them
    // zero.
    kTotalFileSize = 0,
    kDataSectionOffset = 1,
    kCompileUnitCount = 3,
    kCompileUnitTableOffset = 4,
    kSourceCount = 6,
    kSourceTableOffset = 7,
    kMethodCount = 9,
    kMethodTableOffset = 10,
    kAnonymousScopeTableOffset = 14,
    kLineBase = 16,
    kLineRange = 17,
    kOpcodeBase = 18,
    kOffsetTableWords = 20,
};

const uint32_t kCompileUnitEntrySize = 8; // index, data offset
const uint32_t kSourceEntrySize = 8;      // index, data offset
const uint32_t kMethodEntrySize = 12; // token, data offset, line-number program offset
const uint32_t kSourceDataAfterName = 32; // the source's GUID and hash

// The line-number programs' opcodes.
enum : uint8_t
{
    kLineExtended = 0,
    kLineCopy = 1,
    kLineAdvancePC = 2,
    kLineAdvanceLine = 3,
    kLineSetFile = 4,
    kLineConstAddPC = 8,
    // Shares the value 1 with kLineCopy without a clash: it is compared only with the byte that
    // follows an extended instruction's size.
    kLineEndSequence = 1, // extended
};

// Little-endian and byte by byte, so `p` needs no alignment: 2c 01 00 00 gives 300. The top byte
// is cast first because as an int a value of 128 or more would overflow when shifted by 24.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Subtracts instead of adding, so no sum can wrap. An empty range at the very end fits, which the
// empty file needs: its tables start at 112 of 112 bytes.
bool Fits(uint64_t offset, uint64_t length, uint64_t limit) { return offset <= limit && length <= limit - offset; }

class SymbolFileCheck
{
public:
    SymbolFileCheck(const uint8_t* bytes, size_t size, EngineString& problem)
        : m_Bytes(bytes), m_Size(size), m_Problem(problem)
    {
    }

    bool Run(const uint8_t* moduleGuid)
    {
        // Has to come first: the magic, versions, GUID and offset table are all read without a
        // further test.
        if (m_Size < kSymbolFileHeaderSize)
            return Fail("the file is shorter than its header");
        uint64_t magic = 0;
        std::memcpy(&magic, m_Bytes, 8);
        if (magic != kSymbolFileMagic || ReadU32(m_Bytes + 8) != kSymbolFileMajorVersion ||
            ReadU32(m_Bytes + 12) != kSymbolFileMinorVersion)
            return Fail("no symbol file of version 50.0");
        if (std::memcmp(m_Bytes + kGuidAt, moduleGuid, 16) != 0)
            return Fail("the symbols belong to another build of the assembly");
        for (int i = 0; i < kOffsetTableWords; ++i)
            m_Table[i] = ReadU32(m_Bytes + kOffsetTableAt + 4 * i);
        // An exact match, so both a cut-off file and one with bytes added are refused.
        if (m_Table[kTotalFileSize] != m_Size)
            return Fail(Format("the file is %zu bytes where its header says %u", m_Size, m_Table[kTotalFileSize]));
        // Special opcodes are split into an address step and a line step by dividing by the range,
        // so it cannot be zero. The base is compared with one-byte opcodes, which limits it to
        // 255.
        if (m_Table[kLineRange] == 0 || m_Table[kOpcodeBase] == 0 || m_Table[kOpcodeBase] > 255)
            return Fail(Format("the line-number programs' range %u or opcode base %u is out of bounds",
                               m_Table[kLineRange], m_Table[kOpcodeBase]));
        // The loops below index these tables without a test of their own. TableFits has already
        // set the problem when it returns false.
        if (!TableFits(kSourceTableOffset, kSourceCount, kSourceEntrySize, "source") ||
            !TableFits(kMethodTableOffset, kMethodCount, kMethodEntrySize, "method") ||
            !TableFits(kCompileUnitTableOffset, kCompileUnitCount, kCompileUnitEntrySize, "compile-unit"))
            return false;
        // Skips the entry's 4-byte index to reach its data offset. Messages count from 1, so entry
        // 0 is reported as unit 1.
        for (uint32_t unit = 0; unit < m_Table[kCompileUnitCount]; ++unit)
            if (ReadU32(m_Bytes + m_Table[kCompileUnitTableOffset] + unit * kCompileUnitEntrySize + 4) >= m_Size)
                return Fail(Format("compile unit %u's data starts past the end of the file", unit + 1));
        for (uint32_t source = 0; source < m_Table[kSourceCount]; ++source)
            if (!CheckSource(source))
                return false;
        for (uint32_t method = 0; method < m_Table[kMethodCount]; ++method)
        {
            const uint8_t* entry = m_Bytes + m_Table[kMethodTableOffset] + method * kMethodEntrySize;
            if (ReadU32(entry + 4) >= m_Size)
                return Fail(Format("method %u's data starts past the end of the file", method + 1));
            // The program's offset is not tested here: the walk tests its position before each
            // opcode, the first included.
            if (!CheckLineProgram(method, ReadU32(entry + 8)))
                return false;
        }
        return true;
    }

private:
    bool Fail(const EngineString& what)
    {
        m_Problem = what;
        return false;
    }

    bool TableFits(int offsetWord, int countWord, uint32_t entrySize, const char* what)
    {
        // Multiplied in 64 bits: 536870912 entries of 8 bytes are 2^32, which would wrap to 0 in
        // 32 bits and pass.
        if (Fits(m_Table[offsetWord], uint64_t(m_Table[countWord]) * entrySize, m_Size))
            return true;
        return Fail(Format("the %s table (%u entries) runs past the end of the file", what, m_Table[countWord]));
    }

    // An unsigned LEB128 number at `at`, which moves past it.
    bool Number(uint64_t& at, uint32_t& value) const
    {
        // Seven bits per byte, lowest first, and a set high bit means that more follow: ac 02
        // gives 44 + 2 * 128 = 300.
        value = 0;
        for (int shift = 0;; shift += 7)
        {
            // Five bytes at most (shifts 0 to 28); a sixth would shift a 32-bit value by 35, which
            // is undefined.
            if (at >= m_Size || shift > 28)
                return false;
            const uint8_t byte = m_Bytes[at++];
            value |= uint32_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
    }

    // A source's name (a length and its bytes) and the GUID and hash after it.
    bool CheckSource(uint32_t source)
    {
        uint64_t at = ReadU32(m_Bytes + m_Table[kSourceTableOffset] + source * kSourceEntrySize + 4);
        uint32_t length = 0;
        // Number refuses a start past the end, so the entry's offset needs no test before it. A
        // name of 10 bytes needs 10 + 32 = 42 bytes after its length.
        if (!Number(at, length) || !Fits(at, uint64_t(length) + kSourceDataAfterName, m_Size))
            return Fail(Format("source %u's name runs past the end of the file", source + 1));
        return true;
    }

    // The program runs as the runtime runs it, to its end, inside the file;
    // the file of every line it gives is a source of the table (0 names none).
    bool CheckLineProgram(uint32_t method, uint64_t at)
    {
        const uint32_t opcodeBase = m_Table[kOpcodeBase];
        // The file register starts at source 1, so in a table without sources a program fails at
        // the first line it gives unless it sets file 0 before.
        uint32_t value = 0, file = 1;
        // Each round takes at least one byte, so the walk ends at the latest at the end of the
        // file.
        for (;;)
        {
            if (at >= m_Size)
                return Fail(Format("method %u's line numbers run past the end of the file", method + 1));
            const uint8_t opcode = m_Bytes[at++];
            if (opcode == kLineExtended)
            {
                // A size, then an opcode; the next instruction starts at the size's end.
                if (!Fits(at, 2, m_Size))
                    return Fail(Format("method %u's line numbers run past the end of the file", method + 1));
                // The size counts from the byte after it: a size of 5 at offset 200 puts the
                // opcode at 201 and the next instruction at 206. A jump past the end is caught at
                // the top of the loop.
                const uint64_t next = at + 1 + m_Bytes[at];
                if (m_Bytes[at + 1] == kLineEndSequence)
                    return true;
                at = next;
            }
            else if (opcode >= opcodeBase || opcode == kLineCopy)
            {
                // Only these opcodes give a line, so the file is tested here and not where it is
                // set. The base is compared before the standard opcodes: with a base of 4, opcode
                // 4 is a special one and not kLineSetFile.
                if (file > m_Table[kSourceCount])
                    return Fail(Format("method %u's line numbers name source %u of %u", method + 1, file,
                                       m_Table[kSourceCount]));
            }
            else if (opcode == kLineConstAddPC)
                continue;
            else if (opcode == kLineAdvancePC || opcode == kLineAdvanceLine)
            {
                // The operand is read only to step over it; addresses and lines are not followed.
                if (!Number(at, value))
                    return Fail(Format("method %u's line numbers run past the end of the file", method + 1));
            }
            else if (opcode == kLineSetFile)
            {
                if (!Number(at, file))
                    return Fail(Format("method %u's line numbers run past the end of the file", method + 1));
            }
            else // the runtime stops at an opcode it does not know
                return true;
        }
    }

    const uint8_t* m_Bytes;
    size_t m_Size;
    EngineString& m_Problem;
    uint32_t m_Table[kOffsetTableWords] = {};
};
}

bool CheckSymbolFile(const uint8_t* bytes, size_t size, const uint8_t* moduleGuid, EngineString& problem)
{
    // Leaves the text empty on success, even when the caller passes a string already used.
    problem.clear();
    return SymbolFileCheck(bytes, size, problem).Run(moduleGuid);
}

EngineString MakeEmptySymbolFile(const uint8_t* moduleGuid)
{
    uint8_t header[kSymbolFileHeaderSize] = {};
    // Every table empty and starting at the end; the compiler's line-number
    // parameters (base -1, range 8, opcode base 9).
    uint32_t words[kOffsetTableWords] = {};
    for (int word : {kTotalFileSize, kDataSectionOffset, kCompileUnitTableOffset, kSourceTableOffset,
                     kMethodTableOffset, kAnonymousScopeTableOffset})
        words[word] = kSymbolFileHeaderSize;
    // Stored as ffffffff, which is -1 when read as signed. With range 8 and opcode base 9, opcode
    // 20 is 11 above the base: 11 / 8 = 1 address step and -1 + 11 % 8 = 2 lines.
    words[kLineBase] = uint32_t(-1);
    words[kLineRange] = 8;
    words[kOpcodeBase] = 9;
    std::memcpy(header, &kSymbolFileMagic, 8);
    std::memcpy(header + 8, &kSymbolFileMajorVersion, 4);
    std::memcpy(header + 12, &kSymbolFileMinorVersion, 4);
    std::memcpy(header + kGuidAt, moduleGuid, 16);
    std::memcpy(header + kOffsetTableAt, words, sizeof(words));
    // The length is passed because the header contains zero bytes, which would end a C string
    // early.
    return EngineString(reinterpret_cast<const char*>(header), sizeof(header));
}
