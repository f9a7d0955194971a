/*
 * Checks that file reads handed to the manager finish with the right bytes and status, and that
 * its cache keeps at most five files open. A caller fills a request, queues it with Request, waits
 * for it and then reads its status. The counting handler under "rd:" tells how often a file was
 * opened and whether it is open now, which makes the cache visible. Further tests cover requests
 * from several threads, destruction with work queued, and a process in which no thread can start.
 */
#include <gtest/gtest.h>
#include <string>
#include <atomic>
#include <thread>
#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/FileSystems/StreamedResource.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/NoRoomForThreads.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace async_read_manager_tests
{
// Each test gets its own manager (and so its own thread and file cache) and a
// counting handler under "rd:".
class AsyncReadTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        GetFileSystem().Mount(&m_Handler);
        // Created after the handler is mounted, so "rd:" paths resolve from the first request on.
        m_Manager = new AsyncReadManager();
    }
    void TearDown() override
    {
        // The manager goes first because its cache may still hold files of m_Handler open. After a
        // test that has already deleted it the pointer is null, and this does nothing.
        delete m_Manager;
        GetFileSystem().Unmount(&m_Handler);
        TempFolderTest::TearDown();
    }
    // Runs one read to its end and returns the final status. The request lives on this stack frame
    // and points at the caller's path and buffer, so the wait must come before the return.
    int32_t ReadInto(const std::string& path, uint64_t offset, uint32_t size, void* buffer)
    {
        AsyncReadRequest request;
        request.path = path.c_str();
        request.offset = offset;
        request.size = size;
        request.buffer = buffer;
        m_Manager->Request(request);
        m_Manager->WaitForCompletion(request);
        return request.status.load();
    }

    TestMemoryHandler m_Handler{"rd:", "Reads"};
    AsyncReadManager* m_Manager = nullptr;
};

TEST_F(AsyncReadTest, ReadsRangesAndFailsShortOrMissingReads)
{
    WriteFile("data", "0123456789");
    char buffer[16] = {};
    EXPECT_EQ(kAsyncReadDone, ReadInto(P("data"), 2, 5, buffer));
    // Five bytes from offset 2 are the characters "23456".
    EXPECT_EQ(0, memcmp(buffer, "23456", 5));
    EXPECT_EQ(kAsyncReadFailed, ReadInto(P("data"), 8, 5, buffer)); // only 2 bytes there

    LogRecorder log;
    EXPECT_EQ(kAsyncReadFailed, ReadInto(P("missing"), 0, 1, buffer));
    // The second try reports again: a failed open is not remembered.
    EXPECT_EQ(kAsyncReadFailed, ReadInto(P("missing"), 0, 1, buffer));
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(2u, errors.size()); // once per attempt
    EXPECT_EQ("Could not open file " + P("missing") + " for read", errors[0]);
}

TEST_F(AsyncReadTest, TheSixthFileClosesTheLeastRecentlyUsed)
{
    char byte;
    // Creates six files but reads the first five, which fills the cache without closing anything.
    for (int i = 1; i <= 6; ++i)
    {
        m_Handler.PutFile("f" + std::to_string(i), "x");
        if (i <= 5)
        {
            ASSERT_EQ(kAsyncReadDone, ReadInto("rd:/f" + std::to_string(i), 0, 1, &byte));
        }
    }
    // Touch f1 again: f2 is now the one used longest ago.
    ASSERT_EQ(kAsyncReadDone, ReadInto("rd:/f1", 0, 1, &byte));
    // Still one open, so the second read of f1 used the cached file and just made it the most
    // recent.
    EXPECT_EQ(1, m_Handler.Opens("f1"));

    // From oldest to newest the cache holds f2, f3, f4, f5, f1. Reading f6 needs a place, so f2 is
    // closed.
    ASSERT_EQ(kAsyncReadDone, ReadInto("rd:/f6", 0, 1, &byte));
    EXPECT_EQ(0, m_Handler.OpenNow("f2"));
    for (const char* open : {"f1", "f3", "f4", "f5", "f6"})
        EXPECT_EQ(1, m_Handler.OpenNow(open)) << open;

    // f2 comes back by reopening; f3 goes.
    ASSERT_EQ(kAsyncReadDone, ReadInto("rd:/f2", 0, 1, &byte));
    EXPECT_EQ(2, m_Handler.Opens("f2"));
    // After f6 came in, f3 was the oldest, so it makes room for f2.
    EXPECT_EQ(0, m_Handler.OpenNow("f3"));
}

