#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <string>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"

// The block the kit's hardware switch takes: one byte per core 0-31 (9 uses
// it, 1 leaves it) at 4-35 and the memory budget in bytes at 68-71 (0: no limit).
struct SubstanceHardwareResources
{
    uint8_t bytes[88];
};
// Usage 1 uses core 0 only, 2 the first half of the processors (at least
// one), 0 and 3 all 32.
SubstanceHardwareResources MakeSubstanceHardwareResources(int processorUsage, int processorCount, uint32_t budget);
// Bytes of the budget of a cache size: 0-2 give 64, 128, 256 MiB, 3 no
// limit (0), any other 1 byte, which lets the kit keep nothing.
uint32_t GetCacheSizeBudget(int cacheSize);

// One computation as the kit's callbacks on its thread see it: the material,
// its engine handle, the outputs it waits for by current output UID (rebuilt
// whenever outputs are pushed) and the results they are fetched into.
struct SubstanceComputation
{
    ProceduralMaterial* material = nullptr;
    SubstanceHandle_* handle = nullptr;
    std::vector<ProceduralMaterial::OutputResult>* results = nullptr;
    std::map<uint32_t, ProceduralTexture*> outputMap;
    bool fetchFailed = false;
};

// Makes a computation the one the kit's callbacks on this thread reach while
// the scope lives; the kit computes on the thread that starts it.
class SubstanceComputationScope
{
public:
    explicit SubstanceComputationScope(SubstanceComputation& computation);
    ~SubstanceComputationScope();
    SubstanceComputationScope(const SubstanceComputationScope&) = delete;
    SubstanceComputationScope& operator=(const SubstanceComputationScope&) = delete;
    // The computation under way on this thread, or null.
    static SubstanceComputation* Current();

private:
    SubstanceComputation* m_Outer;
};

// Computes procedural materials on its worker thread "OrvixSubstanceThread"
// (in Update and the waits when that thread could not start) and hands the results to their textures on the main thread, a bounded
// number of jobs per Update.
class SubstanceSystem
{
public:
    // Jobs the worker takes per wake-up and Update takes back beyond the first.
    static const int kJobsPerPass = 40;

    SubstanceSystem();
    ~SubstanceSystem();

    // Asks for a computation; broken materials are ignored. A material
    // without engine handle waits in the link queue first.
    void QueueSubstance(ProceduralMaterial* material);
    // Main thread, under the input lock: a value for the material's next
    // computation. A material without engine handle (or waiting for one)
    // takes it at once; otherwise it waits with the queued request, or in the
    // pending-input list, which the next Update empties unless a request came.
    void QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    // Puts a material without engine handle in the link queue, once, with
    // its pending inputs applied.
    void QueueForLinking(ProceduralMaterial* material);
    // Main thread: uploads at most 41 finished jobs; mode 1 also drops the
    // requests not yet started.
    void Update(int mode);
    bool IsProcessing(ProceduralMaterial* material);
    // The load batch counter: raised as each load starts; a material keeps
    // the value current at its creation.
    void BeginLoadBatch() { ++m_LoadBatch; }
    uint32_t GetLoadBatch() const { return m_LoadBatch; }
    // False while a material of the current batch waits to be linked,
    // computed or uploaded (its input changes included).
    bool IsBatchComplete();
    // Where WaitForBatch reports progress: *progress receives done x weight / total.
    struct BatchProgress
    {
        float* progress;
        float weight;
        float total;
        float done;
    };
    // Runs Update (on the main thread) until the batch is complete, counting
    // linked materials into the progress record when one is given.
    void WaitForBatch(BatchProgress* progress);
    // Main thread: runs Update until the material's jobs are done.
    void WaitFor(ProceduralMaterial* material);
    void ClearProcessingQueue();
    // Keeps an animated material (animated flag) for UpdateAnimation, once.
    void AddAnimatedMaterial(ProceduralMaterial* material);
    bool IsAnimated(ProceduralMaterial* material);
    // Drops the material's jobs, waiting out one under way; once per material.
    void NotifyMaterialDestruction(ProceduralMaterial* material);
    // The same for the texture's material, which loses the texture.
    void NotifyTextureDestruction(ProceduralTexture* texture);
    // The same for every material of the package: a job under way may be
    // linking from its bytes.
    void NotifyPackageDestruction(const SubstanceArchive* archive);
    size_t GetFinishedJobCount();

