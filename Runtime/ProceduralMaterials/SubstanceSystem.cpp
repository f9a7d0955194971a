/*
 * Schedules the computation of procedural materials on a worker thread and the upload of their
 * results. A material without an engine handle waits in the link queue first; then a request
 * carries its input changes to the worker, which computes the outputs and puts the job in the
 * finished list, from where Update uploads it. m_Lock guards the queues and m_Current and is
 * released while linking or computing. Where locks nest, m_LinkingLock comes before the input
 * lock, and both come before m_Lock. Without a worker, Update and the waits run the same passes
 * themselves.
 */
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
SubstanceSystem* s_System = nullptr;
// Kept per thread, so an engine callback finds the computation of the thread it runs on and no
// other.
thread_local SubstanceComputation* s_Computation = nullptr;
}

// Scopes nest: the previous computation is remembered and becomes current again when this scope
// ends, so scopes must end in reverse order on the thread that opened them.
SubstanceComputationScope::SubstanceComputationScope(SubstanceComputation& computation)
    : m_Outer(s_Computation)
{
    s_Computation = &computation;
}

SubstanceComputationScope::~SubstanceComputationScope()
{
    s_Computation = m_Outer;
}

SubstanceComputation* SubstanceComputationScope::Current()
{
    return s_Computation;
}

// Collects one finished output into the results of the computation on this thread. Outputs of
// another handle, or ones missing from the job's output map, are ignored without a message.
void SubstanceSystem::OnOutputCompleted(SubstanceHandle_* handle, unsigned outputIndex, size_t)
{
    SubstanceComputation* job = s_Computation;
    if (!job || job->handle != handle || !job->results)
        return;
    SubstanceOutputDescRecord desc;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    auto found = job->outputMap.find(desc.uid);
    if (found == job->outputMap.end())
        return;
    ProceduralTexture* texture = found->second;
    // The texture must still stand for this output; otherwise pixels of one output would end up in
    // the texture of another.
    if (!texture || texture->GetCurrentUID() != desc.uid)
    {
        WarningString(Format("Received Substance output %08x with no associated texture", desc.uid).c_str());
        return;
    }
    std::vector<ProceduralMaterial::OutputResult>& results = *job->results;
    auto result = std::find_if(results.begin(), results.end(),
                               [texture](const ProceduralMaterial::OutputResult& r) { return r.texture == texture; });
    // Each texture has one entry, added empty here, so a failed fetch below still leaves an entry
    // without pixels.
    if (result == results.end())
        result = results.insert(results.end(), ProceduralMaterial::OutputResult{texture, nullptr, 0, 0, 0});
    SubstanceOutputRecord record;
    if (substanceHandleGetOutputs(handle, 2, desc.uid, 1, &record) != 0)
    {
        ErrorStringWithContext("Failed to retrieve substance texture data", job->material->GetInstanceID());
        job->fetchFailed = true;
        return;
    }
    // When an output arrives twice, the later pixels replace the earlier ones, which are freed
    // here. On the first delivery the pointer is null and free does nothing.
    std::free(result->pixels);
    *result = ProceduralMaterial::OutputResult{texture, record.pixels, record.width, record.height, record.mipmapCount};
}

// Takes ownership of the pixels in `results` and leaves the vector empty in every case. With no
// computation to receive them, they are freed.
void SubstanceSystem::SetCurrentJobResults(std::vector<ProceduralMaterial::OutputResult>& results)
{
    SubstanceComputation* job = s_Computation;
    if (!job || !job->results)
    {
        ProceduralMaterial::FreeResults(results);
        return;
    }
    std::vector<ProceduralMaterial::OutputResult>& current = *job->results;
    // A buffer may be in both lists. If the old list holds buffers A and B and the new one B and
    // C, only A is freed; freeing B would leave the new entry dangling.
    for (ProceduralMaterial::OutputResult& old : current)
        if (std::none_of(results.begin(), results.end(),
                         [&old](const ProceduralMaterial::OutputResult& r) { return r.pixels == old.pixels; }))
            std::free(old.pixels);
    current = std::move(results);
    results.clear();
}

