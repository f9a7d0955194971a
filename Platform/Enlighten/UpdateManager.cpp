/*
 * Runs queued lighting commands against tables of systems, probe sets, cube maps and lights. A
 * posted command is cloned into a mutex-guarded queue, and a separate signal wakes the update
 * thread, which takes the whole queue and executes it in posting order. While that thread is not
 * running, Flush executes the queue on the calling thread instead. The mutex covers only the
 * queue: the tables have no lock here, so changes to them belong in commands or in times when the
 * thread is stopped.
 */
#include "Platform/Enlighten/UpdateManager.h"

#include <cstring>
#include <utility>

namespace Enlighten
{
void BaseSystem::SetEnvironmentGuid(const Geo::GeoGuid& guid)
{
    // Compared before the assignment below; setting the same GUID again leaves m_Changed as it
    // was.
    if (guid != m_EnvironmentGuid)
        m_Changed = true;
    m_EnvironmentGuid = guid;
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    // No comparison here, unlike the environment GUID: equal data also marks the system changed.
    m_AlbedoData = data;
    m_Changed = true;
}

MultithreadCpuWorker::MultithreadCpuWorker(IThreadGroup* threadGroup) : m_ThreadGroup(threadGroup)
{
    m_WakeEvent.Create();
}

MultithreadCpuWorker::~MultithreadCpuWorker()
{
    // The thread must be gone before the tables are emptied. The next call covers a worker whose
    // thread never ran, since StopUpdateThread then returns at once and leaves the queue
    // untouched.
    StopUpdateThread();
    ExecutePendingCommands();
    ClearTables();
    m_Lights.clear();
}

void MultithreadCpuWorker::EnqueueCommand(const Command& command)
{
    // The command runs later, when the caller's object may be gone (Flush passes a temporary), so
    // the queue keeps its own clone. Cloning before the lock keeps the lock short; a null clone is
    // dropped without notice.
    std::unique_ptr<Command> copy = command.Clone();
    if (copy == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_RingMutex);
    m_Ring.push_back(std::move(copy));
}

// EnqueueCommand does not signal, so a waiting update thread notices a new command only after a
// call here with a non-zero value.
void MultithreadCpuWorker::SetWakeEvent(int value)
{
    if (value != 0)
        m_WakeEvent.Signal();
}

// The pointer is borrowed from the table and ends when the entry is removed or replaced; null for
// an unknown id.
BaseSystem* MultithreadCpuWorker::FindSystem(const Geo::GeoGuid& id) const
{
    auto it = m_Systems.find(id);
    return it != m_Systems.end() ? it->second.get() : nullptr;
}

BaseProbeSet* MultithreadCpuWorker::FindProbeSet(const Geo::GeoGuid& id) const
{
    auto it = m_ProbeSets.find(id);
    return it != m_ProbeSets.end() ? it->second.get() : nullptr;
}

BaseCubeMap* MultithreadCpuWorker::FindCubeMap(const Geo::GeoGuid& id) const
{
    auto it = m_CubeMaps.find(id);
    return it != m_CubeMaps.end() ? it->second.get() : nullptr;
}

// The table takes ownership. A different system already stored under the same id is released by
// the reset, so pointers from FindSystem to it end here.
void MultithreadCpuWorker::AddSystem(BaseSystem* const& system)
{
    if (system != nullptr)
        m_Systems[system->GetId()].reset(system);
}

void MultithreadCpuWorker::RemoveSystem(const Geo::GeoGuid& id)
{
    m_Systems.erase(id);
}

void MultithreadCpuWorker::AddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet != nullptr)
        m_ProbeSets[probeSet->GetId()].reset(probeSet);
}

void MultithreadCpuWorker::RemoveProbeSet(const Geo::GeoGuid& id)
{
    m_ProbeSets.erase(id);
}

void MultithreadCpuWorker::AddCubeMap(BaseCubeMap* cubeMap)
{
    if (cubeMap != nullptr)
        m_CubeMaps[cubeMap->GetId()].reset(cubeMap);
}

void MultithreadCpuWorker::RemoveCubeMap(const Geo::GeoGuid& id)
{
    m_CubeMaps.erase(id);
}

// Hands out a separate copy of a system's input lighting, which the receiver must give back
// through GeoAlignedFree. The output is nulled first, so an unknown system, empty lighting or a
// failed allocation all read as null.
void MultithreadCpuWorker::CopyInputLighting(const CopyInputLightingBufferInfo& info)
{
    if (info.output == nullptr)
        return;
    *info.output = nullptr;
    const BaseSystem* system = FindSystem(info.system);
    if (system == nullptr || system->GetInputLighting().empty())
        return;
    const size_t bytes = system->GetInputLighting().size() * sizeof(float);
    void* copy = Geo::GeoAlignedMalloc(bytes, 16, "input lighting copy");
    if (copy == nullptr)
        return;
    memcpy(copy, system->GetInputLighting().data(), bytes);
    *info.output = copy;
}

void MultithreadCpuWorker::UpdateLight(const InputLightUpdate& update)
{
    m_Lights[update.light] = update.record;
}

void MultithreadCpuWorker::RemoveLight(const Geo::GeoGuid& light)
{
    m_Lights.erase(light);
}

// Points at the table's own record: UpdateLight for the same light overwrites it in place, and
// RemoveLight ends it.
const InputLight* MultithreadCpuWorker::FindLight(const Geo::GeoGuid& light) const
{
    auto it = m_Lights.find(light);
    return it != m_Lights.end() ? &it->second : nullptr;
}

