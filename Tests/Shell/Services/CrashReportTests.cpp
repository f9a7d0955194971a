// Our crash reporter: the stored report and its bounds, the crash-log text,
// the rewriting of this executable's frames, and a real fatal signal
// leaving a report behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CrashReporter/CrashReport.h"
#include "Platform/CrashReporter/CrashReporter.h"
#include "Runtime/iOSPlatform/Services/CrashReports.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/CrashReportFolder.h"
#include "Tests/Common/FileSizeLimit.h"
#include "Tests/Common/TestTempFolder.h"

namespace crash_report_tests
{
// The literal carries a terminator after its 16 bytes, so users must pass the length 16
// themselves. Read as hex the bytes are 0123456789abcdeffedcba9876543210, the UUID that the text
// test expects.
const char kBuildId[] = "\x01\x23\x45\x67\x89\xab\xcd\xef\xfe\xdc\xba\x98\x76\x54\x32\x10";

// A record whose values can be followed into the formatted text. The image spans 0x555500000000 to
// 0x5555001fffff; the first and third frames lie inside it and the second far outside. The path
// holds a blank, which shows how the image name is made fit for a column.
CrashReportRecord SampleRecord()
{
    CrashReportRecord record;
    record.time = 1700000000;
    record.signal = SIGSEGV;
    record.faultAddress = 0x10;
    record.buildId.assign(kBuildId, 16);
    record.loadAddress = 0x555500000000ull;
    record.imageSize = 0x200000;
    record.imagePath = "/opt/game/orvix player";
    record.frames = {0x555500001234ull, 0x7f0000004000ull, 0x555500100000ull};
    return record;
}

// Turns a record into file bytes through the pointer-and-size form that the writer takes. The
// fields only borrow the record's memory, so the record must stay alive until EncodeCrashReport
// has returned. A refused record comes back as an empty string, because the size returned is then
// 0.
std::string Encode(const CrashReportRecord& record)
{
    CrashReportFields fields;
    fields.time = record.time;
    fields.signal = record.signal;
    fields.faultAddress = record.faultAddress;
    fields.buildId = reinterpret_cast<const uint8_t*>(record.buildId.data());
    fields.buildIdSize = static_cast<uint32_t>(record.buildId.size());
    fields.loadAddress = record.loadAddress;
    fields.imageSize = record.imageSize;
    fields.imagePath = record.imagePath.data();
    fields.imagePathSize = static_cast<uint32_t>(record.imagePath.size());
    fields.frames = record.frames.data();
    fields.frameCount = static_cast<uint32_t>(record.frames.size());
    std::vector<uint8_t> buffer(kCrashReportMaxSize);
    const size_t size = EncodeCrashReport(fields, buffer.data(), buffer.size());
    return std::string(reinterpret_cast<const char*>(buffer.data()), size);
}

TEST(CrashReportFile, RoundTripAndEveryTruncationRefused)
{
    // One encoding serves the whole test, and each damaged variant below is a copy or a prefix of
    // it. A refusal therefore comes from the damage and not from the record.
    const std::string bytes = Encode(SampleRecord());
    ASSERT_FALSE(bytes.empty());
    CrashReportRecord back;
    ASSERT_TRUE(DecodeCrashReport(bytes.data(), bytes.size(), back));
    EXPECT_EQ(1700000000, back.time);
    EXPECT_EQ(SIGSEGV, back.signal);
    EXPECT_EQ(SampleRecord().buildId, back.buildId);
    EXPECT_EQ(0x555500000000ull, back.loadAddress);
    EXPECT_EQ("/opt/game/orvix player", back.imagePath);
    EXPECT_EQ(SampleRecord().frames, back.frames);

    // Tries each proper prefix, from no bytes up to one byte short, so a cut inside any field has
    // to be noticed.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DecodeCrashReport(bytes.data(), size, back)) << size;
    // The decoder must use up the whole input: one byte too many is refused just like one byte too
    // few.
    const std::string trailing = bytes + "x";
    EXPECT_FALSE(DecodeCrashReport(trailing.data(), trailing.size(), back));
    std::string badMagic = bytes;
    badMagic[0] = 'X';
    EXPECT_FALSE(DecodeCrashReport(badMagic.data(), badMagic.size(), back));
}

TEST(CrashReportFile, CountsBeyondTheBoundsAreRefused)
{
    CrashReportRecord record = SampleRecord();
    record.frames.assign(kCrashReportMaxFrames + 1, 1);
    EXPECT_TRUE(Encode(record).empty()) << "the writer keeps the bounds too";
    // Exactly the maximum is still accepted. This also provides a valid file whose count can be
    // falsified next.
    record.frames.assign(kCrashReportMaxFrames, 1);
    std::string bytes = Encode(record);
    ASSERT_FALSE(bytes.empty());
    // The frame count is the u32 before the frames: claim one more than there is.
    const size_t countAt = bytes.size() - 8 * kCrashReportMaxFrames - 4;
    // Only the lowest byte of the count is overwritten. That raises the count by one as long as
    // the maximum plus one still fits in a byte.
    bytes[countAt] = static_cast<char>(kCrashReportMaxFrames + 1);
    CrashReportRecord back;
    EXPECT_FALSE(DecodeCrashReport(bytes.data(), bytes.size(), back));
    // A build-ID length past the end of the file.
    std::string longId = Encode(SampleRecord());
    // The sum is 32, the offset of the build-ID length. Its lowest byte goes from 16 to 64, so the
    // file claims a longer ID than was written.
    longId[8 + 4 + 8 + 4 + 8] = '\x40';
    EXPECT_FALSE(DecodeCrashReport(longId.data(), longId.size(), back));
    // Sets the highest byte of the same length as well. The claim becomes 0x7f000040, over two
    // billion bytes, which the decoder has to refuse before it reads or allocates by it.
    longId[8 + 4 + 8 + 4 + 8 + 3] = '\x7f';
    EXPECT_FALSE(DecodeCrashReport(longId.data(), longId.size(), back));
}

TEST(CrashReportText, ThreadBlockAndBinaryImagesWithTheUUID)
{
    const std::string text = FormatCrashReportText(SampleRecord());
    // 1700000000 seconds is this moment in UTC. The text states the offset +0000, so the result
    // must not depend on the time zone of the machine running the test.
    EXPECT_NE(std::string::npos, text.find("Date/Time:       2023-11-14 22:13:20 +0000\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Exception Type:  SIGSEGV\n"));
    EXPECT_NE(std::string::npos, text.find("\nThread 0 Crashed:\n0   orvix_player"));
    // The offset is decimal while the addresses are hex: 0x555500001234 minus 0x555500000000 is
    // 0x1234, or 4660. The blank of the file name has become an underscore.
    EXPECT_NE(std::string::npos, text.find("orvix_player                        0x0000555500001234 0x555500000000 + 4660\n"))
        << text;
    // 0x7f0000004000 lies in no image the record knows, so the frame gets a placeholder for its
    // image name.
    EXPECT_NE(std::string::npos, text.find("\n1   ???                                 0x00007f0000004000"));
    // The end of the range is inclusive: 0x555500000000 + 0x200000 - 1 is 0x5555001fffff. The path
    // keeps its blank here, unlike the image name before it.
    EXPECT_NE(std::string::npos, text.find("\n\nBinary Images:\n0x555500000000 - 0x5555001fffff orvix_player x86_64  "
                                           "<0123456789abcdeffedcba9876543210> /opt/game/orvix player\n"))
        << text;
}

// Names the addresses it knows and keeps what it was asked.
class TableLookup : public CrashFrameLookup
{
public:
    bool Describe(uint64_t address, std::string& out) override
    {
        // Noted before the search, so addresses without a name are kept as well. The tests compare
        // this list to see exactly which frames were looked up, and in which order.
        asked.push_back(address);
        auto found = names.find(address);
        if (found == names.end())
            return false;
        out = found->second;
        return true;
    }
    std::map<uint64_t, std::string> names;
    std::vector<uint64_t> asked;
};

// A report for an image loaded at 0x100000, with one line for each case: a frame with a known
// method, the same address in another image, a frame of ours without a method, a frame-like line
// that opens a block, and a second thread. The UUID mixes upper and lower case, while the
// fixture's is all lower case, so matching must ignore case.
const char kReport[] = "Process:         player\n"
                       "\n"
                       "Thread 0 Crashed:\n"
                       "0   player                              0x0000000000101000 0x100000 + 4096\n"
                       "1   libc.so.6                           0x0000000000101000 0x7f00 + 1\n"
                       "2   player                              0x0000000000102000 0x100000 + 8192\n"
                       "\n"
                       "0   player                              0x0000000000101000 heading of a block\n"
                       "Thread 3:\n"
                       "0   player                              0x0000000000101000 0x100000 + 4096\n"
                       "\n"
                       "Binary Images:\n"
                       "0x100000 - 0x1fffff player x86_64  <0123456789ABCDEFfedcba9876543210> /bin/player\n";

// Gives each test the running image and a lookup that knows one method. The report was loaded at
// 0x100000 and this image at 0x500000, so an address from the report needs the difference added
// before it is looked up.
class CrashFrameRewrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image.uuid = "0123456789abcdeffedcba9876543210";
        image.loadAddress = 0x500000; // slide 0x400000
        image.name = "player";
        // This is the report's 0x101000 after sliding: 0x101000 + 0x400000.
        lookup.names[0x501000] = "Game.Unit:Attack (int)";
    }
    CrashTextImage image;
    TableLookup lookup;
};

