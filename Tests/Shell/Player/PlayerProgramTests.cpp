// The player as a command-line program: its options, its exit codes and its
// last word on damaged data. Each run is the built program in a folder of its
// own, next to a copy of the built "Data".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

#include "Classes/PlayerOptions.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace player_program_tests
{
namespace fs = std::filesystem;

// The last line of the output that is not empty.
std::string LastLine(const std::string& output)
{
    // Trailing newlines and spaces are skipped first, so "a\nb\n\n" gives end at 'b' (index 2) and
    // start at the newline before it (index 1), and the result is "b".
    size_t end = output.find_last_not_of("\n ");
    if (end == std::string::npos)
        return std::string();
    // When the output is a single line there is no newline to find, so start is npos and the text
    // is taken from position 0.
    const size_t start = output.rfind('\n', end);
    return output.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The fixture gives each test a private copy of the program and its data, so a test may damage,
// delete or fill the folder without touching the build or a test running beside it.
class PlayerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder comes first because the copies below go into it. A failed ASSERT here is
        // fatal, so GoogleTest skips the test body instead of running it without a program.
        folder = MakeTestTempFolder("orvix_player_program");
        ASSERT_FALSE(folder.empty());
        const fs::path player = TestBuildFolder() / "orvix-player";
        ASSERT_TRUE(fs::exists(player)) << player;
        ASSERT_TRUE(fs::exists(TestBuildFolder() / "Data" / "mainData"));
        // copy_file carries the permissions over with the contents, so the copy can still be
        // executed.
        fs::copy_file(player, folder / "orvix-player");
        fs::copy(TestBuildFolder() / "Data", folder / "Data", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        // The error code overload keeps a failed removal from throwing, so clean-up cannot turn a
        // passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Runs the program in its folder with the arguments; standard output and
    // standard error both land in the result.
    ChildResult Run(const std::vector<std::string>& arguments)
    {
        ProgramLaunch launch;
        // The program's own path leads the list, as argv[0] does, and the test's arguments follow
        // in the order given.
        launch.arguments.push_back((folder / "orvix-player").string());
        launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
        // Preferences and crash reports stay in the test's folder.
        launch.variables = {"XDG_CONFIG_HOME=" + folder.string(), "XDG_CACHE_HOME=" + folder.string(),
                            "LP_NUM_THREADS=0"};
        // Relative names in the arguments resolve against this folder: a run given "-dumpframes
        // headless" leaves its files in folder / "headless", where the test reads them back.
        launch.folder = folder.string();
        launch.errorsToOutput = true;
        return RunProgram(launch);
    }

    // Replaces the whole file with 4096 bytes of a fixed pattern, so a garbled file is the same in
    // each run and a failure can be repeated.
    void Damage(const fs::path& file)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // The bytes start 13, 110, 207, 48 (304 & 0xFF). As 97 is odd, the pattern passes through
        // all 256 values before it repeats, 16 times over in 4096 bytes.
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>((i * 97 + 13) & 0xFF));
    }

    // Root of the test's private tree: the program, "Data", its preferences and the files a test
    // makes all lie below it. TearDown removes the whole of it.
    fs::path folder;
};

// One bad command line and the message it must bring, without the "orvix-player: " prefix and the
// newline that the loop adds before it searches.
struct UsageCase
{
    std::vector<std::string> arguments;
    const char* complaint;
};

