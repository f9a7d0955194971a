#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"

// Computes procedural materials on its worker thread "OrvixSubstanceThread"
// and hands the results to their textures on the main thread, a bounded
// number of jobs per Update.
class SubstanceSystem
{
public:
    // Jobs the worker takes per wake-up and Update takes back beyond the first.
    static const int kJobsPerPass = 40;

    SubstanceSystem();
    ~SubstanceSystem();

    // Asks for a computation; broken materials are ignored.
    void QueueSubstance(ProceduralMaterial* material);
    // Main thread: uploads at most 41 finished jobs; mode 1 also drops the
    // requests not yet started.
    void Update(int mode);
    bool IsProcessing(ProceduralMaterial* material);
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

private:
    struct Job
    {
        ProceduralMaterial* material;
        std::vector<ProceduralMaterial::OutputResult> results;
    };
    void WorkerLoop();
    // Drops the jobs the test picks, then waits out a current one it picks.
    template<class Picks>
    void DropJobs(Picks picks);

    std::mutex m_AnimatedLock;
    std::vector<ProceduralMaterial*> m_Animated;
    // Set while WaitFor blocks: its Update calls leave "$time" alone.
    std::atomic<bool> m_Waiting{false};
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<Job> m_Requests;
    std::deque<Job> m_Finished;
    ProceduralMaterial* m_Current = nullptr;
    bool m_Stop = false;
    std::thread m_Worker;
};

// The one system, or null before it is created.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