TEST_F(CrashFrameRewrite, FramesOfThisBuildNameTheScriptMethod)
{
    const std::string out = RewriteCrashReportFrames(kReport, image, lookup);
    // The rewritten line shows the address as the report had it, not the slid one that was looked
    // up. It is marked with a star and cut to eight digits.
    const std::string frame = "0   player                             *0x00101000 Game.Unit:Attack (int)\n";
    EXPECT_NE(std::string::npos, out.find("Thread 0 Crashed:\n" + frame)) << out;
    EXPECT_NE(std::string::npos, out.find("1   libc.so.6                           0x0000000000101000 0x7f00 + 1\n"))
        << "other images untouched";
    EXPECT_NE(std::string::npos, out.find("2   player                              0x0000000000102000")) << "no method there";
    EXPECT_NE(std::string::npos, out.find("\n0   player                              0x0000000000101000 heading of a block\n"))
        << "the first line of a block is a heading";
    EXPECT_NE(std::string::npos, out.find("Thread 3:\n" + frame)) << out;
    // The frame at 0x102000 is asked for although it has no name. The libc frame and the block
    // heading are not asked for, and the repeated address is asked for again in the second thread.
    EXPECT_EQ((std::vector<uint64_t>{0x501000, 0x502000, 0x501000}), lookup.asked) << "address plus slide";
    // Rewriting replaces lines one for one and neither adds nor drops any. The size of the array
    // counts its terminator, hence the minus one.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(kReport, kReport + sizeof(kReport) - 1, '\n'));
}

