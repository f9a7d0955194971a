/*
 * Checks reference counting on objects that start with a count of 1 and are destroyed by the
 * Release that drops it to 0. Destructors bump a shared counter, which each test zeroes first, so
 * a missing or repeated destruction shows up as a number other than 1.
 */
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/WeakPtrSharedData.h"

namespace thread_shared_object_tests
{
namespace
{
int g_Destroyed = 0;

class Shared : public ThreadSharedObject
{
protected:
    // Protected, so the tests cannot delete the object directly and have to go through Release.
    ~Shared() override { ++g_Destroyed; }
};

struct TargetBlock : public WeakPtrSharedData
{
    explicit TargetBlock(MemLabelIdentifier label) : WeakPtrSharedData(label), target(nullptr) {}
    ~TargetBlock() override { ++g_Destroyed; }
    void* target;
};
}

TEST(ThreadSharedObject, LastReleaseDestroysOnce)
{
    g_Destroyed = 0;
    Shared* shared = new (MallocInternal(sizeof(Shared), 16, kMemDefault, 0, "", __LINE__)) Shared();
    EXPECT_EQ(1, shared->GetRefCount());
    shared->AddRef();
    shared->Release(kMemDefault);
    EXPECT_EQ(0, g_Destroyed);
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Release(kMemDefault);
    EXPECT_EQ(1, g_Destroyed);
}

TEST(ThreadSharedObject, CountsStayExactAcrossThreads)
{
    g_Destroyed = 0;
    Shared* shared = new (MallocInternal(sizeof(Shared), 16, kMemDefault, 0, "", __LINE__)) Shared();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Each thread adds its 20000 references before dropping any, and the creator keeps one, so
        // an exact count stays between 1 and 80001 and no worker destroys the object.
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i)
                shared->AddRef();
            for (int i = 0; i < 20000; ++i)
                shared->Release(kMemDefault);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, g_Destroyed);
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Release(kMemDefault);
    EXPECT_EQ(1, g_Destroyed);
}

TEST(WeakPtrSharedData, KeepsItsLabelAndFreesUnderIt)
{
    g_Destroyed = 0;
    TargetBlock* block = WeakPtrSharedData::Create<TargetBlock>(kMemAudio);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(kMemAudio, block->GetMemoryLabel());
    EXPECT_EQ(1, block->GetRefCount());
    block->AddRef();
    // Release takes no label here: the block keeps the one given to Create.
    block->Release();
    EXPECT_EQ(0, g_Destroyed);
    block->Release();
    EXPECT_EQ(1, g_Destroyed);
}
} // namespace thread_shared_object_tests
