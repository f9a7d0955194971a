/*
 * Builds an ICMP echo request, times its answer and runs such measurements one after another.
 * PingWorker::Add starts a record at once when idle and queues it otherwise; the thread runs
 * PingRecord::Measure and then sets m_Finished, which Update polls to release the record and start
 * the next. The queue and the changes to m_Current stay with the thread calling Add and Update. A
 * record's time and done flag are guarded by its own mutex, as the asker may read them during a
 * measurement.
 */
#include "Runtime/Networking/Ping.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Networking/NetworkAddresses.h"

uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (size % 2 != 0)
        sum += uint32_t(data[size - 1]) << 8;
    // Carries are added back in until none is left, as one fold can carry again: 0x1FFFF becomes
    // 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void MakeEchoRequest(uint8_t (&packet)[kEchoRequestSize])
{
    memset(packet, 0, sizeof(packet));
    packet[0] = 8;
    memset(packet + 8, 'X', 55);
    // Taken while bytes 2 and 3 are still zero, as the checksum covers its own field. The words
    // add up to 0x9B148, which folds to 0xB151, so the bytes stored are 0x4E and 0xAE.
    const uint16_t checksum = InternetChecksum(packet, sizeof(packet));
    packet[2] = uint8_t(checksum >> 8);
    packet[3] = uint8_t(checksum);
}

PingRecord::PingRecord(const std::string& ip) : m_IP(ip)
{
}

void PingRecord::Retain()
{
    m_References.fetch_add(1, std::memory_order_acq_rel);
}

void PingRecord::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool PingRecord::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Done;
}

int PingRecord::GetTime() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Time;
}

std::string PingRecord::GetIP() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_IP;
}

// Both fields change under one lock, so a caller that sees IsDone true gets the matching time from
// GetTime.
void PingRecord::Finish(int time)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Time = time;
    m_Done = true;
}

void PingRecord::Measure()
{
    // Works on a copy of the address so the lock is not held during the network wait; IsDone and
    // GetTime would otherwise block for up to a second.
    std::string ip;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Time = -1;
        m_Done = false;
        ip = m_IP;
    }
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        Finish(-1);
        return;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
    {
        ReportNetworkSystemError("Ping: Error creating socket");
        Finish(-1);
        return;
    }
    timeval timeout = {1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        ReportNetworkSystemError("Ping: Error setting socket options");
        close(fd);
        Finish(-1);
        return;
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    // inet_pton accepts only numeric IPv4 addresses, so a host name ends here with time -1.
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        ReportNetworkSystemError("Ping: Error during connect");
        close(fd);
        Finish(-1);
        return;
    }
    uint8_t packet[kEchoRequestSize];
    MakeEchoRequest(packet);
    // Read just before send, so socket setup does not count towards the round trip.
    const uint64_t sentAt = RakNet::GetTimeMS();
    if (send(fd, packet, sizeof(packet), 0) != ssize_t(sizeof(packet)))
    {
        ReportNetworkSystemError("Ping: Error sending ICMP packet");
        close(fd);
        Finish(-1);
        return;
    }
    uint8_t reply[kEchoRequestSize];
    const ssize_t received = recv(fd, reply, sizeof(reply), 0);
    int time = -1;
    if (received < 0)
        ReportNetworkSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
        PrintConsoleLog("Ping: Nothing to receive\n");
    else
        time = int(RakNet::GetTimeMS() - sentAt);
    if (close(fd) != 0)
        ReportNetworkSystemError("Ping: Error closing socket");
    Finish(time);
}

PingWorker::~PingWorker()
{
    // The thread may still be using m_Current, so it has to end before the references are dropped.
    m_Thread.WaitForExit(false);
    if (m_Current != nullptr)
        m_Current->Release();
    for (PingRecord* record : m_Queue)
        record->Release();
}

void PingWorker::Add(PingRecord& record)
{
    record.Retain();
    if (m_Current == nullptr)
        Start(record);
    else
        m_Queue.push_back(&record);
}

// Starts at most one queued record per call. The reference taken in Add travels with the record
// through the queue and m_Current and is given back here.
void PingWorker::Update()
{
    if (m_Current == nullptr || !m_Finished.load())
        return;
    m_Thread.WaitForExit(false);
    m_Current->Release();
    m_Current = nullptr;
    if (m_Queue.empty())
        return;
    PingRecord* next = m_Queue.front();
    m_Queue.pop_front();
    Start(*next);
}

void PingWorker::Start(PingRecord& record)
{
    m_Current = &record;
    // Cleared before the thread starts; done afterwards, it could erase the true of a quick
    // measurement and Update would wait forever.
    m_Finished.store(false);
    m_Thread.SetName("Ping");
    if (!m_Thread.Run(&PingWorker::Run, this))
    {
        // No thread: the record still ends, unanswered.
        record.Finish(-1);
        // Lets the next Update release the record and go on with the queue as if a thread had
        // ended.
        m_Finished.store(true);
    }
}

int PingWorker::Run(void* worker)
{
    PingWorker& self = *static_cast<PingWorker*>(worker);
    self.m_Current->Measure();
    // Has to come last: once this is true, Update may release the record.
    self.m_Finished.store(true);
    return 0;
}
