#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

extern char** environ;

namespace battle_soak_tests
{
namespace fs = std::filesystem;

// Resident memory may still rise this much past the warm-up: allocator
// caches and the driver's pools settle in steps of a few pages, a leak of a
// few bytes a frame would pass it within the run.
const long kGrowthBoundKiB = 4 * 1024;
const int kWarmUpFrames = 4000;
const int kSoakFrames = 20000;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long ResidentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

// How a run ended: "exit N" or "signal N".
std::string Ending(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// One player run of the first battle, played by the recorded taps at a
// fixed step, its output in `<folder>.log`.
struct PlayerRun
{
    pid_t pid = -1;
    int status = -1;
    long peakKiB = -1; // the kernel's high-water mark of resident memory

    bool Start(const fs::path& folder, int frames)
    {
        fs::create_directory(folder);
        const std::string player = (MonoTest::BuildFolder() / "orvix-player").string();
        const std::string taps = (fs::path(__FILE__).parent_path() / "PlayedBattle.txt").string();
        const std::string log = folder.string() + ".log";
        const std::string count = std::to_string(frames);
        std::vector<std::string> args = {player, "-batchmode", "-fixedstep", "0.0333", "-seed", "7",
                                         "-inputevents", taps, "-frames", count};
        // Each run keeps its preferences and crash reports in its own folder.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry = *e;
            if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0 &&
                entry.rfind("LP_NUM_THREADS=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("XDG_CONFIG_HOME=" + folder.string());
        env.push_back("XDG_CACHE_HOME=" + folder.string());
        // No rasteriser worker thread: one can still be unlocking a fence the drawing thread frees.
        env.push_back("LP_NUM_THREADS=0");
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int error = posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return error == 0;
    }

    // True once the run has ended (and was collected).
    bool Poll()
    {
        if (pid < 0)
            return true;
        rusage usage = {};
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done != pid)
            return false;
        peakKiB = usage.ru_maxrss;
        pid = -1;
        return true;
    }
};

// The first battle played to its end and the game left running to frame
// 20,000, beside the same run stopped after the warm-up: the long run's
// peak resident memory stays within a small bound of the short one's. It
// takes many minutes, so it does not run by default:
//   orvix_tests_game --gtest_also_run_disabled_tests --gtest_filter='BattleSoak.*'
TEST(BattleSoak, DISABLED_ResidentMemoryStaysFlatOverTwentyThousandFrames)
{
    ASSERT_TRUE(fs::exists(MonoTest::BuildFolder() / "orvix-player"));
    const fs::path folder = MakeTestTempFolder("battle_soak");
    ASSERT_FALSE(folder.empty());
    PlayerRun warm, soak;
    ASSERT_TRUE(warm.Start(folder / "warm", kWarmUpFrames));
    ASSERT_TRUE(soak.Start(folder / "soak", kSoakFrames));

    // The long run's resident memory over time, for the record.
    std::vector<long> samples;
    const auto start = std::chrono::steady_clock::now();
    while (true)
    {
        const long kib = soak.pid > 0 ? ResidentKiB(soak.pid) : -1;
        const bool warmDone = warm.Poll();
        const bool soakDone = soak.Poll();
        if (warmDone && soakDone)
            break;
        if (kib > 0 && !soakDone)
            samples.push_back(kib);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string warmLog = ReadFile(folder.string() + "/warm.log");
    const std::string soakLog = ReadFile(folder.string() + "/soak.log");
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    ASSERT_EQ("exit 0", Ending(warm.status)) << warmLog;
    ASSERT_EQ("exit 0", Ending(soak.status)) << soakLog;
    // The taps play the battle to its end within the warm-up.
    EXPECT_NE(std::string::npos, warmLog.find("Level 1 cleared: the battle is won")) << warmLog;
    EXPECT_NE(std::string::npos, soakLog.find("Level 1 cleared: the battle is won")) << soakLog;

    // Resident memory at each tenth of the long run's samples.
    std::string curve;
    for (int tenth = 0; tenth <= 10 && !samples.empty(); ++tenth)
        curve += " " + std::to_string(samples[std::min(samples.size() - 1, samples.size() * tenth / 10)] / 1024);
    printf("%d frames in %.0f s; peak resident after %d frames %ld KiB, after %d frames %ld KiB (growth %ld KiB, "
           "bound %ld KiB); resident MiB by tenths of the run:%s\n",
           kSoakFrames, seconds, kWarmUpFrames, warm.peakKiB, kSoakFrames, soak.peakKiB, soak.peakKiB - warm.peakKiB,
           kGrowthBoundKiB, curve.c_str());
    EXPECT_LE(soak.peakKiB - warm.peakKiB, kGrowthBoundKiB);
}
}
