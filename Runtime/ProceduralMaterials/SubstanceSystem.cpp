#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

#include "Runtime/Scene/TimeManager.h"

namespace
{
SubstanceSystem* s_System = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    m_Worker = std::thread([this] { WorkerLoop(); });
}

SubstanceSystem::~SubstanceSystem()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Worker.join();
    for (Job& job : m_Finished)
        ProceduralMaterial::FreeResults(job.results);
}

void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (!material || material->IsBroken())
        return;
    material->CaptureTextureInputPixels();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const Job& job : m_Requests)
            if (job.material == material)
                return;
        m_Requests.push_back(Job{material, {}});
    }
    m_Wake.notify_one();
}

void SubstanceSystem::WorkerLoop()
{
    pthread_setname_np(pthread_self(), "OrvixSubstanceTh"); // the kernel keeps 15 characters
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Requests.empty(); });
        if (m_Stop)
            return;
        for (int n = 0; n < kJobsPerPass && !m_Requests.empty() && !m_Stop; ++n)
        {
            Job job = std::move(m_Requests.front());
            m_Requests.pop_front();
            m_Current = job.material;
            lock.unlock();
            job.material->ComputeOutputs(job.results);
            lock.lock();
            m_Current = nullptr;
            m_Finished.push_back(std::move(job));
            m_Wake.notify_all();
        }
    }
}

void SubstanceSystem::Update(int mode)
{
    if (!m_Waiting && mode == 0)
        if (TimeManager* time = GetTimeManagerPtr())
        {
            const float now = static_cast<float>(time->GetCurTime());
            std::lock_guard<std::mutex> lock(m_AnimatedLock);
            for (ProceduralMaterial* material : m_Animated)
                material->UpdateAnimation(now);
        }
    for (int handled = 0; handled <= kJobsPerPass; ++handled)
    {
        Job job;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Finished.empty())
                break;
            job = std::move(m_Finished.front());
            m_Finished.pop_front();
        }
        ProceduralMaterial::UploadResults(job.results);
    }
    if (mode == 1)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Requests.clear();
    }
}

bool SubstanceSystem::IsProcessing(ProceduralMaterial* material)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Current == material)
        return true;
    for (const std::deque<Job>* list : {&m_Requests, &m_Finished})
        for (const Job& job : *list)
            if (job.material == material)
                return true;
    return false;
}

void SubstanceSystem::WaitFor(ProceduralMaterial* material)
{
    m_Waiting = true;
    while (IsProcessing(material))
    {
        Update(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Waiting = false;
}

void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial* material)
{
    if (!material || !(material->GetFlags() & ProceduralMaterial::kFlagAnimated))
        return;
    std::lock_guard<std::mutex> lock(m_AnimatedLock);
    if (std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

bool SubstanceSystem::IsAnimated(ProceduralMaterial* material)
{
    std::lock_guard<std::mutex> lock(m_AnimatedLock);
    return std::find(m_Animated.begin(), m_Animated.end(), material) != m_Animated.end();
}

void SubstanceSystem::ClearProcessingQueue()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Requests.clear();
}

template<class Picks>
void SubstanceSystem::DropJobs(Picks picks)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (auto it = m_Requests.begin(); it != m_Requests.end();)
        it = picks(it->material) ? m_Requests.erase(it) : it + 1;
    m_Wake.wait(lock, [&] { return m_Current == nullptr || !picks(m_Current); });
    for (auto it = m_Finished.begin(); it != m_Finished.end();)
    {
        if (!picks(it->material))
        {
            ++it;
            continue;
        }
        ProceduralMaterial::FreeResults(it->results);
        it = m_Finished.erase(it);
    }
}

void SubstanceSystem::NotifyMaterialDestruction(ProceduralMaterial* material)
{
    if (material->GetFlags() & ProceduralMaterial::kFlagRemoved)
        return;
    {
        std::lock_guard<std::mutex> lock(m_AnimatedLock);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
    }
    DropJobs([material](const ProceduralMaterial* m) { return m == material; });
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagRemoved);
}

void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(texture->GetOwner());
    if (!material)
        return;
    NotifyMaterialDestruction(material);
    // With no job left that could write into it, the material lets the texture go.
    material->ForgetTexture(texture);
}

void SubstanceSystem::NotifyPackageDestruction(const SubstanceArchive* archive)
{
    DropJobs([archive](const ProceduralMaterial* m) { return m->GetPackage() == archive; });
}

size_t SubstanceSystem::GetFinishedJobCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Finished.size();
}

SubstanceSystem* GetSubstanceSystem()
{
    return s_System;
}

void CreateSubstanceSystem()
{
    if (!s_System)
        s_System = new SubstanceSystem();
}

void DestroySubstanceSystem()
{
    delete s_System;
    s_System = nullptr;
}