TEST_F(PlayerProgram, EachUsageErrorExitsWith2AndSaysWhatIsWrong)
{
    // The rows separate near neighbours: a value that is absent, empty, of the wrong form ("2x",
    // "1.5"), or well formed but out of range ("0", "11", and "99999999999", which does not fit 32
    // bits). A value with a leading dash, as in "-frames -1", is reported as a bad value and not
    // as an unknown option. The last row breaks a rule between two options, each fine by itself.
    const UsageCase cases[] = {
        {{"-frames", "abc"}, "-frames: 'abc' is not a positive whole number"},
        {{"-frames", "-1"}, "-frames: '-1' is not a positive whole number"},
        {{"-frames", "0"}, "-frames: '0' is not a positive whole number"},
        {{"-frames"}, "-frames: missing value <n>"},
        {{"--frames", "3"}, "unknown option '--frames'"},
        {{"-nosuchoption"}, "unknown option '-nosuchoption'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"-fixedstep", "0"}, "-fixedstep: '0' is not a positive number of seconds up to 10"},
        {{"-fixedstep", "nan"}, "-fixedstep: 'nan' is not a positive number of seconds up to 10"},
        {{"-fixedstep", "11"}, "-fixedstep: '11' is not a positive number of seconds up to 10"},
        {{"-seed", "1.5"}, "-seed: '1.5' is not a whole number"},
        {{"-seed", "99999999999"}, "-seed: '99999999999' is not a whole number"},
        {{"-batchmode", "-dumpframes"}, "-dumpframes: missing value <folder>"},
        {{"-inputevents", ""}, "-inputevents: the value is empty"},
        {{"-dumpaudio", ""}, "-dumpaudio: the value is empty"},
        {{"-dumpframes", "out", "-dumpfrom", "-1"}, "-dumpfrom: '-1' is not a whole number from 0"},
        {{"-dumpframes", "out", "-dumpfrom", "2x"}, "-dumpfrom: '2x' is not a whole number from 0"},
        {{"-dumpframes", "out", "-dumpfrom"}, "-dumpfrom: missing value <n>"},
        {{"-batchmode", "-dumpfrom", "2"}, "-dumpfrom: frames are dumped only with -dumpframes <folder>"},
    };
    for (const UsageCase& usage : cases)
    {
        const ChildResult run = Run(usage.arguments);
        EXPECT_EQ(2, run.exitCode) << usage.complaint << "\n" << run.output;
        // Prefix and newline are part of the search, so the complaint must be a whole line from
        // its first word to its last; a longer message with the same beginning would not pass.
        EXPECT_NE(std::string::npos, run.output.find(std::string("orvix-player: ") + usage.complaint + "\n")) << run.output;
        // The launch message must be absent: bad options are refused before the application
        // starts, not after it has opened its data.
        EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << "nothing starts: " << run.output;
    }
}

TEST_F(PlayerProgram, HelpListsEveryOptionAndExitsWith0)
{
    // Both spellings and an upper-case one are tried, as option names are matched without regard
    // to case.
    for (const char* help : {"-help", "--help", "-HELP"})
    {
        const ChildResult run = Run({help});
        EXPECT_EQ(0, run.exitCode) << run.output;
        for (const char* option : {"-help, --help", "-batchmode", "-automated", "-runUnitTests", "-verbose",
                                   "-frames <n>", "-dumpframes <folder>", "-dumpfrom <n>", "-inputevents <file>", "-dumpaudio <file.wav>",
                                   "-fixedstep <seconds>", "-seed <n>", "-threadedgfx"})
            EXPECT_NE(std::string::npos, run.output.find(option)) << option << " in " << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
    }
}

TEST_F(PlayerProgram, FramesRendersAndDumpsExactlyThatManyFramesIntoAFolderItMakes)
{
    // Neither "new" nor "frames" exists yet, so the player has to make the parent folder as well
    // as the last one.
    const fs::path frames = folder / "new" / "frames";
    const ChildResult run = Run({"-batchmode", "-frames", "3", "-dumpframes", frames.string()});
    EXPECT_EQ(0, run.exitCode) << run.output;
    std::vector<std::string> names;
    // If the player made no folder, the iterator throws and GoogleTest reports the exception as a
    // failure of this test.
    for (const fs::directory_entry& entry : fs::directory_iterator(frames))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The zero-padded numbers make the order of text the order of frames.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"frame_00000.png", "frame_00001.png", "frame_00002.png"}), names) << run.output;
}