void SubstanceSystem::RecordInputTexture(SubstanceHandle_* handle, ProceduralMaterial* material)
{
    std::lock_guard<std::mutex> lock(m_InputTextureLock);
    m_InputTextures[handle].insert(material);
}

void SubstanceSystem::ReleaseInputTextures(SubstanceHandle_* handle)
{
    // The input lock is taken first and held throughout, so the input images are released while
    // nobody holding that lock is working with the inputs.
    std::lock_guard<std::recursive_mutex> inputs(ProceduralMaterial::InputLock());
    std::lock_guard<std::mutex> lock(m_InputTextureLock);
    auto entry = m_InputTextures.find(handle);
    if (entry == m_InputTextures.end())
        return;
    for (ProceduralMaterial* material : entry->second)
        material->ReleaseTextureInputImages();
    m_InputTextures.erase(entry);
}

bool SubstanceSystem::HoldsInputTextures(SubstanceHandle_* handle, ProceduralMaterial* material)
{
    std::lock_guard<std::mutex> lock(m_InputTextureLock);
    auto entry = m_InputTextures.find(handle);
    return entry != m_InputTextures.end() && entry->second.count(material) != 0;
}

// Fills one byte per core from offset 4 for 32 cores, and the budget at offset 68. With usage 2
// and 8 processors, half is 4: cores 0 to 3 get 9 and cores 4 to 31 get 1. Usage 1 leaves core 0
// alone in use, and other usages mark all 32 as used.
SubstanceHardwareResources MakeSubstanceHardwareResources(int processorUsage, int processorCount, uint32_t budget)
{
    SubstanceHardwareResources block = {};
    // At least one, so that a single processor still leaves core 0 in use.
    const int half = std::max(processorCount / 2, 1);
    for (int core = 0; core < 32; ++core)
    {
        const bool unused = (processorUsage == 1 && core > 0) || (processorUsage == 2 && core >= half);
        block.bytes[4 + core] = unused ? 1 : 9;
    }
    std::memcpy(block.bytes + 68, &budget, 4);
    return block;
}

// Sizes 0 to 2 double from 0x4000000 to 0x10000000 and size 3 gives 0. Everything else gives 1,
// which UpdateMemoryBudget replaces for generation but passes on as it is for the idle budget.
uint32_t GetCacheSizeBudget(int cacheSize)
{
    switch (cacheSize)
    {
    case 0: return 0x4000000;
    case 1: return 0x8000000;
    case 2: return 0x10000000;
    case 3: return 0;
    default: return 1;
    }
}

SubstanceSystem::SubstanceSystem()
{
    m_Worker.SetName("OrvixSubstanceThread");
    // Run reports a refusal itself; without the worker, Update and the waits
    // do its passes, so no queued job is left with nobody to run it.
    m_WorkerStarted = m_Worker.Run(&SubstanceSystem::ThreadMain, this);
    SetProcessorUsage(1);
}

int SubstanceSystem::ThreadMain(void* system)
{
    static_cast<SubstanceSystem*>(system)->WorkerLoop();
    return 0;
}

void SubstanceSystem::SetProcessorUsage(int usage)
{
    m_ProcessorUsage = usage;
    m_Worker.SetPriority(usage == 2 || usage == 3 ? Thread::kNormalPriority : Thread::kLowPriority);
}

