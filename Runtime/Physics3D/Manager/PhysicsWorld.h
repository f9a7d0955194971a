#pragma once
#include <atomic>

#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxScene.h"

// The kit's objects, made once by CreatePhysicsWorld and kept for the
// process, with the three callback objects the kit is given.

// The kit's messages into the engine's log: performance and debug warnings
// are dropped, information is a log line, everything else an error with the
// kit's own file and line.
class ErrorStream : public physx::PxErrorCallback
{
public:
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

// The kit's blocks: 16-byte aligned under the "Physics" label.
class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;
};

// The kit's tasks as high-priority jobs of the engine's job queue (run at
// once when there is no job scheduler, or while the submitting thread has
// asked to run them itself).
class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxBaseTask& task) override;
    physx::PxU32 getWorkerCount() const override;
    // Main thread only: between the two calls, submitted tasks run at once.
    void SetRunOnCaller(bool runOnCaller) { m_RunOnCaller = runOnCaller; }

private:
    bool m_RunOnCaller = false;
};

// The fence of one step: run when the step's last reference goes, possibly
// on a worker; the main thread reads the flag it sets.
class CompletionTask : public physx::PxLightCpuTask
{
public:
    CompletionTask() : m_Done(false), m_Scene(nullptr) {}
    // Reference count 1, not done, for a step of `scene`.
    void Prepare(physx::PxScene& scene);
    void run() override {}
    // Done only once the base release no longer reads the task: the waiter
    // prepares it for the next step as soon as it sees it done.
    void release() override
    {
        physx::PxLightCpuTask::release();
        m_Done.store(true, std::memory_order_release);
    }
    const char* getName() const override { return "Completion Task"; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Done;
    physx::PxScene* m_Scene;
};

struct PhysicsWorld
{
    PhysicsWorld() : foundation(nullptr), sdk(nullptr), cooking(nullptr), scene(nullptr), defaultMaterial(nullptr) {}

    ErrorStream errorStream;
    NovodexAllocator allocator;
    PhysxJobDispatcher dispatcher;
    physx::PxFoundation* foundation;
    physx::PxPhysics* sdk;      // null when the physics could not start
    physx::PxCooking* cooking;
    physx::PxScene* scene;      // the main scene
    physx::PxMaterial* defaultMaterial; // the SDK's first material, made with the first scene
    CompletionTask mainTask;
};

PhysicsWorld& GetPhysicsWorld();
physx::PxPhysics* GetPhysicsSDK();
physx::PxScene* GetPhysicsScene();
physx::PxCooking* GetPhysicsCooking();
// The SDK's first material: what colliders without a material use.
physx::PxMaterial* GetDefaultPhysicsMaterial();

// The main scene with the engine's filter shader and dispatcher.
void CreatePhysicsScene(bool adaptiveForce);
void ReleasePhysicsScene();
// One step of the main scene on the calling thread: simulate, fetch.
void StepPhysicsScene(float elapsedTime);
