// Fuzz target "crashreport": the crash reporter's stored-report decoder and
// the frame parser that rewrites a crash log's frames of this build.
//
// Input: a mode byte, then the bytes. Mode bit 0 clear: a stored report;
// decoded, formatted and rewritten when it decodes. Set: crash-log text,
// rewritten with a UUID that every "<...>" of the input may match.
//
// Checked: a decoded report is within its bounds; the rewrite keeps the
// number of lines and grows no line beyond its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/CrashReporter/CrashReport.h"
#include "Runtime/iOSPlatform/Services/CrashReports.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kCrashFuzzUuid[] = "0123456789abcdeffedcba9876543210";

class AnsweringCrashLookup : public CrashFrameLookup
{
public:
    bool Describe(uint64_t address, std::string& out) override
    {
        if ((address & 1) != 0)
            return false;
        out.assign(static_cast<size_t>(address % 1500), 'm');
        return true;
    }
};

size_t CountCrashTextLines(const std::string& text)
{
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines)
    {
        const size_t end = text.find('\n', start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

void CheckCrashRewrite(const std::string& text, const CrashTextImage& image)
{
    AnsweringCrashLookup lookup;
    const std::string out = RewriteCrashReportFrames(text, image, lookup);
    if (out == text)
        return;
    if (CountCrashTextLines(out) != CountCrashTextLines(text))
        abort();
    // A rewritten line holds at most the frame's fields and 1023 characters of description.
    if (out.size() > text.size() + CountCrashTextLines(text) * 1400)
        abort();
}
}

void InitializeCrashReportFuzzTarget()
{
    SilenceFuzzConsole();
}

void RunCrashReportFuzzTarget(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    CrashTextImage image;
    image.loadAddress = 0x500000;
    image.name = "player";
    if ((mode & 1) != 0)
    {
        image.uuid = kCrashFuzzUuid;
        CheckCrashRewrite(std::string(reinterpret_cast<const char*>(input.Rest()), input.RestSize()), image);
        return;
    }
    CrashReportRecord record;
    if (!DecodeCrashReport(input.Rest(), input.RestSize(), record))
        return;
    if (record.frames.size() > kCrashReportMaxFrames || record.buildId.size() > kCrashReportMaxBuildIdSize ||
        record.imagePath.size() > kCrashReportMaxPathSize)
        abort();
    image.uuid = CrashReportHex(record.buildId);
    image.name = CrashReportImageName(record.imagePath);
    CheckCrashRewrite(FormatCrashReportText(record), image);
}

void MakeCrashReportFuzzSeeds(FuzzSeeds& seeds)
{
    const uint64_t frames[] = {0x100010, 0x7f0000001000, 0x100ff0, 0x100002};
    const char path[] = "/opt/orvix/player";
    const uint8_t buildId[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    for (uint32_t frameCount : {0u, 1u, 4u})
    {
        CrashReportFields fields = {1700000000, 11, 0x10, buildId, 16, 0x100000, 0x1000, path, sizeof(path) - 1,
                                    frames, frameCount};
        uint8_t buffer[kCrashReportMaxSize];
        const size_t written = EncodeCrashReport(fields, buffer, sizeof(buffer));
        seeds.Add(std::string(1, '\0') + std::string(reinterpret_cast<const char*>(buffer), written));
    }
    seeds.Add(std::string(1, '\1') +
              "Thread 0 Crashed:\n0   player 0x0000000000101000 0x100000 + 4096\n1   libc.so.6 0x7f00 x\n\n"
              "Thread 1:\n0 player 0x101002 y\n\nBinary Images:\n"
              "0x100000 - 0x1fffff player x86_64  <0123456789ABCDEFfedcba9876543210> /opt/orvix/player\n");
    seeds.Add(std::string(1, '\1') + "Last Exception Backtrace:\n0 player 0x4100 z\n\nBinary Images Description:\n"
                                     "none <0123456789abcdeffedcba9876543210>\n");
}