TEST_F(CrashFrameRewrite, TextUnchangedForAnotherBuildOrWithoutBinaryImages)
{
    const std::string report = kReport;
    CrashTextImage other = image;
    other.uuid = "ffffffffffffffffffffffffffffffff";
    EXPECT_EQ(report, RewriteCrashReportFrames(report, other, lookup));
    CrashTextImage none = image;
    // An image without a UUID must match no report, or frames of a foreign build would get this
    // build's method names.
    none.uuid.clear();
    EXPECT_EQ(report, RewriteCrashReportFrames(report, none, lookup));
    // Cutting the text before the image list takes away the only UUID, so nothing ties the frames
    // to this build.
    const std::string withoutImages = report.substr(0, report.find("Binary Images:"));
    EXPECT_EQ(withoutImages, RewriteCrashReportFrames(withoutImages, image, lookup));
    // The list is empty after all three calls: the build is checked before any frame is looked up.
    EXPECT_TRUE(lookup.asked.empty());
}

TEST_F(CrashFrameRewrite, ImageBlockHeadingsAndAMissingLoadAddress)
{
    // Two blocks could serve as the image list, and only the first carries this build's UUID. The
    // frame line is also spaced loosely, with a short address.
    const std::string text = "Thread 0 Crashed:\n0 player 0x4100 x\n\nBinary Images Description:\n"
                             "nothing readable <0123456789abcdeffedcba9876543210>\n\nBinary Images:\n"
                             "0x100000 - 0x1 player <ffffffffffffffffffffffffffffffff>\n";
    // A heading needs only to begin with the words Binary Images. The first such block is taken,
    // up to the blank line after it.
    EXPECT_EQ((std::vector<std::string>{"Binary Images Description:",
                                        "nothing readable <0123456789abcdeffedcba9876543210>"}),
              CollectBinaryImagesBlock(text));
    lookup.names[0x500100] = "M";
    // The description's UUID matches; its line has no address: load 0x4000, slide 0x4fc000.
    const std::string out = RewriteCrashReportFrames(text, image, lookup);
    // 0x4100 + 0x4fc000 is 0x500100, the address named above. The loosely spaced frame comes out
    // in the usual columns.
    EXPECT_NE(std::string::npos, out.find("0   player                             *0x00004100 M\n")) << out;
}