TEST_F(PlayerProgram, DumpFromWritesOnlyTheLaterFramesUnderTheirOwnNumbers)
{
    const fs::path frames = folder / "frames";
    // Four frames are numbered 0 to 3, and dumping from 2 leaves frames 2 and 3. The files keep
    // those numbers and do not start again at 0; "-frames" still counts the frames run, not the
    // files written.
    const ChildResult run = Run({"-batchmode", "-frames", "4", "-dumpframes", frames.string(), "-dumpfrom", "2"});
    EXPECT_EQ(0, run.exitCode) << run.output;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(frames))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"frame_00002.png", "frame_00003.png"}), names) << run.output;
}

TEST_F(PlayerProgram, AFrameFolderThatCannotBeMadeIsNamedAndEndsWithCode1)
{
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // player starts. A path below a regular file cannot be created whatever the user's rights, so
    // the case also holds for root, where a read-only folder would not.
    std::ofstream(folder / "plainfile") << "in the way";
    const std::string wanted = (folder / "plainfile" / "frames").string();
    const ChildResult run = Run({"-batchmode", "-frames", "1", "-dumpframes", wanted});
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("cannot make the frame folder '" + wanted + "'")) << run.output;
}

TEST_F(PlayerProgram, AnAudioFileThatCannotBeWrittenIsNamedAndEndsWithCode1)
{
    std::ofstream(folder / "plainfile") << "in the way";
    // A folder, a path through a file, and a file that opens but takes no bytes.
    for (const std::string& wanted : {folder.string(), (folder / "plainfile" / "mix.wav").string(), std::string("/dev/full")})
    {
        // On Linux "/dev/full" opens normally and refuses each write with "no space left", so this
        // row fails only if the player checks its writes and not just the opening.
        const ChildResult run = Run({"-batchmode", "-frames", "1", "-dumpaudio", wanted});
        EXPECT_EQ(1, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("cannot write the audio file '" + wanted + "'")) << run.output;
        // The file is tried before the application launches, so a bad path costs no start-up and
        // no frames.
        EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
    }
}

// A frame that cannot be written mid-run (here a folder stands in its place,
// as a full disk would refuse it) stops the dump, and the run ends with code 1
// and a last line naming the frame and why, not as a normal end.
TEST_F(PlayerProgram, AFrameThatCannotBeWrittenEndsTheRunWithCode1NamingIt)
{
    const fs::path frames = folder / "frames";
    // Makes the dump folder and, in it, a folder with the name of the second frame's file. Frame 0
    // can then be written, frame 1 cannot, and frame 2 shows whether the dump went on.
    fs::create_directories(frames / "frame_00001.png");
    const ChildResult run = Run({"-batchmode", "-frames", "3", "-dumpframes", frames.string()});
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_TRUE(fs::is_regular_file(frames / "frame_00000.png"));
    EXPECT_FALSE(fs::exists(frames / "frame_00002.png")) << "the dump stops at the frame it could not write";
    std::string output = run.output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    // With the trailing newlines gone, the text after the last newline is the last line. If there
    // is no newline, rfind gives npos, and npos + 1 wraps to 0, which takes the whole output.
    const std::string last = output.substr(output.rfind('\n') + 1);
    // The whole line is compared, the system's text for the error included: "Is a directory" is
    // what opening a folder for writing brings.
    EXPECT_EQ("orvix-player: the frame '" + (frames / "frame_00001.png").string() +
                  "' could not be written: Is a directory; the frames after it were not written",
              last)
        << run.output;
}

