#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitializeRegistry.h"

namespace runtime_initialize_tests
{
// The callbacks take no argument, so they report into one shared log.
static std::string s_Log;
static RuntimeInitializeRegistry* s_Registry = nullptr;

static void InitA() { s_Log += "iA "; }
static void InitB() { s_Log += "iB "; }
static void InitC() { s_Log += "iC "; }
static void InitD() { s_Log += "iD "; }
static void CleanA() { s_Log += "cA "; }
static void CleanB() { s_Log += "cB "; }
static void CleanC() { s_Log += "cC "; }
static void CleanD() { s_Log += "cD "; }
static void InitLate() { s_Log += "iLate "; }
static void InitThatRegisters()
{
    s_Log += "iReg ";
    s_Registry->Register(InitLate, nullptr, -5);
}

// Logs the module its initialisation runs as.
static void InitNamesItsModule()
{
    s_Log += std::string("[") + GetInstallingEngineModule() + "] ";
}

class RuntimeInitialize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Log.clear();
        s_Registry = &m_Registry;
    }
    void TearDown() override { s_Registry = nullptr; }
    RuntimeInitializeRegistry m_Registry;
};

TEST_F(RuntimeInitialize, RunsByOrderAndCleansUpInExactReverse)
{
    m_Registry.Register(InitA, CleanA, 1);
    m_Registry.Register(InitB, CleanB, 0);
    m_Registry.Register(InitC, CleanC, 1);
    m_Registry.Register(InitD, CleanD, 0);
    m_Registry.ExecuteInitializations();
    // Order-0 entries first; within an order, registration order.
    EXPECT_EQ("iB iD iA iC ", s_Log);
    s_Log.clear();
    m_Registry.ExecuteCleanups();
    EXPECT_EQ("cC cA cD cB ", s_Log);
}

TEST_F(RuntimeInitialize, SecondPassRunsOnlyNewEntries)
{
    m_Registry.Register(InitA, CleanA, 0);
    m_Registry.ExecuteInitializations();
    m_Registry.Register(InitB, CleanB, -1);
    s_Log.clear();
    m_Registry.ExecuteInitializations();
    EXPECT_EQ("iB ", s_Log);
    s_Log.clear();
    m_Registry.ExecuteInitializations();
    EXPECT_EQ("", s_Log);
    // The later entry sorted before the first one; cleanups follow that.
    m_Registry.ExecuteCleanups();
    EXPECT_EQ("cA cB ", s_Log);
}

TEST_F(RuntimeInitialize, EntriesAddedDuringThePassRunInTheSamePass)
{
    m_Registry.Register(InitThatRegisters, nullptr, 0);
    m_Registry.Register(InitA, nullptr, 0);
    m_Registry.ExecuteInitializations();
    // The late entry runs at the end, although its order is lower.
    EXPECT_EQ("iReg iA iLate ", s_Log);
    EXPECT_EQ(3, m_Registry.GetCount());
}

TEST_F(RuntimeInitialize, NullCallbacksAreSkippedAndCleanupsIgnoreDoneFlags)
{
    m_Registry.Register(nullptr, CleanA, 0);
    m_Registry.Register(InitB, nullptr, 0);
    m_Registry.ExecuteCleanups(); // before any initialisation ran
    EXPECT_EQ("cA ", s_Log);
    m_Registry.ExecuteInitializations();
    m_Registry.ExecuteCleanups();
    m_Registry.ExecuteCleanups();
    EXPECT_EQ("cA iB cA cA ", s_Log);
}

TEST_F(RuntimeInitialize, HoldsOneHundredEntriesAndAbortsOnTheNext)
{
    for (int i = 0; i < RuntimeInitializeRegistry::kMaxEntries; ++i)
        m_Registry.Register(nullptr, nullptr, 0);
    EXPECT_EQ(100, m_Registry.GetCount());
    EXPECT_DEATH(m_Registry.Register(InitA, nullptr, 0), "Too many runtime initialisation entries");
}

// The process-wide table behind the free functions.
static int s_GlobalInitCount = 0;
static void GlobalInit() { ++s_GlobalInitCount; }
static void GlobalCleanup() { fputs("global cleanup ran\n", stderr); }

// An entry belongs to the module whose start registered it, and its
// initialisation runs as that module's start, whenever the pass comes.
TEST_F(RuntimeInitialize, EntriesBelongToTheRegisteringModuleAndInitialiseAsIt)
{
    SetInstallingEngineModule("First");
    m_Registry.Register(InitNamesItsModule, CleanA, 0);
    m_Registry.Register(nullptr, CleanB, 0);
    SetInstallingEngineModule("Second");
    m_Registry.Register(InitNamesItsModule, CleanC, 0);
    SetInstallingEngineModule(nullptr);
    m_Registry.Register(InitNamesItsModule, CleanD, 0);
    EXPECT_EQ(2, m_Registry.GetCountOwnedBy("First"));
    EXPECT_EQ(1, m_Registry.GetCountOwnedBy("Second"));
    EXPECT_EQ(1, m_Registry.GetCountOwnedBy(""));

    SetInstallingEngineModule("Third");
    m_Registry.ExecuteInitializations();
    EXPECT_EQ("[First] [Second] [] ", s_Log);
    EXPECT_STREQ("Third", GetInstallingEngineModule()) << "the pass gives back the module it ran in";
    SetInstallingEngineModule(nullptr);

    m_Registry.Unregister(InitNamesItsModule, CleanA);
    EXPECT_EQ(1, m_Registry.GetCountOwnedBy("First"));
    EXPECT_EQ(1, m_Registry.GetCountOwnedBy("Second"));
}

TEST(RuntimeInitializeProcessTable, RunsAnEntryOnceAcrossPasses)
{
    AddRuntimeInitializeAndCleanup(GlobalInit, nullptr, kRuntimeOrderFileSystem);
    ExecuteRuntimeInitializations();
    EXPECT_EQ(1, s_GlobalInitCount);
    ExecuteRuntimeInitializations();
    EXPECT_EQ(1, s_GlobalInitCount);
}

TEST(RuntimeInitializeProcessTable, CleanupsRunAtShutdown)
{
    // In a child process: the cleanups would otherwise shut this one's services down.
    EXPECT_EXIT(
        {
            RegisterRuntimeInitializeAndCleanup(nullptr, nullptr, GlobalCleanup, 0);
            ExecuteRuntimeCleanups();
            _exit(0); // skip static destructors: only the cleanups are under test
        },
        ::testing::ExitedWithCode(0), "global cleanup ran");
}
} // namespace runtime_initialize_tests