TEST_F(AsyncReadTest, CloseRequests)
{
    m_Handler.PutFile("a", "a");
    m_Handler.PutFile("b", "b");
    char byte;
    ASSERT_EQ(kAsyncReadDone, ReadInto("rd:/a", 0, 1, &byte));
    ASSERT_EQ(kAsyncReadDone, ReadInto("rd:/b", 0, 1, &byte));
    m_Manager->CloseFile("rd:/a");
    // Checked without a further wait: the file must be closed by the time CloseFile returns.
    EXPECT_EQ(0, m_Handler.OpenNow("a"));
    EXPECT_EQ(1, m_Handler.OpenNow("b"));
    m_Manager->CloseFile("rd:/never-opened"); // returns normally

    AsyncReadRequest closeAll;
    closeAll.kind = kAsyncReadCloseAllFiles;
    m_Manager->Request(closeAll);
    m_Manager->WaitForCompletion(closeAll);
    EXPECT_EQ(kAsyncReadDone, closeAll.status.load());
    EXPECT_EQ(0, m_Handler.OpenNow("b"));

    AsyncReadRequest unknown;
    // An unknown kind must still complete, as failed, or its waiter would never wake.
    unknown.kind = 7;
    m_Manager->Request(unknown);
    m_Manager->WaitForCompletion(unknown);
    EXPECT_EQ(kAsyncReadFailed, unknown.status.load());
}

TEST_F(AsyncReadTest, WaitingReturnsAtOnceForRequestsThatAreNotQueued)
{
    AsyncReadRequest idle;
    EXPECT_EQ(kAsyncReadIdle, idle.status.load());
    // This request was never queued, so nothing would ever complete it; waiting has to notice that
    // and leave its status alone.
    m_Manager->WaitForCompletion(idle);
    EXPECT_EQ(kAsyncReadIdle, idle.status.load());

    m_Handler.PutFile("d", "d");
    char byte;
    AsyncReadRequest request;
    request.path = "rd:/d";
    request.size = 1;
    request.buffer = &byte;
    m_Manager->Request(request);
    m_Manager->WaitForCompletion(request);
    // A second wait finds the request finished and must not block for another completion.
    m_Manager->WaitForCompletion(request); // done already
    EXPECT_EQ(kAsyncReadDone, request.status.load());
    EXPECT_FALSE(request.waiting);
}

TEST_F(AsyncReadTest, ManyRequestsFromSeveralThreads)
{
    std::string data(4096, '\0');
    // Each byte is the low 8 bits of its position, so a read from the wrong offset can be seen in
    // the data.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    m_Handler.PutFile("shared", data);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is copied because the loop goes on changing t while the threads run.
        threads.emplace_back([&, t]() {
            for (int i = 0; i < 50; ++i)
            {
                char buffer[64];
                AsyncReadRequest request;
                request.path = "rd:/shared";
                // Picks one of the 64 blocks of 64 bytes. For t = 1 and i = 20, 70 % 64 is 6, so
                // the read starts at 384. The end of the block never passes the 4096 bytes of the
                // file.
                request.offset = static_cast<uint64_t>((t * 50 + i) % 64) * 64;
                request.size = 64;
                request.buffer = buffer;
                m_Manager->Request(request);
                // Request and buffer belong to this round of the loop, so the read has to finish
                // before they go out of scope.
                m_Manager->WaitForCompletion(request);
                if (request.status.load() != kAsyncReadDone ||
                    memcmp(buffer, data.data() + request.offset, 64) != 0)
                    ++failures;
            }
        });
    }
    // Joined before the count is checked, so all failures are in.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