TEST(CrashReportNames, OnlyPlainNamesReachTheFolder)
{
    // A name is later joined to the folder, so a separator or a dot entry could lead out of it.
    // Dots inside a longer name are harmless, as in a..b below.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"})
        EXPECT_FALSE(IsCrashReportName(bad)) << bad;
    for (const char* good : {"crash-1700000000-42", "a..b", ".hidden"})
        EXPECT_TRUE(IsCrashReportName(good)) << good;
    EXPECT_FALSE(IsCrashReportName(nullptr));
}

// A plain function, so that the signal tests can hand it to SharedWithChild. The callers check for
// an empty result.
std::string MakeFolder()
{
    return MakeTestTempFolder("orvix-crash-");
}

TEST(CrashReportFile, AnUndecodableFilePrintsAndLeavesTheOutputs)
{
    const std::string folder = MakeFolder();
    ASSERT_FALSE(folder.empty());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the read.
    std::ofstream(folder + "/bad") << "not a report";
    // Values no report would give, so the checks at the end can tell untouched outputs from
    // cleared ones.
    double seconds = 5.0;
    EngineString text("before");
    {
        CapturedConsole console;
        EXPECT_FALSE(ReadCrashReportFile((folder + "/bad").c_str(), seconds, text));
        EXPECT_FALSE(ReadCrashReportFile((folder + "/missing").c_str(), seconds, text));
        // An undecodable file and a missing one print the same line, once each.
        EXPECT_EQ(2, console.Count("CrashReporter: failed to init crash report\n")) << console.Text();
    }
    EXPECT_EQ(5.0, seconds);
    EXPECT_EQ("before", std::string(text.c_str()));
    std::filesystem::remove_all(folder);
}

// The UUID is the build ID in hex, two digits for each byte, so 16 bytes make 32 digits. The match
// between a report and its build rests on it.
TEST(CrashReporterBuild, TheExecutableCarriesASixteenByteBuildId)
{
    EXPECT_EQ(16u, GetExecutableImageInfo().buildId.size());
    EXPECT_EQ(32u, GetExecutableUUID().size());
    EXPECT_NE(0u, GetExecutableImageInfo().imageSize);
}