// The mix's file stops taking bytes mid-run (a file-size limit here, as a
// full disk would): the run ends with code 1 naming the file and why, and the
// file is a valid WAV of the blocks it took.
TEST_F(PlayerProgram, AnAudioFileThatStopsTakingBytesEndsTheRunWithCode1NamingIt)
{
    const fs::path wav = folder / "mix.wav";
    rlimit limit{};
    // The old limits are kept for two uses: the hard limit goes unchanged into the smaller one,
    // and the whole record is put back after the run.
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
    // A second of sound is 192,000 bytes; the log goes to a pipe.
    const rlimit small{64 * 1024, limit.rlim_max};
    // A child process inherits the limit, which is how it reaches the player. Just the soft limit
    // is lowered, since an ordinary process may raise that again but not a lowered hard limit.
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // 60 frames of 0.0333 seconds are about 2 seconds of sound, near 384,000 bytes, so the limit
    // of 65,536 is met well before the run would end by itself.
    const ChildResult run = Run({"-batchmode", "-frames", "60", "-fixedstep", "0.0333", "-dumpaudio", wav.string()});
    // Put back before the first check, so the small limit does not stay on the test process and
    // the tests that follow in it.
    setrlimit(RLIMIT_FSIZE, &limit);
    // Writing past the limit raises SIGXFSZ, which by default kills the process. The player has to
    // outlive the signal and see the failed write to report "File too large".
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(1, run.exitCode) << run.output;
    std::string output = run.output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    EXPECT_EQ("orvix-player: the WAV output file \"" + wav.string() +
                  "\" cannot be written: File too large; the rest of the mix was not written",
              output.substr(output.rfind('\n') + 1))
        << run.output;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes is the length of the plain WAV header; without them the read at offset 40 below
    // would run past the end of the string.
    ASSERT_GE(bytes.size(), 44u);
    uint32_t dataBytes = 0;
    // Offset 40 holds the size of the sound data, stored with the low byte first. memcpy takes it
    // in the host's byte order, so the check expects a little-endian machine.
    memcpy(&dataBytes, bytes.data() + 40, 4);
    EXPECT_GT(dataBytes, 0u);
    // At most, not equal: the last write may have been taken in part, which leaves bytes in the
    // file that the header does not count.
    EXPECT_LE(44 + size_t(dataBytes), bytes.size()) << "the header counts only bytes the file holds";
}

TEST_F(PlayerProgram, AMissingInputEventFileIsNamedAndEndsWithCode1)
{
    // The name is relative and is looked for in the test's folder, which is new, so no such file
    // can be there. The message must quote the name as it was given.
    const ChildResult run = Run({"-batchmode", "-frames", "2", "-inputevents", "no-such-events.txt"});
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("'no-such-events.txt'")) << run.output;
}

TEST_F(PlayerProgram, DamagedDataEndsWithOneLineNamingTheFileAndCode1)
{
    // One way to harm the data. The harmed path and the path the player must name are separate
    // fields, because removing a folder is noticed at the first file wanted from it:
    // "Data/Managed" goes and "Data/Managed/OrvixEngine.dll" is named.
    struct DamageCase
    {
        const char* what;
        std::string file;   // relative to the program's folder
        bool remove;        // the file goes (a folder: with what it holds) instead of being garbled
        std::string named;  // what the last line names
    };
    const DamageCase cases[] = {
        {"garbled global settings", "Data/mainData", false, "Data/mainData"},
        {"no managed folder", "Data/Managed", true, "Data/Managed/OrvixEngine.dll"},
        // The scenes' scripts would all be missing.
        {"no game assembly", "Data/Managed/Assembly-CSharp.dll", true, "Data/Managed/Assembly-CSharp.dll"},
        {"garbled first level", "Data/sharedassets0.assets", false, "Data/sharedassets0.assets"},
    };
    for (const DamageCase& damage : cases)
    {
        SCOPED_TRACE(damage.what);
        const fs::path saved = folder / "saved";
        // Each case harms its own "Data" and gets the whole copy back at the end, so the harm does
        // not add up. The checks inside the loop are EXPECTs, which let the restoring steps run
        // after a failure too.
        fs::copy(folder / "Data", saved, fs::copy_options::recursive);
        if (damage.remove)
            fs::remove_all(folder / damage.file);
        else
            Damage(folder / damage.file);
        const ChildResult run = Run({"-batchmode", "-frames", "5"});
        EXPECT_EQ(1, run.exitCode) << run.output;
        const std::string last = LastLine(run.output);
        // The quotes on both sides make the full path match, so a message naming just the folder,
        // or a longer name, would not pass.
        EXPECT_NE(std::string::npos, last.find("\"" + (folder / damage.named).string() + "\"")) << run.output;
        EXPECT_NE(std::string::npos, last.find("the player stops")) << run.output;
        fs::remove_all(folder / "Data");
        // The harmed "Data" is removed first because a folder cannot be renamed onto one that
        // still has contents. The rename also clears "saved" for the next case's copy.
        fs::rename(saved, folder / "Data");
    }
}