    // 0-3; takes effect at the next budget update. 2 and 3 run the worker at
    // normal priority, the others at the lowest.
    void SetProcessorUsage(int usage);
    int GetProcessorUsage() const { return m_ProcessorUsage; }
    int GetWorkerPriority() const { return m_Worker.GetPriority(); }
    // Gives the material's handle its generation or idle budget and the
    // cores of the processor usage; raising first adds one to its
    // generation cache size.
    void UpdateMemoryBudget(ProceduralMaterial* material, bool useGenerationBudget, bool raiseCacheSize);
    // Before a computation: the material that held the generation budget
    // goes back to its idle one, and this material gets its generation budget.
    void ApplyBudgetForCurrentJob(ProceduralMaterial* material);
    // Sets the material's reset-budget flag and asks for a computation.
    void QueueSubstanceResettingBudget(ProceduralMaterial* material);

    // The kit's output-finished callback: fetches the output into the result
    // of the texture the computation on this thread waits for it with.
    static void OnOutputCompleted(SubstanceHandle_* handle, unsigned outputIndex, size_t jobUserData);
    // Takes the records as the results of the computation on this thread,
    // freeing the pixels of the ones they replace.
    static void SetCurrentJobResults(std::vector<ProceduralMaterial::OutputResult>& results);
    // The material converted image inputs for the handle's computation; they
    // stay until ReleaseInputTextures of that handle.
    void RecordInputTexture(SubstanceHandle_* handle, ProceduralMaterial* material);
    // Frees the extracted images of every material recorded for the handle.
    void ReleaseInputTextures(SubstanceHandle_* handle);
    // Whether the material's images wait for that handle's release.
    bool HoldsInputTextures(SubstanceHandle_* handle, ProceduralMaterial* material);

private:
    struct Job
    {
        ProceduralMaterial* material;
        std::map<std::string, SubstanceValue> inputs; // applied in name order before the computation
        std::vector<ProceduralMaterial::OutputResult> results;
    };
    static int ThreadMain(void* system);
    void WorkerLoop();
    // One pass of the worker: links what waits, then computes up to
    // kJobsPerPass requests. `lock` holds m_Lock on entry and on return.
    void RunPass(std::unique_lock<std::mutex>& lock);
    // The worker's pass on the calling thread, for a worker that never started.
    void RunQueuedWorkHere();
    // Worker: links every material of the link queue in one pass, then
    // queues those that generate after linking.
    void LinkPendingMaterials();
    void QueueRequest(ProceduralMaterial* material);
    bool InLinkQueue(const ProceduralMaterial* material) const;
    // Drops the jobs the test picks, then waits out a current one it picks.
    template<class Picks>
    void DropJobs(Picks picks);

    std::mutex m_AnimatedLock;
    std::vector<ProceduralMaterial*> m_Animated;
    // Set while WaitFor blocks: its Update calls leave "$time" alone.
    std::atomic<bool> m_Waiting{false};
    // Held for a whole linking pass and its queueing, so that a destruction
    // notice waits it out.
    std::mutex m_LinkingLock;
    std::mutex m_Lock; // the lists below
    std::condition_variable m_Wake;
    std::vector<ProceduralMaterial*> m_LinkQueue;
    std::deque<Job> m_PendingInputs;
    std::deque<Job> m_Requests;
    std::deque<Job> m_Finished;
    ProceduralMaterial* m_Current = nullptr;
    bool m_Stop = false;
    std::atomic<int> m_ProcessorUsage{1};
    std::atomic<uint32_t> m_LoadBatch{0};
    std::mutex m_BudgetLock;
    ProceduralMaterial* m_BudgetHolder = nullptr;
    // Taken inside the materials' input lock; a material's destruction takes
    // it out of every set, so a release never reaches a freed material.
    std::mutex m_InputTextureLock;
    std::map<SubstanceHandle_*, std::set<ProceduralMaterial*>> m_InputTextures;
    Thread m_Worker;
    bool m_WorkerStarted = false;
};

// The one system, or null before it is created.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
