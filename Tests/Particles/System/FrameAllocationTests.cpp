#include <cstdint>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Tests/Particles/ParticleTestSupport.h"

namespace particle_frame_allocation_tests
{
using namespace ParticleTest;

class ParticleFrameAllocationTest : public ParticleFixture
{
protected:
    void TearDown() override
    {
        SetAllocationCounting(false);
        ParticleFixture::TearDown();
    }
};

// Once the systems' particle counts are steady (as many born as die each
// frame), a frame of the particle jobs allocates nothing on the heap in the
// particles' code. (The job scheduler's pooled records may still grow while
// its workers lag behind: that depends on timing, not on the particles.)
TEST_F(ParticleFrameAllocationTest, AWarmFrameOfSteadySystemsAllocatesNothing)
{
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem* system = MakeSystem("Steady", Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        ASSERT_NE(nullptr, system);
        system->GetEmissionModule().rate.SetScalar(50.0f); // one per frame
        system->GetInitialModule().startLifetime.SetScalar(0.5f);
        system->GetInitialModule().startSpeed.SetScalar(1.0f);
        system->Play();
    }
    Frames(100);
    ASSERT_EQ(3, ParticleSystem::GetLiveSystemCount());

    SetAllocationCounting(true);
    Frames(10);
    SetAllocationCounting(false);

    EXPECT_GT(ParticleSystem::GetLiveSystem(0)->GetParticleCount(), 0) << "the systems ran";
    for (int label : {kMemParticles, kMemNewDelete, kMemDynamicArray, kMemDefault})
        EXPECT_EQ(0u, GetAllocationCount(label)) << GetMemoryLabelName(label);
}
}