size_t CountOf(const std::string& text, const std::string& part)
{
    // The search moves on by one character after each match, so overlapping matches count: "aa" is
    // found twice in "aaa".
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A normal run says what happens and no more, and its exit does not wait on
// the managed runtime's threads.
TEST_F(PlayerProgram, ANormalRunIsQuietAndEndsPromptly)
{
    // The messages ruled out below are noise that would not change the exit code, so the output
    // itself has to be searched for each of them.
    const ChildResult run = Run({"-batchmode", "-frames", "2"});
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Waiting on threads to park")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Loading manager failed")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("GL_")) << "no extension list: " << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("(Filename:  Line")) << run.output;
    // The script runtime's harmless notes on the system assemblies it loads.
    EXPECT_EQ(std::string::npos, run.output.find("platform assembly")) << run.output;
    // Lines written while frames run carry the frame's number, from 0: the
    // last of two frames is frame 1.
    EXPECT_NE(std::string::npos, run.output.find("[frame 1] -> applicationWillTerminate()\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("[frame 2]")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("[frame -")) << run.output;
}

TEST_F(PlayerProgram, VerboseSaysTheDetailsOnceEachOnOneLine)
{
    const ChildResult run = Run({"-batchmode", "-frames", "1", "-verbose"});
    EXPECT_EQ(0, run.exitCode) << run.output;
    // The newline in front ties the match to the start of a line. One match here and no line that
    // begins with "GL_" together show that the whole list stands on a single line.
    EXPECT_EQ(1u, CountOf(run.output, "\nGL extensions: GL_")) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "\nGL_")) << "the list is never split: " << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "\nGlobal managers the data does not hold, made from code (class IDs): "))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Loading manager failed")) << run.output;
}

std::string ReadFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty string and no error. Two missing files would
    // therefore compare equal, so callers that compare frames also check that one side is not
    // empty.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Under an X server the player shows its frames in a window: a click there is
