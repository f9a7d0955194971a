#include "Runtime/Physics3D/Manager/PhysicsWorld.h"

#include <thread>

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Physics3D/Wheels/VehicleRegistry.h"

namespace
{
PhysicsWorld s_PhysicsWorld;

void RunKitTask(void* userData)
{
    physx::PxBaseTask& task = *static_cast<physx::PxBaseTask*>(userData);
    task.run();
    task.release();
}
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::ePERF_WARNING || code == physx::PxErrorCode::eDEBUG_WARNING)
        return;
    // Information is a log line only, not an error as well.
    if (code == physx::PxErrorCode::eDEBUG_INFO)
    {
        ReportMessageAtLine(message, kLogModeLog, line);
        return;
    }
    ReportMessageAtFileLine(message, kLogModeError, file, line);
}

void* NovodexAllocator::allocate(size_t size, const char*, const char* filename, int line)
{
    return MallocInternal(size, 16, kMemPhysics, 0, filename, line);
}

void NovodexAllocator::deallocate(void* ptr)
{
    FreeWithLabel(ptr, kMemPhysics);
}

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    if (m_RunOnCaller || GetJobScheduler() == nullptr)
    {
        RunKitTask(&task);
        return;
    }
    // Nothing waits on the fence: the task's own completion is what counts.
    JobFence fence;
    ScheduleJob(fence, &RunKitTask, &task, kJobHighPriority);
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    JobScheduler* scheduler = GetJobScheduler();
    return scheduler != nullptr ? static_cast<physx::PxU32>(scheduler->GetWorkerCount()) : 0;
}

void CompletionTask::Prepare(physx::PxScene& scene)
{
    m_Scene = &scene;
    m_Done.store(false, std::memory_order_relaxed);
    setContinuation(*scene.getTaskManager(), nullptr);
}

PhysicsWorld& GetPhysicsWorld()
{
    return s_PhysicsWorld;
}

physx::PxPhysics* GetPhysicsSDK()
{
    return s_PhysicsWorld.sdk;
}

physx::PxScene* GetPhysicsScene()
{
    return s_PhysicsWorld.scene;
}

physx::PxCooking* GetPhysicsCooking()
{
    return s_PhysicsWorld.cooking;
}

physx::PxMaterial* GetDefaultPhysicsMaterial()
{
    return s_PhysicsWorld.defaultMaterial;
}

void CreatePhysicsScene(bool adaptiveForce)
{
    PhysicsWorld& world = s_PhysicsWorld;
    if (world.sdk == nullptr)
        return;
    physx::PxSceneDesc desc(world.sdk->getTolerancesScale());
    desc.gravity = physx::PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = &PhysicsFilterShader;
    desc.flags = physx::PxSceneFlag::eENABLE_CCD | (adaptiveForce ? physx::PxSceneFlag::eADAPTIVE_FORCE : 0);
    desc.cpuDispatcher = &world.dispatcher;
    world.scene = world.sdk->createScene(desc);
    if (world.scene == nullptr)
        return;
    world.scene->setGravity(physx::PxVec3(0.0f, -9.81f, 0.0f));
    CreateControllerManager();
    CreateVehicleRegistry();
    // The SDK's first material is the default every collider without one uses.
    if (world.defaultMaterial != nullptr)
    {
        world.defaultMaterial->setStaticFriction(1.0f);
        world.defaultMaterial->setDynamicFriction(1.0f);
        world.defaultMaterial->setRestitution(0.01f);
    }
    else
    {
        world.defaultMaterial = world.sdk->createMaterial(1.0f, 1.0f, 0.01f);
    }
}

void ReleasePhysicsScene()
{
    PhysicsWorld& world = s_PhysicsWorld;
    if (world.scene == nullptr)
        return;
    world.scene->fetchResults(true);
    ReleaseControllerManager();
    ReleaseVehicleRegistry();
    ReleaseClothScene();
    world.scene->release();
    world.scene = nullptr;
}

void StepPhysicsScene(float elapsedTime)
{
    PhysicsWorld& world = s_PhysicsWorld;
    if (world.scene == nullptr)
        return;
    world.mainTask.Prepare(*world.scene);
    // The step is one task that this thread would only wait for: handed to a
    // worker it cost a wake-up and a hand-off each way, more than the whole
    // step of a scene at rest. So the step and its completion run here.
    world.dispatcher.SetRunOnCaller(true);
    world.scene->simulate(elapsedTime, &world.mainTask, nullptr, 0, true);
    world.mainTask.removeReference();
    world.dispatcher.SetRunOnCaller(false);
    // Done by now; a task the kit ever hands on as a job is helped along here.
    while (!world.mainTask.IsDone())
    {
        if (ExecuteJobFromQueue() == 0)
            std::this_thread::yield();
    }
    world.scene->fetchResults(true);
}