// Gives the material's handle either its generation or its idle budget; without a handle it does
// nothing. Raising the cache size moves the generation size up one step first, for instance from 0
// to 1, which doubles the budget from 0x4000000 to 0x8000000 when the generation budget is asked
// for.
void SubstanceSystem::UpdateMemoryBudget(ProceduralMaterial* material, bool useGenerationBudget, bool raiseCacheSize)
{
    SubstanceHandle_* handle = material->GetSubstanceHandle();
    if (!handle)
        return;
    if (raiseCacheSize)
        material->SetGenerationCacheSize(material->GetGenerationCacheSize() + 1);
    uint32_t budget;
    if (useGenerationBudget)
    {
        budget = GetCacheSizeBudget(material->GetGenerationCacheSize());
        if (budget == 1)
            budget = 0x4000000;
    }
    else
        budget = GetCacheSizeBudget(material->GetIdleCacheSize());
    const SubstanceHardwareResources block = MakeSubstanceHardwareResources(m_ProcessorUsage, GetProcessorCount(), budget);
    if (substanceHandleSwitchHard(handle, 0, block.bytes, nullptr, 0) != 0)
        ErrorStringWithContext("Failed to set substance memory budget", material->GetInstanceID());
    // The new setting is followed by a start of the handle, except when the cache size is being
    // raised.
    if (!raiseCacheSize && substanceHandleStart(handle, 0) != 0)
        ErrorStringWithContext("Failed to update substance memory budget", material->GetInstanceID());
}

// Hands the generation budget to this material and puts the previous holder back on its idle
// budget, so one handle at a time is kept at the larger setting by this method.
void SubstanceSystem::ApplyBudgetForCurrentJob(ProceduralMaterial* material)
{
    std::lock_guard<std::mutex> lock(m_BudgetLock);
    // Materials that share a handle skip the step down, as the call below sets the budget of that
    // same handle anyway.
    if (m_BudgetHolder && m_BudgetHolder->GetSubstanceHandle() != material->GetSubstanceHandle())
        UpdateMemoryBudget(m_BudgetHolder, false, false);
    m_BudgetHolder = material;
    UpdateMemoryBudget(material, true, false);
}

void SubstanceSystem::QueueSubstanceResettingBudget(ProceduralMaterial* material)
{
    // Set before queueing, because the worker may begin the job as soon as it is queued.
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagResetBudget);
    QueueSubstance(material);
}

SubstanceSystem::~SubstanceSystem()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under the lock, so the worker can't check the flag, miss the change and then sleep
        // through the notification.
        m_Stop = true;
    }
    m_Wake.notify_all();
    // A job in progress is completed first, as the pass looks at m_Stop only between jobs. After
    // this the finished list can be read without the lock.
    m_Worker.WaitForExit(false);
    for (Job& job : m_Finished)
        ProceduralMaterial::FreeResults(job.results);
}

// Entry point for a recomputation. The pixels of texture inputs are captured here on the calling
// thread, before the worker can come to need them; a material without a handle is sent to the link
// queue instead of the requests.
void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (!material || material->IsBroken())
        return;
    material->CaptureTextureInputPixels();
    {
        std::lock_guard<std::recursive_mutex> inputs(ProceduralMaterial::InputLock());
        if (!material->GetSubstanceHandle())
        {
            const int behavior = material->GetLoadingBehavior();
            // Linking by itself requests a computation only for the other behaviours, so for 0 and
            // 5 the flag records that one was asked for.
            if (behavior == 0 || behavior == 5)
                material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagGenerateAfterLinking);
            QueueForLinking(material);
            return;
        }
    }
    QueueRequest(material);
}

// Keeps one request per material: asking again while one is queued adds nothing. A request made
// while the material is being computed is queued, as that job has already left the list.
void SubstanceSystem::QueueRequest(ProceduralMaterial* material)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const Job& job : m_Requests)
            if (job.material == material)
                return;
        auto pending = std::find_if(m_PendingInputs.begin(), m_PendingInputs.end(),
                                    [material](const Job& job) { return job.material == material; });
        // Input changes recorded earlier travel with the request, so the worker applies them just
        // before computing.
        if (pending != m_PendingInputs.end())
        {
            m_Requests.push_back(std::move(*pending));
            m_PendingInputs.erase(pending);
        }
        else
            m_Requests.push_back(Job{material, {}, {}});
    }
    m_Wake.notify_all();
}

bool SubstanceSystem::InLinkQueue(const ProceduralMaterial* material) const
{
    return std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) != m_LinkQueue.end();
}