// A child that installs the reporter on `reports` and faults, with no file
// of it growing past `sizeLimit` bytes when that is not 0.
ChildResult CrashInAChild(const std::string& reports, rlim_t sizeLimit)
{
    // Each exit code names the step that went wrong: 3 for the installation, 5 for a limit that
    // did not take hold, 4 when the fault was survived. A child that exits with any of them did
    // not die of the signal.
    return RunInChild([&]() {
        if (!InstallCrashReporter(reports.c_str()))
            return 3;
        // The limit comes after the installation, so it bears on writing the report and not on the
        // setup. It is set inside the child and leaves the test process alone.
        std::unique_ptr<FileSizeLimit> full(sizeLimit != 0 ? new FileSizeLimit(sizeLimit) : nullptr);
        if (full != nullptr && !full->IsActive())
            return 5;
        FaultOnAnInaccessiblePage();
        return 4;
    });
}

// A real crash in a child: the report is written on the alternate stack,
// the process still dies of the signal, and the report reads back as this
// build's crash log.
TEST(CrashReporterSignal, AFatalSignalLeavesAReportOfThisBuild)
{
    const std::string folder = SharedWithChild(MakeFolder);
    ASSERT_FALSE(folder.empty());
    // The test makes only the outer folder. The two levels below it have to come from the child's
    // run.
    const std::string reports = folder + "/Caches/CrashReports";
    const ChildResult child = CrashInAChild(reports, 0);
    EXPECT_TRUE(DiedOfTheFault(child)) << child.output;

    const std::vector<std::string> files = CrashReportFiles(reports);
    ASSERT_EQ(1u, files.size());
    // Position 0 means that the name begins with the prefix.
    EXPECT_EQ(0u, std::filesystem::path(files[0]).filename().string().find("crash-"));
    CrashReportRecord record;
    ASSERT_TRUE(ReadCrashReportRecord(files[0], record));
    EXPECT_EQ(SIGSEGV, record.signal);
    EXPECT_EQ(GetExecutableImageInfo().buildId, record.buildId);
    // The child is a process of its own: this executable at another address.
    EXPECT_EQ(GetExecutableImageInfo().imageSize, record.imageSize);
    ASSERT_FALSE(record.frames.empty());
    // Together with the next check this is a half-open range: the load address belongs to the
    // image, load address plus size does not.
    EXPECT_GE(record.frames[0], record.loadAddress) << "the faulting instruction is in this executable";
    EXPECT_LT(record.frames[0], record.loadAddress + record.imageSize);

    double seconds = 0;
    EngineString text;
    ASSERT_TRUE(ReadCrashReportFile(files[0].c_str(), seconds, text));
    EXPECT_EQ(static_cast<double>(record.time), seconds);
    EXPECT_NE(std::string::npos, std::string(text.c_str()).find("Thread 0 Crashed:\n0   "));
    // The UUID in the text is what later lets RewriteCrashReportFrames accept the report as one of
    // this build.
    EXPECT_NE(std::string::npos, std::string(text.c_str()).find("<" + GetExecutableUUID() + ">"));
    std::filesystem::remove_all(folder);
}

// A report that cannot be written whole (here a file-size limit, as a full
// disk would) leaves no file: a cut one would be listed and never read.
TEST(CrashReporterSignal, AReportThatCannotBeWrittenWholeLeavesNoFile)
{
    const std::string folder = SharedWithChild(MakeFolder);
    ASSERT_FALSE(folder.empty());
    const std::string reports = folder + "/Caches/CrashReports";
    // 16 bytes end before the build-ID length at offset 32, so no report can fit and the write
    // must fail part way.
    const ChildResult child = CrashInAChild(reports, 16);
    EXPECT_TRUE(DiedOfTheFault(child)) << child.output;
    // The folder has to exist, or the empty listing below would prove nothing about the report.
    EXPECT_TRUE(std::filesystem::is_directory(reports));
    EXPECT_TRUE(CrashReportFiles(reports).empty());
    std::filesystem::remove_all(folder);
}
}
