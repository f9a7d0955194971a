#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The crash reporter's stored report: what a fatal signal leaves in the
// crash-report folder, read back by a later run and shown as an iOS-style
// crash log. The layout is little-endian:
//   "ORVXCRSH", u32 version (1), i64 time (seconds since 1970), i32 signal,
//   u64 fault address, u32 n + n build-ID bytes, u64 load address,
//   u64 image size, u32 n + n image-path bytes, u32 n + n u64 frame addresses.

const size_t kCrashReportMaxBuildIdSize = 64;
const size_t kCrashReportMaxPathSize = 1024;
const size_t kCrashReportMaxFrames = 128;
// No valid report is larger: a bigger file is refused unread.
const size_t kCrashReportMaxSize = 8 + 4 + 8 + 4 + 8 + 4 + kCrashReportMaxBuildIdSize + 8 + 8 + 4 +
                                   kCrashReportMaxPathSize + 4 + 8 * kCrashReportMaxFrames;

// Plain data, filled and encoded inside a signal handler: no allocation.
struct CrashReportFields
{
    int64_t time;
    int32_t signal;
    uint64_t faultAddress;
    const uint8_t* buildId;
    uint32_t buildIdSize;
    uint64_t loadAddress;
    uint64_t imageSize;
    const char* imagePath;
    uint32_t imagePathSize;
    const uint64_t* frames;
    uint32_t frameCount;
};

// Writes the report into the buffer; the byte count, or 0 when a field is
// over its bound or the buffer too small. Async-signal-safe.
size_t EncodeCrashReport(const CrashReportFields& fields, uint8_t* buffer, size_t capacity);

struct CrashReportRecord
{
    int64_t time = 0;
    int32_t signal = 0;
    uint64_t faultAddress = 0;
    std::string buildId; // raw bytes
    uint64_t loadAddress = 0;
    uint64_t imageSize = 0;
    std::string imagePath;
    std::vector<uint64_t> frames;
};

// False for anything but one whole report within the bounds (nothing
// trailing); `out` is then unspecified.
[[nodiscard]] bool DecodeCrashReport(const void* data, size_t size, CrashReportRecord& out);

// The image name frame lines carry: the path's last component with blanks
// and control characters as '_' (so a line splits into words), "???" when empty.
std::string CrashReportImageName(const std::string& path);
// Lower-case hexadecimal digits of the bytes.
std::string CrashReportHex(const std::string& bytes);

// The report as an iOS-style crash log: a header, "Thread 0 Crashed:" with
// one line per frame ("<n> <image> 0x<address> <symbol>"), then
// "Binary Images:" with the crashed image's line
// ("0x<load> - 0x<end> <image> x86_64  <uuid> <path>"). Image names never
// hold blanks.
std::string FormatCrashReportText(const CrashReportRecord& record);