// Records an input change with the material's queued or pending job, so that values don't change
// under a computation in progress. Before linking, or while waiting in the link queue, the value
// is applied to the material directly.
void SubstanceSystem::QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    std::lock_guard<std::recursive_mutex> inputs(ProceduralMaterial::InputLock());
    if (material->IsBroken())
        return;
    if (material->GetSubstanceHandle())
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (std::deque<Job>* list : {&m_Requests, &m_PendingInputs})
            for (Job& job : *list)
                if (job.material == material)
                {
                    // The last value wins: setting one input to 0.2 and then 0.7 before the job
                    // runs applies only 0.7.
                    job.inputs[name] = value;
                    return;
                }
        if (!InLinkQueue(material))
        {
            Job job{material, {}, {}};
            job.inputs[name] = value;
            // This job only collects changes. It computes nothing until QueueRequest moves it to
            // the requests, and Update discards it if that hasn't happened by then.
            m_PendingInputs.push_back(std::move(job));
            return;
        }
    }
    material->ApplyInputValue(name, value);
}

// The input lock is held from the handle check to the end, so linking can't give the material a
// handle in between. Broken or already linked materials are left alone.
void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
    std::lock_guard<std::recursive_mutex> inputs(ProceduralMaterial::InputLock());
    if (material->IsBroken() || material->GetSubstanceHandle())
        return;
    std::map<std::string, SubstanceValue> pending;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto job = std::find_if(m_PendingInputs.begin(), m_PendingInputs.end(),
                                [material](const Job& j) { return j.material == material; });
        if (job != m_PendingInputs.end())
        {
            pending = std::move(job->inputs);
            m_PendingInputs.erase(job);
        }
    }
    // Applied before the material enters the link queue, so that linking already sees these
    // values.
    for (const auto& input : pending)
        material->ApplyInputValue(input.first, input.second);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!InLinkQueue(material))
            m_LinkQueue.push_back(material);
    }
    m_Wake.notify_all();
}

// Links all waiting materials in one batch, then requests computations for those that want one.
// m_LinkingLock covers the whole run, so DropJobs can't remove a material while it is being
// linked.
void SubstanceSystem::LinkPendingMaterials()
{
    std::lock_guard<std::mutex> linking(m_LinkingLock);
    std::vector<ProceduralMaterial*> linked;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // A copy: the materials stay in the queue while they are linked, so IsProcessing goes on
        // reporting them and QueueInput goes on applying values directly.
        linked = m_LinkQueue;
    }
    if (linked.empty())
        return;
    std::unique_lock<std::recursive_mutex> inputs(ProceduralMaterial::InputLock());
    ProceduralMaterial::PackSubstances(linked);
    // Released before the loop, which needs only m_Lock.
    inputs.unlock();
    for (ProceduralMaterial* material : linked)
    {
        const unsigned flags = material->GetFlags();
        const int behavior = material->GetLoadingBehavior();
        if (!(flags & ProceduralMaterial::kFlagBroken) &&
            ((flags & ProceduralMaterial::kFlagGenerateAfterLinking) || (behavior != 0 && behavior != 5)))
        {
            material->SetFlags(flags & ~ProceduralMaterial::kFlagGenerateAfterLinking);
            // Requested before leaving the link queue, so there is no moment when IsProcessing
            // finds the material in neither list.
            QueueRequest(material);
        }
        std::lock_guard<std::mutex> lock(m_Lock);
        m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
    }
    ProceduralMaterial* last = linked.back();
    last->SetFlags(last->GetFlags() | ProceduralMaterial::kFlagResetBudget);
}

void SubstanceSystem::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        // The predicate is checked before sleeping, so work queued before the worker gets here is
        // not missed.
        m_Wake.wait(lock, [this] { return m_Stop || !m_Requests.empty() || !m_LinkQueue.empty(); });
        if (m_Stop)
            return;
        RunPass(lock);
    }
}