// a touch the engine sees, and the window's frame is the headless one. One
// server for the whole check, so parallel tests do not race for a display.
TEST_F(PlayerProgram, UnderAnXServerAWindowShowsTheFramesAndAClickIsATouch)
{
    const std::string xvfbRun = ProgramOnPath("xvfb-run");
    if (xvfbRun.empty() || ProgramOnPath("xdotool").empty())
        GTEST_SKIP() << "xvfb-run and xdotool are installed by scripts/install-deps.sh";
    // The script starts the player in the background, waits for its window, and clicks once the
    // log shows the engine is up. Each wait loop gives up after 200 tries of 0.05 seconds, about
    // 10 seconds, so a stuck player cannot hang it. "wait" hands on the player's exit code, which
    // is added to the log. The second run dumps two frames from a window.
    std::ofstream(folder / "windowed.sh") <<
        "./orvix-player -verbose > clicked.txt 2>&1 &\n"
        "pid=$!\n"
        "window=$(timeout 20 xdotool search --sync --name '^orvix-player$' | head -1)\n"
        "for i in $(seq 1 200); do grep -q 'Initialize engine version' clicked.txt && break; sleep 0.05; done\n"
        "sleep 0.3\n"
        "xdotool mousemove --window \"$window\" 100 50 click 1\n"
        "for i in $(seq 1 200); do grep -q 'began at' clicked.txt && break; sleep 0.05; done\n"
        "kill -TERM $pid\n"
        "wait $pid\n"
        "echo \"exit code $?\" >> clicked.txt\n"
        "./orvix-player -frames 2 -dumpframes windowed > windowed.txt 2>&1\n";
    // Filled in by hand because the program launched is xvfb-run and not the player; the
    // preferences still go to the test's folder as they do in Run. "-a" lets xvfb-run pick a free
    // display number.
    ProgramLaunch windowed;
    windowed.arguments = {xvfbRun, "-a", "sh", "windowed.sh"};
    windowed.variables = {"XDG_CONFIG_HOME=" + folder.string(), "XDG_CACHE_HOME=" + folder.string(), "LP_NUM_THREADS=0"};
    windowed.folder = folder.string();
    windowed.outputFile = "xvfb.txt";
    // The status is that of the script's last command, the windowed dump. How the clicked run
    // ended is read from its log instead.
    ASSERT_EQ(0, RunProgram(windowed).exitCode) << ReadFile(folder / "xvfb.txt");

    const std::string clicked = ReadFile(folder / "clicked.txt");
    EXPECT_NE(std::string::npos, clicked.find("Window: 640x480 on display ")) << clicked;
    // The touch must land on the very point xdotool clicked, 100 across and 50 down in the window,
    // so an offset, a scale or a flipped axis between window and view would show here.
    EXPECT_NE(std::string::npos, clicked.find("] Touch 0 began at (100, 50) in view points\n")) << clicked;
    EXPECT_NE(std::string::npos, clicked.find("exit code 0")) << clicked;

    const ChildResult headless = Run({"-batchmode", "-frames", "2", "-dumpframes", "headless"});
    ASSERT_EQ(0, headless.exitCode) << headless.output;
    EXPECT_EQ(std::string::npos, headless.output.find("Window:")) << headless.output;
    const std::string windowedLog = ReadFile(folder / "windowed.txt");
    EXPECT_NE(std::string::npos, windowedLog.find("Window: 640x480")) << windowedLog;
    for (const char* frame : {"frame_00000.png", "frame_00001.png"})
    {
        const std::string windowed = ReadFile(folder / "windowed" / frame);
        ASSERT_FALSE(windowed.empty()) << frame << ": " << windowedLog;
        // Compared inside EXPECT_TRUE so that a mismatch prints the frame's name and not two PNG
        // files as text.
        EXPECT_TRUE(windowed == ReadFile(folder / "headless" / frame)) << frame << " differs";
    }
}

TEST_F(PlayerProgram, DumpAudioWritesTheMixAsA16BitWavFile)
{
    const fs::path wav = folder / "mix.wav";
    const ChildResult run = Run({"-batchmode", "-frames", "3", "-dumpaudio", wav.string()});
    EXPECT_EQ(0, run.exitCode) << run.output;
    const std::string bytes = ReadFile(wav);
    ASSERT_GE(bytes.size(), 44u) << run.output;
    EXPECT_EQ("RIFF", bytes.substr(0, 4));
    EXPECT_EQ("WAVE", bytes.substr(8, 4));
    EXPECT_EQ(16, static_cast<unsigned char>(bytes[34])); // bits per sample
    // The size is put together from its low byte up: bytes 00 19 00 00 give 0x1900, 6400. Without
    // the unsigned casts a byte from 0x80 up could turn negative and spoil the higher bits, and
    // the last byte is widened first so that shifting it by 24 stays in range.
    const uint32_t dataBytes = static_cast<unsigned char>(bytes[40]) | static_cast<unsigned char>(bytes[41]) << 8 |
                               static_cast<unsigned char>(bytes[42]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(bytes[43])) << 24;
    // Exact here, unlike after a refused write: once a run ends normally, all that follows the 44
    // header bytes is counted as sound.
    EXPECT_EQ(bytes.size() - 44, dataBytes) << "the header is valid at the close";
}

