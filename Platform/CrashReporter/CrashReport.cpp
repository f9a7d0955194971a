/*
 * Turns the facts of a crash into a compact binary report and back, and prints a decoded report as
 * a crash log. EncodeCrashReport() works in the caller's buffer without allocating; its writer
 * remembers the first overflow, so the encoder checks once at the end. DecodeCrashReport() takes
 * the same fields in the same order through a bounded reader, so a layout change has to be made on
 * both sides, with a new version number. FormatCrashReportText() then works from the decoded
 * record.
 */
#include "Platform/CrashReporter/CrashReport.h"

#include <cinttypes>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
const char kCrashReportMagic[8] = {'O', 'R', 'V', 'X', 'C', 'R', 'S', 'H'};
const uint32_t kCrashReportVersion = 1;

// Little-endian writer over a fixed buffer; remembers running out of room.
class CrashReportWriter
{
public:
    CrashReportWriter(uint8_t* buffer, size_t capacity) : m_Buffer(buffer), m_Capacity(capacity) {}
    void Bytes(const void* data, size_t size)
    {
        // m_Size never passes m_Capacity, so this subtraction cannot wrap, while m_Size + size
        // could. Once m_Failed is set, later fields are refused even if they would fit, so no
        // report comes out with a field missing in the middle.
        if (m_Failed || size > m_Capacity - m_Size)
        {
            m_Failed = true;
            return;
        }
        // An empty field may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (size != 0)
            memcpy(m_Buffer + m_Size, data, size);
        m_Size += size;
    }
    // Stores the lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02
    // 01 00 00. The local array limits bytes to 8.
    void Unsigned(uint64_t value, int bytes)
    {
        uint8_t out[8];
        for (int i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>(value >> (8 * i));
        Bytes(out, static_cast<size_t>(bytes));
    }
    size_t Result() const { return m_Failed ? 0 : m_Size; }

private:
    uint8_t* m_Buffer;
    size_t m_Capacity;
    size_t m_Size = 0;
    bool m_Failed = false;
};

// Bounded reader: every read checks what is left.
class CrashReportReader
{
public:
    CrashReportReader(const uint8_t* data, size_t size) : m_Data(data), m_Left(size) {}
    bool Unsigned(uint64_t& value, int bytes)
    {
        // When too few bytes are left, the value and the read position both stay as they were.
        if (m_Left < static_cast<size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint64_t>(m_Data[i]) << (8 * i);
        m_Data += bytes;
        m_Left -= static_cast<size_t>(bytes);
        return true;
    }
    // Reads a 32-bit length, then that many bytes. The length comes from the data itself, so it is
    // held against the field's bound and the bytes left before anything is copied.
    bool Text(std::string& out, size_t limit)
    {
        uint64_t size = 0;
        if (!Unsigned(size, 4) || size > limit || size > m_Left)
            return false;
        out.assign(reinterpret_cast<const char*>(m_Data), static_cast<size_t>(size));
        m_Data += size;
        m_Left -= static_cast<size_t>(size);
        return true;
    }
    bool Skip(const void* expected, size_t size)
    {
        if (m_Left < size || memcmp(m_Data, expected, size) != 0)
            return false;
        m_Data += size;
        m_Left -= size;
        return true;
    }
    size_t Left() const { return m_Left; }

private:
    const uint8_t* m_Data;
    size_t m_Left;
};

const char* CrashSignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "SIGNAL";
    }
}

void AppendCrashLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendCrashLine(std::string& text, const char* format, ...)
{
    // A longer line is cut to 1399 characters; vsnprintf still terminates it.
    char line[1400];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    text += line;
    text += '\n';
}
}

size_t EncodeCrashReport(const CrashReportFields& fields, uint8_t* buffer, size_t capacity)
{
    // Refused before any pointer is followed. A report with all three at their bounds takes 2172
    // bytes, which is kCrashReportMaxSize.
    if (fields.buildIdSize > kCrashReportMaxBuildIdSize || fields.imagePathSize > kCrashReportMaxPathSize ||
        fields.frameCount > kCrashReportMaxFrames)
        return 0;
    CrashReportWriter out(buffer, capacity);
    out.Bytes(kCrashReportMagic, sizeof(kCrashReportMagic));
    out.Unsigned(kCrashReportVersion, 4);
    out.Unsigned(static_cast<uint64_t>(fields.time), 8);
    out.Unsigned(static_cast<uint32_t>(fields.signal), 4);
    out.Unsigned(fields.faultAddress, 8);
    out.Unsigned(fields.buildIdSize, 4);
    out.Bytes(fields.buildId, fields.buildIdSize);
    out.Unsigned(fields.loadAddress, 8);
    out.Unsigned(fields.imageSize, 8);
    out.Unsigned(fields.imagePathSize, 4);
    out.Bytes(fields.imagePath, fields.imagePathSize);
    out.Unsigned(fields.frameCount, 4);
    for (uint32_t i = 0; i < fields.frameCount; ++i)
        out.Unsigned(fields.frames[i], 8);
    return out.Result();
}

