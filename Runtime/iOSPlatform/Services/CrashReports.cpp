/*
 * Turns a stored crash report into text and puts script method names on the frames that belong to
 * the running executable. ReadCrashReportFile drives the path: read and decode the file, format
 * it, then pass the text with this run's UUID, load address and image name to
 * RewriteCrashReportFrames. The rewriting works line by line and asks the installed
 * CrashFrameLookup for names. A report whose UUID differs from this executable's keeps its text
 * unchanged.
 */
#include "Runtime/iOSPlatform/Services/CrashReports.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Platform/CrashReporter/CrashReport.h"
#include "Platform/CrashReporter/CrashReporter.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Mono/Embedding/ManagedCodeLookup.h"

namespace
{
CrashFrameLookup s_DefaultCrashFrameLookup;
// Never null, because SetCrashFrameLookup puts the default back for null; ReadCrashReportFile
// dereferences it without a check.
CrashFrameLookup* s_CrashFrameLookup = &s_DefaultCrashFrameLookup;

bool CrashLineStartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, strlen(prefix), prefix) == 0;
}

bool CrashLineEndsWith(const std::string& line, const char* suffix)
{
    const size_t length = strlen(suffix);
    return line.size() >= length && line.compare(line.size() - length, length, suffix) == 0;
}

// A final newline adds no empty last line: "a\n\nb\n" gives "a", "" and "b". The inner empty lines
// are kept because they end blocks and frame lists.
std::vector<std::string> SplitCrashLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The heading is the first element of the result, so the first line below it is element 1.
std::vector<std::string> CollectBlockAfter(const std::vector<std::string>& lines, const char* heading)
{
    std::vector<std::string> block;
    size_t i = 0;
    while (i < lines.size() && !CrashLineStartsWith(lines[i], heading))
        ++i;
    for (; i < lines.size() && !lines[i].empty(); ++i)
        block.push_back(lines[i]);
    return block;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A heading that starts the frame lines of a thread.
bool IsCrashThreadHeading(const std::string& line)
{
    if (CrashLineStartsWith(line, "Thread") && (CrashLineEndsWith(line, "Highlighted:") || CrashLineEndsWith(line, "Crashed:")))
        return true;
    if (line == "Last Exception Backtrace:")
        return true;
    int number = 0;
    char colon[2];
    // Both conversions succeed only when the colon directly follows the number: "Thread 3:" is a
    // heading, while "Thread 3 name:" stops at the space and yields 1.
    return sscanf(line.c_str(), "Thread %d%1[:]", &number, colon) == 2;
}

// One frame line: number, image name and address; false when it reads otherwise.
bool ParseCrashFrameLine(const std::string& line, int& number, std::string& image, uint64_t& address)
{
    // Room for the 255 characters that %255s may store, plus the terminator.
    char name[256];
    unsigned long long value = 0;
    if (line.size() > 2048 || sscanf(line.c_str(), "%d %255s %llx", &number, name, &value) != 3)
        return false;
    image = name;
    address = value;
    return true;
}
}

EngineString GetCrashReportsFolder()
{
    return JoinPath(GetCachesPath(), "CrashReports");
}

bool StartCrashReporter()
{
    const EngineString folder = GetCrashReportsFolder();
    if (!InstallCrashReporter(folder.c_str()))
    {
        ErrorString("The crash reporter could not start: its folder cannot be made");
        return false;
    }
    return true;
}

bool CrashFrameLookup::Describe(uint64_t address, std::string& outDescription)
{
    return DescribeManagedCodeAddress(address, outDescription);
}

// The caller keeps ownership, so the lookup must stay alive until another one is set.
void SetCrashFrameLookup(CrashFrameLookup* lookup)
{
    s_CrashFrameLookup = lookup != nullptr ? lookup : &s_DefaultCrashFrameLookup;
}

std::vector<std::string> CollectBinaryImagesBlock(const std::string& text)
{
    const std::vector<std::string> lines = SplitCrashLines(text);
    std::vector<std::string> block = CollectBlockAfter(lines, "Binary Images Description:");
    if (block.empty())
        block = CollectBlockAfter(lines, "Binary Images:");
    return block;
}