// The first frame after start-up is rendered without a present; were it
// counted (a present callback run late, on the worker) the run would end a
// frame early and the last frame would be missing.
TEST_F(PlayerProgram, ThreadedGraphicsDrawsTheFramesTheDirectDeviceDraws)
{
    // The fixed step and the seed give both runs the same clock and random numbers, so their
    // frames can be compared byte for byte. The list ends with "-dumpframes", so the next argument
    // added has to be the folder; "-threadedgfx" may come only after it.
    const std::vector<std::string> common = {"-batchmode", "-fixedstep", "0.0333", "-seed", "7", "-frames", "4", "-dumpframes"};
    std::vector<std::string> directArguments = common;
    directArguments.push_back("direct");
    std::vector<std::string> threadedArguments = common;
    threadedArguments.push_back("threaded");
    threadedArguments.push_back("-threadedgfx");
    const ChildResult direct = Run(directArguments);
    const ChildResult threaded = Run(threadedArguments);
    ASSERT_EQ(0, direct.exitCode) << direct.output;
    ASSERT_EQ(0, threaded.exitCode) << threaded.output;
    EXPECT_EQ(std::string::npos, direct.output.find("creating device client")) << direct.output;
    // Shows that the option took effect. If it were ignored, both runs would use the direct device
    // and the frames would match without proving anything.
    EXPECT_NE(std::string::npos, threaded.output.find("GfxDevice: creating device client; threaded=1")) << threaded.output;
    // The display's buffers are made, resolved and shown without a GL error either way.
    EXPECT_EQ(std::string::npos, direct.output.find("OpenGLES error")) << direct.output;
    EXPECT_EQ(std::string::npos, threaded.output.find("OpenGLES error")) << threaded.output;
    for (const char* frame : {"frame_00000.png", "frame_00001.png", "frame_00002.png", "frame_00003.png"})
    {
        const std::string bytes = ReadFile(folder / "direct" / frame);
        // Guards the comparison below, which two missing files would pass.
        EXPECT_FALSE(bytes.empty()) << frame;
        EXPECT_TRUE(bytes == ReadFile(folder / "threaded" / frame)) << frame << " differs";
    }
}

// The options record, read directly: values are kept as given, names in any case.
TEST(PlayerOptionsRecord, KeepsTheValuesItChecked)
{
    const char* argv[] = {"player", "-BatchMode", "-frames", "12", "-fixedstep", "0.02", "-seed", "-7",
                          "-dumpframes", "out", "-inputevents", "events.txt", "-verbose", "-automated", "-DumpAudio", "mix.wav",
                          "-DumpFrom", "40", "-ThreadedGfx"};
    PlayerOptions options;
    std::string error;
    // The count comes from the array, 19 with the program's name, as this argv has no null pointer
    // at its end.
    ASSERT_TRUE(ParsePlayerOptions(int(sizeof(argv) / sizeof(argv[0])), argv, options, error)) << error;
    EXPECT_TRUE(options.batchmode);
    EXPECT_TRUE(options.verbose);
    EXPECT_TRUE(options.automated);
    EXPECT_FALSE(options.runUnitTests);
    EXPECT_EQ(12, options.frames);
    EXPECT_TRUE(options.hasFixedStep);
    EXPECT_DOUBLE_EQ(0.02, options.fixedStep);
    EXPECT_TRUE(options.hasSeed);
    // A negative seed is accepted and kept as its unsigned 32-bit value: -7 becomes 4294967289.
    EXPECT_EQ(static_cast<uint32_t>(-7), options.seed);
    EXPECT_EQ("out", options.dumpFolder);
    EXPECT_EQ("events.txt", options.inputEvents);
    EXPECT_EQ("mix.wav", options.dumpAudio);
    EXPECT_EQ(40, options.dumpFrom);
    EXPECT_TRUE(options.threadedGfx);

    const char* bare[] = {"player"};
    // The record filled above is passed in again on purpose: values left from the first parse,
    // such as frames 12 or dumpFrom 40, would show in the checks that follow.
    ASSERT_TRUE(ParsePlayerOptions(1, bare, options, error));
    EXPECT_FALSE(options.hasFixedStep);
    EXPECT_FALSE(options.hasSeed);
    EXPECT_EQ(0, options.frames) << "a second parse starts from a clean record";
    EXPECT_EQ(0, options.dumpFrom);
    EXPECT_FALSE(options.threadedGfx);
}
} // namespace player_program_tests