void MultithreadCpuWorker::UpdateEnvironment(const EnvironmentUpdate& update)
{
    // Six square faces of four floats a texel: resolution 2 gives 6 * 2 * 2 * 4 = 96 floats. The
    // cast comes first so that the product is formed in size_t rather than int. A null buffer or a
    // resolution below 1 gives 0, which empties the stored environment and still counts as a
    // change.
    const size_t floats = update.buffer != nullptr && update.resolution > 0
                              ? static_cast<size_t>(6) * update.resolution * update.resolution * 4
                              : 0;
    m_Environment.assign(update.buffer, update.buffer + floats);
    ++m_EnvironmentChanges;
}

// Raises the change count without touching the stored texels; the GUID plays no part.
void MultithreadCpuWorker::MarkEnvironmentChanged(const Geo::GeoGuid&)
{
    ++m_EnvironmentChanges;
}

void MultithreadCpuWorker::InvalidateAll(const int&)
{
    ++m_Invalidations;
    for (auto& entry : m_Systems)
        entry.second->MarkChanged();
}

void MultithreadCpuWorker::ExecutePendingCommands()
{
    // Swapping the queue out lets commands run without the lock, so a command may itself enqueue
    // another without deadlock. Such a command lands in the emptied queue and waits for the next
    // pass.
    std::vector<std::unique_ptr<Command>> commands;
    {
        std::lock_guard<std::mutex> lock(m_RingMutex);
        commands.swap(m_Ring);
    }
    for (const std::unique_ptr<Command>& command : commands)
        command->Execute(*this);
}

// Lights and the environment stay; the destructor clears the lights itself.
void MultithreadCpuWorker::ClearTables()
{
    m_Systems.clear();
    m_ProbeSets.clear();
    m_CubeMaps.clear();
}

int MultithreadCpuWorker::UpdateThreadMain(void* userData)
{
    MultithreadCpuWorker& worker = *static_cast<MultithreadCpuWorker*>(userData);
    // The thread group is started and stopped on the update thread, around all the passes.
    if (worker.m_ThreadGroup != nullptr)
        worker.m_ThreadGroup->StartThreads();
    for (;;)
    {
        worker.m_WakeEvent.WaitForSignal();
        // Commands run before the quit flag is tested, so the pass that sees the flag has already
        // executed what it found queued.
        worker.ExecutePendingCommands();
        if (worker.m_QuitRequested.load())
            break;
    }
    if (worker.m_ThreadGroup != nullptr)
        worker.m_ThreadGroup->StopThreads();
    return 0;
}

bool MultithreadCpuWorker::StartUpdateThread()
{
    if (m_UpdateThreadRunning.load())
        return true;
    // The constructor has already tried to create the event; this tries again if that failed.
    if (!m_WakeEvent.IsCreated() && !m_WakeEvent.Create())
        return false;
    // Cleared for a restart: the flag is still set from an earlier stop and would end the new
    // thread after its first pass.
    m_QuitRequested.store(false);
    m_UpdateThread.SetName("EnlightenUpdate");
    // Set before the thread runs: a command posted right after start is queued.
    m_UpdateThreadRunning.store(true);
    if (!m_UpdateThread.Run(&UpdateThreadMain, this))
    {
        // With the flag back to false, Flush runs commands on the caller instead of waiting for a
        // thread that does not exist.
        m_UpdateThreadRunning.store(false);
        return false;
    }
    return true;
}

void MultithreadCpuWorker::StopUpdateThread()
{
    if (!m_UpdateThreadRunning.load())
        return;
    // The flag must be set before the signal; otherwise the thread could wake, see no request and
    // wait again with no further signal coming.
    m_QuitRequested.store(true);
    m_WakeEvent.Signal();
    m_UpdateThread.WaitForExit(false);
    m_UpdateThreadRunning.store(false);
    // Whatever was posted after the thread's last pass runs here.
    ExecutePendingCommands();
}

namespace
{
// Marks a point in the queue. Clones share the semaphore pointer, so the queued copy signals the
// very semaphore the caller of Flush waits on.
class FlushCommand : public Command
{
public:
    explicit FlushCommand(CountingSemaphore* reached) : m_Reached(reached) {}
    void Execute(MultithreadCpuWorker&) const override { m_Reached->Signal(); }
    std::unique_ptr<Command> Clone() const override { return std::unique_ptr<Command>(new FlushCommand(*this)); }

private:
    CountingSemaphore* m_Reached;
};
}

// Returns once the commands queued before the call have run. It must not be called from a command
// on the update thread, which would then wait for a pass that only it can make.
void MultithreadCpuWorker::Flush()
{
    if (!m_UpdateThreadRunning.load())
    {
        ExecutePendingCommands();
        return;
    }
    CountingSemaphore reached;
    if (!reached.Create())
        return;
    // The queue keeps posting order, so this command signals only after everything posted ahead of
    // it. The semaphore lives on this stack frame, which the wait below keeps alive until then.
    EnqueueCommand(FlushCommand(&reached));
    SetWakeEvent(1);
    reached.WaitForSignal();
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Worker(properties.threadGroup)
{
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager() {}

// The object must come from new, and no pointer to it may be used afterwards. Destroying the
// worker member stops the update thread and runs what is still queued.
void MultithreadCpuUpdateManager::Release()
{
    delete this;
}

bool MultithreadCpuUpdateManager::SetWorkerProperties(const WorkerProperties& properties)
{
    // Written as negated >= so that NaN fails too; a plain test for < 0 would let it through. Zero
    // is accepted, and a refusal leaves the earlier properties in force.
    if (!(properties.bounceScale >= 0.0f) || !(properties.indirectOutputScale >= 0.0f) ||
        !(properties.temporalCoherenceThreshold >= 0.0f))
        return false;
    m_Properties = properties;
    return true;
}

// The new system is not in any table yet; the caller holds it until AddSystem takes it over.
BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const Geo::GeoGuid& id)
{
    return new CpuSystem(id);
}
}