TEST_F(AsyncReadTest, DestructionServesWhatIsQueued)
{
    m_Handler.PutFile("q", "queued");
    char buffer[6] = {};
    AsyncReadRequest request;
    request.path = "rd:/q";
    request.size = 6;
    request.buffer = buffer;
    m_Manager->Request(request);
    // No wait comes before this: the destructor itself has to finish the queued read before it
    // returns.
    delete m_Manager;
    // Keeps TearDown from deleting the manager a second time.
    m_Manager = nullptr;
    EXPECT_EQ(kAsyncReadDone, request.status.load());
    EXPECT_EQ(0, memcmp(buffer, "queued", 6));
    EXPECT_EQ(0, m_Handler.OpenNow("q")); // the cache was closed
}

// With no room for the reader thread's stack each request is served by its
// caller: a read, a close and a failure all end instead of staying queued
// with their waiters waiting forever.
TEST(AsyncReadManagerWithoutThread, TheCallerServesEachRequest)
{
#if defined(ORVIX_SANITIZE) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's reservations do not fit under an address-space cap";
#endif
    // Runs in a child process because the cap on address space would otherwise stay in force for
    // the tests that follow.
    const ChildResult child = RunInChild([] {
        alarm(30); // ends a wait that never returns
        TestMemoryHandler handler("rd:", "Reads");
        GetFileSystem().Mount(&handler);
        handler.PutFile("a", "abcdef");
        // A nonzero answer means the cap could not be set up; it becomes the exit code, and the
        // parent's check fails.
        if (const int refused = CapAddressSpaceSoNoThreadStarts())
            return refused;
        // Numbers the check that failed: 10 for the read, 11 and 12 for the cached file before and
        // after closing, 13 for the missing file. Later checks run their calls but do not
        // overwrite an earlier answer.
        int answer = 0;
        {
            // The inner scope destroys the manager, and with it the cached files, before the
            // handler is unmounted.
            AsyncReadManager manager;
            char buffer[4] = {};
            AsyncReadRequest read;
            read.path = "rd:/a";
            read.offset = 1;
            read.size = 3;
            read.buffer = buffer;
            manager.Request(read);
            manager.WaitForCompletion(read);
            if (read.status.load() != kAsyncReadDone || memcmp(buffer, "bcd", 3) != 0)
                answer = 10;
            else if (handler.OpenNow("a") != 1)
                answer = 11;
            manager.CloseFile("rd:/a");
            if (answer == 0 && handler.OpenNow("a") != 0)
                answer = 12;
            AsyncReadRequest missing;
            missing.path = "rd:/missing";
            missing.size = 1;
            missing.buffer = buffer;
            manager.Request(missing);
            manager.WaitForCompletion(missing);
            if (answer == 0 && missing.status.load() != kAsyncReadFailed)
                answer = 13;
        }
        GetFileSystem().Unmount(&handler);
        return answer;
    });
    // A wait that never returns is ended by the alarm and shows up here as a signal.
    EXPECT_FALSE(child.signalled) << child.output;
    EXPECT_EQ(0, child.exitCode) << child.output;
}

TEST(AsyncReadManagerGlobal, CreateAndDestroy)
{
    EXPECT_EQ(nullptr, GetAsyncReadManager());
    CreateAsyncReadManager();
    AsyncReadManager* manager = GetAsyncReadManager();
    ASSERT_NE(nullptr, manager);
    // A second create keeps the existing manager, so pointers already handed out stay valid.
    CreateAsyncReadManager();
    EXPECT_EQ(manager, GetAsyncReadManager());
    DestroyAsyncReadManager();
    EXPECT_EQ(nullptr, GetAsyncReadManager());
}

TEST(StreamedResourceRecord, EqualityTakesEveryField)
{
    StreamedResource a;
    a.m_Source = "audio.resS";
    a.m_Offset = 16;
    a.m_Size = 100;
    // Starts from an equal copy and changes one field at a time, resetting in between, so that
    // each field alone must make the records differ.
    StreamedResource b = a;
    EXPECT_TRUE(a == b);
    b.m_Size = 101;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    b = a;
    b.m_Offset = 17;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_Source = "other.resS";
    EXPECT_FALSE(a == b);
}
} // namespace async_read_manager_tests
