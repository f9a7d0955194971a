#pragma once
// ICMP echo round trips, measured one at a time on a worker thread. A record
// is shared by the script that asked and the worker, by reference count.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "Runtime/Core/Threads/Thread.h"

const size_t kEchoRequestSize = 64;

// RFC 1071 Internet checksum, in network byte order when stored big end first.
uint16_t InternetChecksum(const uint8_t* data, size_t size);
// Type 8, code 0, identifier and sequence 0, filled with 'X', checksummed.
void MakeEchoRequest(uint8_t (&packet)[kEchoRequestSize]);

class PingRecord
{
public:
    // One reference, for the creator; time -1, not done.
    explicit PingRecord(const std::string& ip);
    void Retain();
    // Frees the record at zero.
    void Release();

    bool IsDone() const;
    int GetTime() const;
    std::string GetIP() const;
    int GetReferenceCount() const { return m_References.load(); }

    // Worker side: one echo, up to a second's wait. Every failure ends done
    // with time -1, so a script polling it is never left waiting.
    void Measure();

private:
    friend class PingWorker;
    ~PingRecord() = default;
    void Finish(int time);

    mutable std::mutex m_Lock;
    int m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    std::atomic<int> m_References{1};
};

// The network manager's ping worker: records wait in a queue on the main
// thread and the worker takes the next one whenever it is idle.
class PingWorker
{
public:
    ~PingWorker();
    // Takes a reference.
    void Add(PingRecord& record);
    // Main thread, once a frame.
    void Update();
    size_t GetQueuedCount() const { return m_Queue.size(); }
    bool IsBusy() const { return m_Current != nullptr; }

private:
    void Start(PingRecord& record);
    static int Run(void* record);

    Thread m_Thread;
    PingRecord* m_Current = nullptr;
    std::atomic<bool> m_Finished{false};
    std::deque<PingRecord*> m_Queue;
};