// Runs up to kJobsPerPass jobs. The caller holds the lock and gets it back held, but it is
// released during linking and computing, so the queues may change meanwhile.
void SubstanceSystem::RunPass(std::unique_lock<std::mutex>& lock)
{
    for (int n = 0; n < kJobsPerPass && !m_Stop; ++n)
    {
        lock.unlock();
        // Linking comes before each job, so a material queued during the pass doesn't wait for the
        // pass to end.
        LinkPendingMaterials();
        lock.lock();
        if (m_Requests.empty())
            break;
        Job job = std::move(m_Requests.front());
        m_Requests.pop_front();
        // Set under the same lock that covers the removal from the requests, so the job is visible
        // to IsProcessing and DropJobs at every moment.
        m_Current = job.material;
        lock.unlock();
        for (const auto& input : job.inputs)
            job.material->ApplyInputValue(input.first, input.second);
        job.material->ComputeOutputs(job.results);
        lock.lock();
        m_Current = nullptr;
        // The job enters the finished list in the same locked step that clears m_Current. The
        // notification then also wakes a DropJobs call waiting for this job.
        m_Finished.push_back(std::move(job));
        m_Wake.notify_all();
    }
}

void SubstanceSystem::RunQueuedWorkHere()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    RunPass(lock);
}

// Uploads finished results and, in mode 0, advances animated materials. Mode 1 uploads as well,
// but then clears the requests still waiting.
void SubstanceSystem::Update(int mode)
{
    if (!m_WorkerStarted)
        RunQueuedWorkHere();
    {
        // Input changes that no request took along are dropped.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_PendingInputs.clear();
    }
    // Animation pauses while WaitFor or WaitForBatch is running, since both call this method in a
    // loop.
    if (!m_Waiting && mode == 0)
        if (TimeManager* time = GetTimeManagerPtr())
        {
            const float now = static_cast<float>(time->GetCurTime());
            std::lock_guard<std::mutex> lock(m_AnimatedLock);
            // The list stays locked during the calls, so a material being destroyed can't be taken
            // out of it halfway through.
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
            // Taken out under the lock but uploaded after its release, so the worker can go on
            // queueing results.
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

// True from linking until Update takes the finished job for upload. Input changes without a
// request don't count, as nothing would compute them.
bool SubstanceSystem::IsProcessing(ProceduralMaterial* material)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Current == material || InLinkQueue(material))
        return true;
    for (const std::deque<Job>* list : {&m_Requests, &m_Finished})
        for (const Job& job : *list)
            if (job.material == material)
                return true;
    return false;
}

// Looks for the current load batch in every list, pending input changes included, which
// IsProcessing leaves out.
bool SubstanceSystem::IsBatchComplete()
{
    const uint32_t batch = m_LoadBatch;
    auto inBatch = [batch](const ProceduralMaterial* m) { return m->GetLoadBatch() == batch; };
    std::lock_guard<std::mutex> lock(m_Lock);
    if ((m_Current && inBatch(m_Current)) || std::any_of(m_LinkQueue.begin(), m_LinkQueue.end(), inBatch))
        return false;
    for (const std::deque<Job>* list : {&m_PendingInputs, &m_Requests, &m_Finished})
        for (const Job& job : *list)
            if (inBatch(job.material))
                return false;
    return true;
}

