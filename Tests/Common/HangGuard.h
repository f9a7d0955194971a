#pragma once
// A watchdog for tests of code that waits for a signal: a missed signal
// shows as a wait that never ends, which this turns into a failed run
// instead of a stuck one. The limit is generous; nothing is asserted about
// how long the guarded code takes.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the process when a test that could hang (a wait that never ends) runs
// far past any reasonable duration.
class HangGuard
{
public:
    explicit HangGuard(const char* what, int seconds = 30)
        : m_Thread([this, what, seconds] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; }))
              {
                  fprintf(stderr, "hang: %s did not return\n", what);
                  std::abort();
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};