std::string RewriteCrashReportFrames(const std::string& text, const CrashTextImage& image, CrashFrameLookup& lookup)
{
    const std::vector<std::string> block = CollectBinaryImagesBlock(text);
    if (block.empty() || image.uuid.empty())
        return text;
    char reportUuid[33] = "";
    unsigned long long reportLoad = 0x4000;
    if (block.size() >= 2)
    {
        // Skips to the '<' of the first image line and takes up to 32 hex digits. When none are
        // found the UUID stays empty and the comparison below returns the text unchanged.
        if (sscanf(block[1].c_str(), "%*[^<]<%32[0-9a-fA-F]", reportUuid) != 1)
            reportUuid[0] = '\0';
        if (sscanf(block[1].c_str(), "%llx", &reportLoad) != 1)
            reportLoad = 0x4000;
    }
    if (LowerAscii(reportUuid) != LowerAscii(image.uuid))
        return text;

    // Moves a reported address to where the same code lies in this run. With a report load address
    // of 0x4000 and a current one of 0x10000 the slide is 0xC000, so frame 0x5000 is looked up at
    // 0x11000. Unsigned wrap-around makes this work for a lower current address too.
    const uint64_t slide = image.loadAddress - static_cast<uint64_t>(reportLoad);
    std::string out;
    bool frames = false;
    for (const std::string& line : SplitCrashLines(text))
    {
        if (line.empty())
        {
            out += '\n';
            frames = false;
            continue;
        }
        std::string rewritten = line;
        int number = 0;
        std::string name;
        uint64_t address = 0;
        std::string description;
        // Only this executable's frames: other images' addresses mean nothing here.
        if (frames && ParseCrashFrameLine(line, number, name, address) && name == image.name &&
            lookup.Describe(address + slide, description))
        {
            if (description.size() > 1023)
                description.resize(1023);
            // Large enough for the longest line: 11 characters of number, 255 of name, 16 address
            // digits, 1023 of description and 6 fixed ones make 1311, plus the terminator. The
            // address printed is the report's own, without the slide.
            char formatted[1400];
            snprintf(formatted, sizeof(formatted), "%-3d %-34s *0x%08" PRIx64 " %s", number, name.c_str(), address,
                     description.c_str());
            rewritten = formatted;
        }
        out += rewritten;
        out += '\n';
        // Set after the line is written, so frame parsing starts with the line below the heading
        // and lasts until an empty line.
        if (IsCrashThreadHeading(line))
            frames = true;
    }
    return out;
}

bool IsCrashReportName(const char* name)
{
    // A '/' or one of the two dot names would lead to something other than an entry directly
    // inside the reports folder.
    return name != nullptr && name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

bool ReadCrashReportFile(const char* path, double& outSeconds, EngineString& outText)
{
    std::string bytes;
    bool readable = false;
    if (FILE* file = fopen(path, "rb"))
    {
        char buffer[4096];
        size_t n;
        // One byte past the largest report is enough to refuse it.
        while (bytes.size() <= kCrashReportMaxSize && (n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, n);
        readable = ferror(file) == 0;
        fclose(file);
    }
    CrashReportRecord record;
    if (!readable || !DecodeCrashReport(bytes.data(), bytes.size(), record))
    {
        PrintConsoleLog("CrashReporter: failed to init crash report\n");
        return false;
    }
    const ExecutableImageInfo& executable = GetExecutableImageInfo();
    CrashTextImage image;
    image.uuid = GetExecutableUUID();
    image.loadAddress = executable.loadAddress;
    image.name = CrashReportImageName(executable.path);
    const std::string text = RewriteCrashReportFrames(FormatCrashReportText(record), image, *s_CrashFrameLookup);
    // The outputs are assigned only here, after reading and decoding have succeeded.
    outText = EngineString(text.c_str(), text.size());
    outSeconds = static_cast<double>(record.time);
    return true;
}