// Blocks until no material of the batch is left in any list. The main thread runs Update while
// waiting, so results are uploaded; another thread only sleeps, or computes if there is no worker,
// and leaves the upload to Update elsewhere.
void SubstanceSystem::WaitForBatch(BatchProgress* progress)
{
    m_Waiting = true;
    auto linkQueueLength = [this] {
        std::lock_guard<std::mutex> lock(m_Lock);
        return static_cast<float>(m_LinkQueue.size());
    };
    float waiting = linkQueueLength();
    if (progress)
        progress->total += waiting;
    while (!IsBatchComplete())
    {
        if (CurrentThreadIsMainThread())
            Update(0);
        else if (!m_WorkerStarted)
            RunQueuedWorkHere();
        if (progress)
        {
            const float now = linkQueueLength();
            // Progress follows the link queue. With a total of 10 and a weight of 0.5, a queue
            // shrinking from 10 to 6 gives 4 done and a progress of 4 * 0.5 / 10 = 0.2.
            progress->done = std::min(progress->done + (waiting - now), progress->total);
            *progress->progress = progress->total == 0 ? 1.0f : progress->done * progress->weight / progress->total;
            waiting = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Waiting = false;
}

void SubstanceSystem::WaitFor(ProceduralMaterial* material)
{
    m_Waiting = true;
    while (IsProcessing(material))
    {
        // Needed for the loop to end: it takes the finished job out of its list, and without a
        // worker it also computes it.
        Update(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Waiting = false;
}

// Ignores null and materials without the animated flag; adding one twice keeps a single entry, so
// it advances once per update.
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

// Requests are dropped along with the input changes they carry. Linking, the job in progress and
// finished results are not affected.
void SubstanceSystem::ClearProcessingQueue()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Requests.clear();
}

// Removes all work for the materials that `picks` selects and returns once none is in progress.
// Must not be called from within the computation of such a material, which would then wait for
// itself.
template<class Picks>
void SubstanceSystem::DropJobs(Picks picks)
{
    std::lock_guard<std::mutex> linking(m_LinkingLock);
    std::unique_lock<std::mutex> lock(m_Lock);
    m_LinkQueue.erase(std::remove_if(m_LinkQueue.begin(), m_LinkQueue.end(), picks), m_LinkQueue.end());
    for (std::deque<Job>* list : {&m_Requests, &m_PendingInputs})
        for (auto it = list->begin(); it != list->end();)
            it = picks(it->material) ? list->erase(it) : it + 1;
    // The queues are emptied first, so the worker can't start another picked job while the lock is
    // released here. The finished list comes afterwards, because the job waited for ends up there.
    m_Wake.wait(lock, [&] { return m_Current == nullptr || !picks(m_Current); });
    for (auto it = m_Finished.begin(); it != m_Finished.end();)
    {
        if (!picks(it->material))
        {
            ++it;
            continue;
        }
        // These results will not be uploaded, so their pixels are freed here.
        ProceduralMaterial::FreeResults(it->results);
        it = m_Finished.erase(it);
    }
}

// Detaches a material from every list and map of the system. The removed flag set at the end makes
// further calls return at once, for instance when several textures of one material are destroyed.
void SubstanceSystem::NotifyMaterialDestruction(ProceduralMaterial* material)
{
    if (material->GetFlags() & ProceduralMaterial::kFlagRemoved)
        return;
    {
        // Taken off the animation list first, so that Update no longer advances it while its jobs
        // are being dropped.
        std::lock_guard<std::mutex> lock(m_AnimatedLock);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
    }
    DropJobs([material](const ProceduralMaterial* m) { return m == material; });
    {
        std::lock_guard<std::mutex> lock(m_InputTextureLock);
        for (auto& entry : m_InputTextures)
            entry.second.erase(material);
    }
    {
        std::lock_guard<std::mutex> lock(m_BudgetLock);
        // Otherwise ApplyBudgetForCurrentJob would later ask a destroyed material for its handle.
        if (m_BudgetHolder == material)
            m_BudgetHolder = nullptr;
    }
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagRemoved);
}

void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    // By instance ID: the owner pointer may name a material that is gone.
    ProceduralMaterial* material =
        ObjectCast<ProceduralMaterial>(Object::IDToPointer(texture->GetMaterialReference().GetInstanceID()));
    if (!material)
        return;
    NotifyMaterialDestruction(material);
    // With no job left that could write into it, the material lets the texture go.
    material->ForgetTexture(texture);
}

void SubstanceSystem::NotifyPackageDestruction(const SubstanceArchive* archive)
{
    // Covers all materials of the package at once and waits if one of them is being computed.
    DropJobs([archive](const ProceduralMaterial* m) { return m->GetPackage() == archive; });
    std::lock_guard<std::mutex> lock(m_BudgetLock);
    if (m_BudgetHolder && m_BudgetHolder->GetPackage() == archive)
        m_BudgetHolder = nullptr;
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
    // A second call keeps the existing system, with its worker and queues.
    if (!s_System)
        s_System = new SubstanceSystem();
}

void DestroySubstanceSystem()
{
    // The pointer is cleared only after the destructor has waited for the worker, so a job still
    // finishing can reach the system until then.
    delete s_System;
    s_System = nullptr;
}