bool DecodeCrashReport(const void* data, size_t size, CrashReportRecord& out)
{
    if (data == nullptr || size > kCrashReportMaxSize)
        return false;
    CrashReportReader in(static_cast<const uint8_t*>(data), size);
    uint64_t version = 0, time = 0, signal = 0, frameCount = 0;
    // The chain stops at the first bad field. frameCount is bounded before it is multiplied, and
    // the last test wants exactly the frames to remain: for 2 frames that is 16 bytes, so 15 or 17
    // are refused.
    if (!in.Skip(kCrashReportMagic, sizeof(kCrashReportMagic)) || !in.Unsigned(version, 4) ||
        version != kCrashReportVersion || !in.Unsigned(time, 8) || !in.Unsigned(signal, 4) ||
        !in.Unsigned(out.faultAddress, 8) || !in.Text(out.buildId, kCrashReportMaxBuildIdSize) ||
        !in.Unsigned(out.loadAddress, 8) || !in.Unsigned(out.imageSize, 8) ||
        !in.Text(out.imagePath, kCrashReportMaxPathSize) || !in.Unsigned(frameCount, 4) ||
        frameCount > kCrashReportMaxFrames || in.Left() != frameCount * 8)
        return false;
    out.time = static_cast<int64_t>(time);
    // Undoes the encoder's cast: a signal of -1 is stored as four FF bytes, read as 4294967295,
    // and becomes -1 again through the 32-bit types.
    out.signal = static_cast<int32_t>(static_cast<uint32_t>(signal));
    out.frames.resize(static_cast<size_t>(frameCount));
    // These reads cannot fail, as the length was matched to the frame count above.
    for (uint64_t& frame : out.frames)
        in.Unsigned(frame, 8);
    return true;
}

std::string CrashReportImageName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return name.empty() ? std::string("???") : name;
}

std::string CrashReportHex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Taking the bytes as unsigned keeps values above 127 from turning into negative indexes: 0xAF
    // gives "af".
    for (unsigned char byte : bytes)
    {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

std::string FormatCrashReportText(const CrashReportRecord& record)
{
    const std::string image = CrashReportImageName(record.imagePath);
    // One past the image's last byte, so the frame test below uses a strict less-than.
    const uint64_t imageEnd = record.loadAddress + record.imageSize;
    char date[64] = "unknown";
    const time_t seconds = static_cast<time_t>(record.time);
    // gmtime_r returns null for a time whose year does not fit, and the date then stays "unknown".
    struct tm utc;
    if (gmtime_r(&seconds, &utc) != nullptr)
        strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S +0000", &utc);

    std::string text;
    AppendCrashLine(text, "Process:         %s", image.c_str());
    AppendCrashLine(text, "Code Type:       X86-64");
    AppendCrashLine(text, "Date/Time:       %s", date);
    AppendCrashLine(text, "%s", "");
    AppendCrashLine(text, "Exception Type:  %s", CrashSignalName(record.signal));
    AppendCrashLine(text, "Exception Codes: 0x%016" PRIx64, record.faultAddress);
    // The stored report has no thread number, so the log says 0 whichever thread crashed.
    AppendCrashLine(text, "Crashed Thread:  0");
    AppendCrashLine(text, "%s", "");
    AppendCrashLine(text, "Thread 0 Crashed:");
    for (size_t i = 0; i < record.frames.size(); ++i)
    {
        const uint64_t address = record.frames[i];
        if (address >= record.loadAddress && address < imageEnd)
            AppendCrashLine(text, "%-4zu%-35s 0x%016" PRIx64 " 0x%" PRIx64 " + %" PRIu64, i, image.c_str(), address,
                            record.loadAddress, address - record.loadAddress);
        else
            AppendCrashLine(text, "%-4zu%-35s 0x%016" PRIx64 " 0x%" PRIx64, i, "???", address, address);
    }
    AppendCrashLine(text, "%s", "");
    AppendCrashLine(text, "Binary Images:");
    // The printed range includes its last byte, hence the minus one; an end of 0 prints as 0
    // instead of wrapping.
    AppendCrashLine(text, "0x%" PRIx64 " - 0x%" PRIx64 " %s x86_64  <%s> %s", record.loadAddress,
                    imageEnd > 0 ? imageEnd - 1 : 0, image.c_str(), CrashReportHex(record.buildId).c_str(),
                    record.imagePath.c_str());
    return text;
}
