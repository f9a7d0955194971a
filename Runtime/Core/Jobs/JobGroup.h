#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Jobs/AtomicContainers.h"
#include "Runtime/Core/Jobs/JobTypes.h"

// Records of the job system; only its own sources see them.

// One job. Sits in the ready stack or the free list through its link.
struct alignas(16) JobInfo : AtomicListNode
{
    static const uint32_t kForEachBit = 0x80000000u;

    union
    {
        JobFunc* function;          // plain job (index bit 31 clear)
        JobForEachFunc* forEachFunction;
    };
    void* userData;
    uint32_t index;                 // bit 31: for-each job; bits 0-30: its index
    JobGroup* group;
};

// One scheduling unit of one or more jobs.
struct alignas(16) JobGroup
{
    // Remaining count: bits 0-30 count unfinished jobs; bit 31 is set while the
    // group queue still holds a reference to the group.
    static const uint32_t kQueueReference = 0x80000000u;
    static const uint32_t kJobCountMask = 0x7FFFFFFFu;
    // Header word: bits 0-31 the tag, bit 32 set while `first` is a list that
    // nobody has claimed yet.
    static const uint64_t kPendingListBit = uint64_t(1) << 32;

    static uint64_t MakeHeader(bool pending, uint32_t tag) { return (pending ? kPendingListBit : 0) | tag; }
    static bool HeaderPending(uint64_t header) { return (header & kPendingListBit) != 0; }
    static uint32_t HeaderTag(uint64_t header) { return static_cast<uint32_t>(header); }

    uint32_t LoadTag() const { return HeaderTag(header.load()); }

    std::atomic<uint64_t> header;
    std::atomic<uint32_t> remaining;
    // The job list. Written by the creator before the header is published and
    // read only by the thread whose swap claimed the header.
    JobInfo* first;
    JobInfo* last;
    JobCombineFunc* combine;   // null for none
    void* combineUserData;
    // The node that carries this group through the queue and the free list.
    // Changes when the group leaves the queue (the queue hands back another node).
    AtomicNode* node;
    JobGroup* dependency;      // null for none
    uint32_t dependencyTag;
};

// A block of records allocated at once and freed only with the scheduler:
// job slabs hold `count` JobInfos after the header, group slabs `count`
// AtomicNodes and then `count` JobGroups. Slabs are the only owners, so a
// record's state at destruction does not matter.
struct alignas(16) JobRecordSlab
{
    JobRecordSlab* next; // every slab of its kind, newest first
    uint32_t count;
};
static_assert(sizeof(JobRecordSlab) == 16, "records after the header stay 16-byte aligned");
static_assert(sizeof(JobInfo) % 16 == 0 && sizeof(AtomicNode) % 16 == 0 && sizeof(JobGroup) % 16 == 0,
              "records packed in a slab stay 16-byte aligned");

inline JobGroup* GroupOfNode(AtomicNode* node)
{
    return static_cast<JobGroup*>(node->payload[0].load(std::memory_order_relaxed));
}

// The record a JobFence holds while a JobFenceBatch is open: the fences of
// the for-each jobs added so far.
struct alignas(16) JobFenceBatchRecord
{
    JobScheduler* scheduler;
    int capacity;
    int count;
    int closed;
    JobFence fences[1]; // `capacity` entries
};

// Waits, in order, for every fence collected in the record.
void WaitForJobFenceBatchRecord(const JobFenceBatchRecord* record);
void FreeJobFenceBatchRecord(JobFenceBatchRecord* record);
