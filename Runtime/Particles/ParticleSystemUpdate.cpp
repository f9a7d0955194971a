// The particle systems' place in the frame: the list of systems to update,
// their update jobs, and one system's update (steps, emission, modules,
// ageing, bounds).
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/Prefetch.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Utilities/Environment/RuntimeScratch.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
const uint32_t kStartSpeedSalt = 0x96AA4DE3u;
const float kMinFrameDeltaTime = 0.0001f;
const float kMinStep = 0.00001f;
const float kMaxStep = 0.03f;
// Up to this many particles in all, the frame's updates run on the main
// thread: waking a worker (a system call here, and the main thread's wait
// for the sleeper at the frame's sync) took longer than updating them.
const size_t kMainThreadUpdateParticles = 512;

// Main thread only. The list holds every system to update each frame; each
// system keeps its index, so removal moves the last entry into the hole.
dynamic_array<ParticleSystem*>& LiveList()
{
    static dynamic_array<ParticleSystem*> s_List(kMemParticles);
    return s_List;
}

// Systems one update job takes in turn. A job a system cost each system the
// scheduler's lines for its record, and left the job no next system to fetch
// ahead; sixteen still leave the workers enough jobs to share.
const size_t kSystemsPerJob = 16;

// Main thread only: each frame's working arrays, kept for their room so a
// steady frame does not allocate. The runs point into the system arrays,
// which stay as they are until the frame's jobs are done.
struct FrameScratch
{
    dynamic_array<ParticleSystem*> collisionSystems{kMemParticles};
    dynamic_array<ParticleSystem*> mainSystems{kMemParticles};
    dynamic_array<ParticleSystem::UpdateRun> runs{kMemParticles};
    dynamic_array<JobDescription> collisionJobs{kMemParticles};
    dynamic_array<JobDescription> mainJobs{kMemParticles};
    dynamic_array<ParticleSystem*> budgeted{kMemParticles};
    dynamic_array<ParticleSystem*> ending{kMemParticles};
    dynamic_array<int> messaging{kMemParticles}; // instance IDs
};

FrameScratch& Scratch()
{
    return RuntimeScratch<FrameScratch>();
}

JobFence s_CollisionFence;
JobFence s_MainFence;
bool s_JobsPending = false;
// Counts additions to the live list, removals and wakes: the end walk's view
// of the systems holds for the frame's end only while this stays.
uint32_t s_LiveListChanges = 0;

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

void GrowBox(MinMaxAABB& box, const MinMaxAABB& travel)
{
    box.m_Min = box.m_Min + travel.m_Min;
    box.m_Max = box.m_Max + travel.m_Max;
}
}

// ---- The live list -------------------------------------------------------------

void ParticleSystem::AddToLiveList()
{
    ++s_LiveListChanges; // also when listed: a woken system may have played out
    if (m_Frame.liveListIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = LiveList();
    m_Frame.liveListIndex = static_cast<int>(list.size());
    list.push_back(this);
}

void ParticleSystem::RemoveFromLiveList()
{
    if (m_Frame.liveListIndex < 0)
        return;
    ++s_LiveListChanges;
    dynamic_array<ParticleSystem*>& list = LiveList();
    ParticleSystem* last = list[list.size() - 1];
    list[m_Frame.liveListIndex] = last;
    last->m_Frame.liveListIndex = m_Frame.liveListIndex;
    list.pop_back();
    m_Frame.liveListIndex = -1;
}

int ParticleSystem::GetLiveSystemCount() { return static_cast<int>(LiveList().size()); }

ParticleSystem* ParticleSystem::GetLiveSystem(int index) { return LiveList()[index]; }

void ParticleSystem::ClearLiveList()
{
    SyncJobs();
    dynamic_array<ParticleSystem*>& list = LiveList();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->m_Frame.liveListIndex = -1;
    list.clear_dealloc();
}

// ---- Fetching ahead ----------------------------------------------------------------

namespace
{
template<class T>
void PrefetchObject(const T& object)
{
    PrefetchBytes(&object, sizeof(T));
}

void PrefetchCurve(const MinMaxCurve& curve)
{
    // The scalar, the kept range and the max curve's stamp.
    PrefetchBytes(&curve, reinterpret_cast<const char*>(&curve.maxCurve) + sizeof(uint64_t) - reinterpret_cast<const char*>(&curve));
}

// The first lines of an array the update reads in order: the hardware
// prefetcher takes over from there.
template<class T>
void PrefetchArrayHead(const dynamic_array<T>& array)
{
    if (!array.empty())
        PrefetchBytes(array.data(), std::min<size_t>(array.size() * sizeof(T), 128));
}
}

void ParticleSystem::PrefetchOwnLines(FrameWalk walk) const
{
    // The run from the component's fields to the staging count and the
    // particle storage's flags and count; for the step, the storage's first
    // arrays and what the step and the bounds read of the modules that
    // always act.
    PrefetchBytes(this, reinterpret_cast<const char*>(&m_Staging.position + 1) - reinterpret_cast<const char*>(this));
    if (walk != kStepWalk)
    {
        PrefetchBytes(&m_Particles, reinterpret_cast<const char*>(&m_Particles.position + 1) - reinterpret_cast<const char*>(&m_Particles));
        return;
    }
    PrefetchBytes(&m_Particles, reinterpret_cast<const char*>(&m_Particles.lifetime + 1) - reinterpret_cast<const char*>(&m_Particles));
    __builtin_prefetch(&m_InitialModule.gravityModifier);
    PrefetchCurve(m_InitialModule.startLifetime);
    PrefetchCurve(m_InitialModule.startSpeed);
    PrefetchCurve(m_InitialModule.startSize);
    PrefetchBytes(&m_ShapeModule, reinterpret_cast<const char*>(&m_ShapeModule.m_Mesh) - reinterpret_cast<const char*>(&m_ShapeModule));
    PrefetchBytes(&m_EmissionModule,
                  reinterpret_cast<const char*>(&m_EmissionModule.rate.maxCurve) - reinterpret_cast<const char*>(&m_EmissionModule));
    __builtin_prefetch(&m_EmissionModule.m_BurstCount);
}

void ParticleSystem::PrefetchLinkedLines(FrameWalk walk) const
{
    if (walk == kStepWalk)
    {
        PrefetchArrayHead(m_Particles.position);
        PrefetchArrayHead(m_Particles.velocity);
        PrefetchArrayHead(m_Particles.lifetime);
        if (!m_Particles.animatedVelocityZero)
            PrefetchArrayHead(m_Particles.animatedVelocity);
        if (m_Particles.usesRotationalSpeed)
        {
            PrefetchArrayHead(m_Particles.rotation);
            PrefetchArrayHead(m_Particles.rotationalSpeed);
        }
        return;
    }
    if (walk == kPrepareWalk)
    {
        if (const Orvix::GameObject* go = GetGameObjectPtr())
            PrefetchObject(*go);
        __builtin_prefetch(&m_CollisionModule->quality);
    }
    // Only while the look-up is current: once a component list changed, the
    // pointers may name destroyed objects, whose fields are not to be named
    // even for an address. Of the renderer, the settings the update copies
    // and the bounds it hands back.
    if (m_Frame.found && m_Frame.foundVersion == GetRendererNodeInputsVersion())
    {
        if (m_Frame.foundTransform != nullptr)
            PrefetchBytes(m_Frame.foundTransform, sizeof(Transform));
        if (const ParticleSystemRenderer* renderer = m_Frame.foundRenderer)
            PrefetchBytes(&renderer->m_RenderMode, reinterpret_cast<const char*>(&renderer->GetLocalBounds() + 1) -
                                                       reinterpret_cast<const char*>(&renderer->m_RenderMode));
    }
}

void ParticleSystem::PrefetchAhead(ParticleSystem* const* systems, size_t i, size_t count, FrameWalk walk)
{
    // A system's turn in a walk is shorter than a miss to memory: its own
    // lines are asked for four turns ahead, and those its pointers lead to
    // two turns ahead, once its own have arrived. The first turn asks for
    // the first systems' lines.
    const size_t kOwnAhead = 4, kLinkedAhead = 2;
    if (i == 0)
    {
        for (size_t j = 0; j < kOwnAhead && j < count; ++j)
            systems[j]->PrefetchOwnLines(walk);
        for (size_t j = 0; j < kLinkedAhead && j < count; ++j)
            systems[j]->PrefetchLinkedLines(walk);
    }
    if (i + kOwnAhead < count)
        systems[i + kOwnAhead]->PrefetchOwnLines(walk);
    if (i + kLinkedAhead < count)
        systems[i + kLinkedAhead]->PrefetchLinkedLines(walk);
}

// ---- The frame -----------------------------------------------------------------

void ParticleSystem::UpdateJob(void* userData)
{
    const UpdateRun& run = *static_cast<const UpdateRun*>(userData);
    for (size_t k = 0; k < run.count; ++k)
    {
        PrefetchAhead(run.systems, k, run.count, kStepWalk);
        ParticleSystem* system = run.systems[k];
        system->Update(system->m_Particles, system->m_Frame.deltaTime, false);
    }
}

namespace
{
// `systems` in runs of kSystemsPerJob, appended to `runs`.
void AppendRuns(const dynamic_array<ParticleSystem*>& systems, dynamic_array<ParticleSystem::UpdateRun>& runs)
{
    for (size_t first = 0; first < systems.size(); first += kSystemsPerJob)
    {
        const ParticleSystem::UpdateRun run = {systems.data() + first, std::min(kSystemsPerJob, systems.size() - first)};
        runs.push_back(run);
    }
}
}

void ParticleSystem::BeginUpdateAll()
{
    const float dt = FrameDeltaTime();
    if (!(dt >= kMinFrameDeltaTime))
        return;
    // The runs below replace the arrays the last frame's jobs walk.
    if (s_JobsPending)
    {
        SyncFence(s_CollisionFence);
        SyncFence(s_MainFence);
    }
    dynamic_array<ParticleSystem*>& list = LiveList();
    FrameScratch& scratch = Scratch();
    dynamic_array<ParticleSystem*>& collisionSystems = scratch.collisionSystems;
    dynamic_array<ParticleSystem*>& mainSystems = scratch.mainSystems;
    dynamic_array<ParticleSystem*>& budgeted = scratch.budgeted;
    collisionSystems.clear();
    mainSystems.clear();
    budgeted.clear();
    collisionSystems.reserve(list.size());
    mainSystems.reserve(list.size());
    // One walk over the list does each system's whole preparation: with a
    // thousand systems their objects no longer stay in the cache from one
    // walk to the next. A system's preparation reads only its own state, so
    // the results are those of separate walks.
    size_t particles = 0;
    size_t i = 0;
    while (i < list.size())
    {
        PrefetchAhead(list.data(), i, list.size(), kPrepareWalk);
        ParticleSystem* system = list[i];
        if (!system->IsGameObjectActive())
        {
            system->RemoveFromLiveList(); // the moved system is visited in this slot
            continue;
        }
        system->m_State.updatingAsJob = true;
        system->PreUpdate(dt);
        system->TakeRaycastTurn(budgeted);
        system->m_Frame.deltaTime = dt;
        particles += system->m_Particles.array_size();
        if (system->IsOn(kCollisionOn))
            collisionSystems.push_back(system);
        else
            mainSystems.push_back(system);
        ++i;
    }
    ShareRaycastBudget(budgeted);
    s_JobsPending = true;
    const Vector3f gravity = GetPhysicsModuleSlot().Get().GetGravity();
    InitialModule::SetJobGravity(&gravity);

    if (particles <= kMainThreadUpdateParticles)
    {
        // The same updates in the order the job priorities give them; each
        // system's own state is all a job touches, so the results match.
        UpdateRun collisionRun = {collisionSystems.data(), collisionSystems.size()};
        UpdateRun mainRun = {mainSystems.data(), mainSystems.size()};
        UpdateJob(&collisionRun);
        UpdateJob(&mainRun);
        InitialModule::SetJobGravity(nullptr);
        return;
    }
    dynamic_array<UpdateRun>& runs = scratch.runs;
    dynamic_array<JobDescription>& collisionJobs = scratch.collisionJobs;
    dynamic_array<JobDescription>& mainJobs = scratch.mainJobs;
    runs.clear();
    collisionJobs.clear();
    mainJobs.clear();
    AppendRuns(collisionSystems, runs);
    const size_t collisionRuns = runs.size();
    AppendRuns(mainSystems, runs);
    // The runs no longer move: the jobs may point at them.
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const JobDescription job = {&ParticleSystem::UpdateJob, &runs[r]};
        (r < collisionRuns ? collisionJobs : mainJobs).push_back(job);
    }
    ScheduleDifferentJobs(s_CollisionFence, collisionJobs.data(), static_cast<int>(collisionJobs.size()), kJobHighPriority);
    ScheduleDifferentJobs(s_MainFence, mainJobs.data(), static_cast<int>(mainJobs.size()), 0);
    SyncFence(s_CollisionFence);
}

bool ParticleSystem::UsesWorldCollisionThisFrame() const
{
    return IsGameObjectActive() && IsOn(kCollisionOn) && m_CollisionModule->type == CollisionModule::kCollisionWorld &&
           m_Frame.collisionSkipCountdown == 0;
}

void ParticleSystem::TakeRaycastTurn(dynamic_array<ParticleSystem*>& budgeted)
{
    const int quality = m_CollisionModule->quality;
    if (quality != m_Frame.collisionQuality)
    {
        m_Frame.collisionSkipPeriod = m_Frame.collisionSkipCountdown = quality == 2 ? 4 : 0;
        m_Frame.collisionQuality = quality;
    }
    m_Frame.raycastBudget = 0;
    if (UsesWorldCollisionThisFrame())
    {
        if (quality <= 0)
            m_Frame.raycastBudget = static_cast<int>(m_Particles.array_size());
        else
            budgeted.push_back(this);
    }
    // The countdown advances every frame, so that a system of quality 2
    // reaches its ray frame even when no other system is budgeted.
    m_Frame.collisionSkipCountdown = m_Frame.collisionSkipCountdown > 0 ? m_Frame.collisionSkipCountdown - 1 : m_Frame.collisionSkipPeriod;
}

void ParticleSystem::ShareRaycastBudget(const dynamic_array<ParticleSystem*>& budgeted)
{
    if (budgeted.empty())
        return;
    int total = GetRenderSettingsServices().GetParticleRaycastBudget();
    const int share = total / static_cast<int>(budgeted.size());
    for (size_t i = 0; i < budgeted.size(); ++i)
    {
        ParticleSystem& system = *budgeted[i];
        system.m_Frame.raycastBudget = std::min(std::max(share, 0), static_cast<int>(system.m_Particles.array_size()));
        total = std::max(total - system.m_Frame.raycastBudget, 0);
    }
    for (size_t i = 0; i < budgeted.size(); ++i)
    {
        ParticleSystem& system = *budgeted[i];
        const int extra = std::min(static_cast<int>(system.m_Particles.array_size()) - system.m_Frame.raycastBudget, total);
        system.m_Frame.raycastBudget += extra;
        total -= extra;
    }
}

void ParticleSystem::SyncJobs()
{
    FinishJobs(nullptr);
}

bool ParticleSystem::FinishJobs(EndWalkView* view)
{
    if (!s_JobsPending)
        return false;
    SyncFence(s_MainFence);
    InitialModule::SetJobGravity(nullptr);
    if (!(FrameDeltaTime() >= kMinFrameDeltaTime))
        return false;
    // EndUpdate may take systems off the list (Clear): walk a copy. Once
    // nothing is pending a nested call returns above, so the copy is ours.
    dynamic_array<ParticleSystem*>& systems = Scratch().ending;
    systems = LiveList();
    s_JobsPending = false;
    const uint32_t changes = s_LiveListChanges;
    bool messages = false;
    bool playedOut = false;
    for (size_t i = 0; i < systems.size(); ++i)
    {
        PrefetchAhead(systems.data(), i, systems.size(), kEndWalk);
        ParticleSystem* system = systems[i];
        system->EndUpdate();
        // Read while the system is at hand. Another system's end only adds
        // particles to its sub-emitters, and one it wakes counts as a change.
        if (view != nullptr)
        {
            messages = messages || system->SendsCollisionMessages();
            playedOut = playedOut || system->HasPlayedOut();
        }
    }
    if (view == nullptr || s_LiveListChanges != changes)
        return false;
    view->messages = messages;
    view->playedOut = playedOut;
    return true;
}

bool ParticleSystem::SendsCollisionMessages() const
{
    return IsOn(kCollisionOn) && m_CollisionModule->collisionMessages && IsGameObjectActive();
}

bool ParticleSystem::HasPlayedOut() const
{
    return m_Particles.array_size() == 0 && m_State.playing && m_State.emissionStopped;
}

void ParticleSystem::EndUpdateAll()
{
    EndWalkView view;
    const bool seen = FinishJobs(&view);
    dynamic_array<ParticleSystem*>& list = LiveList();
    // Most frames no system sends messages and none has played out: the end
    // walk tells, or, where it did not see the whole list as it is, one walk
    // here, and the walks below are left out.
    bool messages = seen && view.messages;
    bool playedOut = seen && view.playedOut;
    for (size_t k = 0; !seen && k < list.size() && !messages; ++k)
    {
        messages = list[k]->SendsCollisionMessages();
        playedOut = playedOut || list[k]->HasPlayedOut();
    }
    if (messages)
    {
        // Handlers run scripts, which may change the list or destroy systems
        // at once: walk the IDs of a copy and look each system up again.
        dynamic_array<int>& systems = Scratch().messaging;
        systems.resize_uninitialized(list.size());
        for (size_t k = 0; k < list.size(); ++k)
            systems[k] = list[k]->GetInstanceID();
        for (size_t k = 0; k < systems.size(); ++k)
        {
            ParticleSystem* system = ObjectCast<ParticleSystem>(Object::IDToPointer(systems[k]));
            if (system == nullptr || !system->SendsCollisionMessages())
                continue;
            system->m_Particles.collisionEvents.Flip();
            system->SendCollisionMessages();
        }
        playedOut = true; // the scripts may have changed any system
    }
    if (!playedOut)
        return;
    size_t i = 0;
    while (i < list.size())
    {
        ParticleSystem* system = list[i];
        if (system->HasPlayedOut())
        {
            system->m_State.playing = false;
            system->RemoveFromLiveList();
        }
        else
            ++i;
    }
}

void ParticleSystem::UpdateImmediate(ParticleSystem& system, float dt, bool useFixedStep, bool analytic)
{
    system.m_State.updatingAsJob = false;
    system.PreUpdate(dt);
    system.Update(system.m_Particles, dt, useFixedStep, analytic);
    system.EndUpdate();
}

float ParticleSystem::ComputeStepSize(bool useFixedStep, float scaledDt)
{
    if (useFixedStep)
        return FixedDeltaTime();
    if (scaledDt <= kMaxStep)
        return scaledDt;
    return scaledDt / std::ceil(scaledDt / kMaxStep);
}

void ParticleSystem::PreUpdate(float dt)
{
    const Vector3f oldPosition(m_State.localToWorld.m_Data[12], m_State.localToWorld.m_Data[13], m_State.localToWorld.m_Data[14]);
    SetEmitterMatricesFromTransform();
    if (m_State.playing && dt > kMinFrameDeltaTime)
    {
        if (m_Main.moveWithTransform)
            m_State.emitterVelocity = Vector3f::zero;
        else
        {
            const Vector3f newPosition(m_State.localToWorld.m_Data[12], m_State.localToWorld.m_Data[13], m_State.localToWorld.m_Data[14]);
            m_State.emitterVelocity = (newPosition - oldPosition) / dt;
        }
    }
    MergeStagingStorage();
    CaptureRendererSettings();
    if (m_Frame.renderMode == kParticleRenderMesh)
        KeepAxesOfRotationForMeshes();
    if (IsOn(kRotationOn) || IsOn(kRotationBySpeedOn))
    {
        m_Particles.SetUsesRotationalSpeed();
        m_Staging.SetUsesRotationalSpeed();
    }
    const int births = IsOn(kSubOn) ? m_SubModule->CountSubEmitters(kSubEmitterBirth) : 0;
    if (births > 0)
    {
        m_Particles.SetUsesEmitAccumulator(births);
        m_Staging.SetUsesEmitAccumulator(births);
    }
    const int snapshots = BuildSubEmitterSnapshots();
    if (IsOn(kCollisionOn) || IsOn(kExternalForcesOn))
        m_Frame.holdsFrameState = true;
    if (m_Frame.holdsFrameState)
    {
        m_SubFrame.records.clear();
        m_SubFrame.recordCapacity = 0;
    }
    if (m_State.updatingAsJob && snapshots > 0)
    {
        const int64_t wanted = static_cast<int64_t>(snapshots) * EstimateSubEmissions(dt, false);
        m_SubFrame.recordCapacity = static_cast<size_t>(std::min<int64_t>(wanted, kMaxSubEmissionRecords));
        m_SubFrame.records.reserve(m_SubFrame.recordCapacity);
    }
    if (IsOn(kCollisionOn))
        m_CollisionModule->PreUpdate(m_Main, m_State);
    if (IsOn(kExternalForcesOn))
        m_ExternalForcesModule->CollectWindZones(m_State);
}

void ParticleSystem::Update(ParticleStorage& storage, float dt, bool useFixedStep, bool analytic)
{
    m_State.jobRaycastBudget = m_Frame.raycastBudget;
    const float scaledDt = std::max(0.0f, m_Main.speed) * dt;
    const float step = ComputeStepSize(useFixedStep, scaledDt);
    if (!(step >= kMinStep))
        return;
    if (m_State.playing)
    {
        m_State.accumulatedTime += scaledDt;
        if (m_EmissionModule.m_Type == EmissionModule::kEmissionRateOverDistance && !m_State.emissionStopped)
        {
            const float length = m_Main.lengthInSec;
            float t = m_State.time + m_State.accumulatedTime;
            t = m_Main.looping ? std::fmod(t, length) : std::min(t, length);
            int count = 0, continuousCount = 0;
            if (m_EmissionModule.GetEnabled())
                m_EmissionModule.ComputeEmitCount(m_State.emission, m_State.emitterVelocity, m_State.time, t, scaledDt, length, count,
                                                  continuousCount);
            EmitParticles(storage, count, continuousCount, t, scaledDt, 0.0f);
        }
    }
    UpdateSteps(storage, step, analytic);
    if (analytic)
        BuildPredictedParticles(storage);
    UpdateBounds(storage);
}

void ParticleSystem::AdvanceTime(float step)
{
    ParticleSystemRuntimeState& s = m_State;
    s.time += step;
    if (m_Frame.holdsFrameState)
    {
        for (size_t i = 0; i < m_SubFrame.records.size(); ++i)
            m_SubFrame.records[i].age += step;
    }
    for (size_t i = 0; i < s.emissionRecords.size(); ++i)
        s.emissionRecords[i].age += step;
    if (m_Main.looping && s.time > m_Main.lengthInSec)
    {
        s.time -= m_Main.lengthInSec;
        s.loopCount += 1;
    }
    if (!m_Main.looping)
        s.time = std::min(s.time, m_Main.lengthInSec);
}

void ParticleSystem::UpdateSteps(ParticleStorage& storage, float step, bool analytic)
{
    ParticleSystemRuntimeState& s = m_State;
    if (s.delayRemaining > 0.0f)
    {
        if (s.delayRemaining > s.accumulatedTime)
        {
            s.delayRemaining -= s.accumulatedTime;
            s.accumulatedTime = 0.0f;
        }
        else
        {
            s.accumulatedTime -= s.delayRemaining;
            s.delayRemaining = 0.0f;
        }
    }
    if (!(s.accumulatedTime >= step))
        return;
    // Kept as a float: the birth offsets below only need it as one.
    const float n = std::floor(s.accumulatedTime / step);
    for (float k = 0.0f; s.accumulatedTime >= step; k += 1.0f)
    {
        const float before = s.time;
        AdvanceTime(step);
        const float after = s.time;
        if (!m_Main.looping && after >= m_Main.lengthInSec)
        {
            s.stopped = true;
            s.emissionStopped = true;
        }
        if (!analytic)
            UpdateStep(storage, 0, step);
        if (m_EmissionModule.m_Type != EmissionModule::kEmissionRateOverDistance && !s.emissionStopped)
        {
            int count = 0, continuousCount = 0;
            if (m_EmissionModule.GetEnabled())
                m_EmissionModule.ComputeEmitCount(s.emission, s.emitterVelocity, before, after, step, m_Main.lengthInSec, count,
                                                  continuousCount);
            if (analytic)
                RecordEmission(count, continuousCount, after, step);
            else
                EmitParticles(storage, count, continuousCount, after, step, n - 1.0f - k);
        }
        s.accumulatedTime -= step;
        MergeStagingStorage();
        if (s.accumulatedTime >= step && IsOn(kExternalForcesOn))
            UpdateBounds(storage);
    }
}

void ParticleSystem::UpdateModulesBeforeIntegration(ParticleStorage& storage, size_t first, size_t end, float dt)
{
    m_InitialModule.Update(m_Main, m_State, storage, first, end, dt);
    if (IsOn(kRotationOn))
        m_RotationModule->Update(storage, first, end);
    if (IsOn(kVelocityOn))
        m_VelocityModule->Update(m_Main, m_State, storage, first, end);
    if (IsOn(kForceOn))
        m_ForceModule->Update(m_Main, m_State, storage, first, end, dt);
    if (IsOn(kExternalForcesOn))
        m_ExternalForcesModule->Update(m_Main, m_State, storage, first, end, dt);
    if (IsOn(kClampVelocityOn))
        m_ClampVelocityModule->Update(m_Main, m_State, storage, first, end);
    if (IsOn(kRotationBySpeedOn))
        m_RotationBySpeedModule->Update(storage, first, end);
}

void ParticleSystem::UpdateStep(ParticleStorage& storage, size_t first, float dt)
{
    UpdateModulesBeforeIntegration(storage, first, storage.array_size(), dt);
    AgeAndIntegrate(storage, first, dt);
    if (IsOn(kSubOn))
        m_SubModule->Update(*this, storage, first, storage.array_size(), dt);
    if (IsOn(kCollisionOn))
        m_CollisionModule->Update(m_Main, m_State, *this, storage, first, dt);
}

void ParticleSystem::KillParticle(ParticleStorage& storage, size_t i)
{
    TriggerSubEmitters(storage, kSubEmitterDeath, i);
    const size_t last = storage.array_size() - 1;
    if (i != last)
        storage.element_assign(i, last);
    storage.array_resize(last);
}

void ParticleSystem::AgeAndIntegrate(ParticleStorage& storage, size_t first, float dt)
{
    // Every particle ages first, with no call in the way; then the dead are
    // taken out walking up as before: a particle moved into a freed slot
    // has aged already, so each still ages once and dies in the same order.
    size_t count = storage.array_size();
    float* lifetimes = storage.lifetime.data();
    bool anyDead = false;
    for (size_t i = first; i < count; ++i)
    {
        lifetimes[i] -= dt;
        anyDead |= lifetimes[i] < 0.0f;
    }
    if (anyDead)
    {
        size_t i = first;
        while (i < storage.array_size())
        {
            if (storage.lifetime[i] < 0.0f)
                KillParticle(storage, i);
            else
                ++i;
        }
        count = storage.array_size();
    }
    Vector3f* positions = storage.position.data();
    const Vector3f* velocities = storage.velocity.data();
    if (storage.animatedVelocityZero)
    {
        // The zero is still added: v + 0 turns a -0 into +0, as the sum did.
        const Vector3f none(0.0f, 0.0f, 0.0f);
        for (size_t p = first; p < count; ++p)
            positions[p] = positions[p] + (velocities[p] + none) * dt;
    }
    else
    {
        const Vector3f* animated = storage.animatedVelocity.data();
        for (size_t p = first; p < count; ++p)
            positions[p] = positions[p] + (velocities[p] + animated[p]) * dt;
    }
    if (storage.usesRotationalSpeed)
    {
        float* rotations = storage.rotation.data();
        const float* speeds = storage.rotationalSpeed.data();
        for (size_t p = first; p < count; ++p)
            rotations[p] += dt * speeds[p];
    }
}

void ParticleSystem::RecordEmission(int count, int continuousCount, float systemTime, float step)
{
    int64_t sum = 0;
    for (const EmissionRecord& record : m_State.emissionRecords)
        sum += record.count;
    const int64_t m = std::min<int64_t>(m_InitialModule.GetMaxParticleCount(), sum + std::max(count, 0));
    if (m <= sum)
        return;
    EmissionRecord record;
    record.systemTime = systemTime;
    record.age = 0.0f;
    record.offset = m_State.emission.accumulator;
    record.spacing = step * m_State.emission.interval;
    record.count = static_cast<int>(m - sum);
    record.continuousCount = continuousCount;
    record.reserved = 0;
    m_State.emissionRecords.push_back(record);
}

void ParticleSystem::BuildPredictedParticles(ParticleStorage& storage)
{
    storage.array_resize(0);
    const Matrix4x4f matrix = m_Main.moveWithTransform ? Matrix4x4f() : m_State.localToWorld;
    const Vector3f g = m_InitialModule.ComputeGravity(m_Main, m_State);
    dynamic_array<EmissionRecord>& records = m_State.emissionRecords;
    size_t r = 0;
    while (r < records.size())
    {
        const EmissionRecord record = records[r];
        const size_t first = storage.array_size();
        m_InitialModule.StartFromRecord(m_Main, storage, matrix, record);
        const size_t end = storage.array_size();
        if (end == first)
        {
            // Every particle of the record has died: the last record takes its place.
            records[r] = records.back();
            records.pop_back();
            continue;
        }
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.Start(m_State, storage, matrix, first);
        const float t = record.systemTime / m_Main.lengthInSec;
        for (size_t i = first; i < end; ++i)
        {
            const float speed = m_InitialModule.startSpeed.Evaluate(t, ParticleFixedRandom(storage.randomSeed[i], kStartSpeedSalt));
            const Vector3f v = storage.velocity[i] * speed;
            const float age = storage.startLifetime[i] - storage.lifetime[i];
            storage.position[i] = storage.position[i] + v * age + g * (0.5f * age * age);
            storage.velocity[i] = v + g * age;
        }
        ++r;
    }
    if (IsOn(kRotationOn))
        m_RotationModule->UpdateProcedural(storage);
    if (IsOn(kVelocityOn))
        m_VelocityModule->UpdateProcedural(m_Main, m_State, storage);
    if (IsOn(kForceOn))
        m_ForceModule->UpdateProcedural(m_Main, m_State, storage);
}

void ParticleSystem::EmitParticles(ParticleStorage& storage, int count, int continuousCount, float cycleTime, float stepLength,
                                   float offset)
{
    if (count <= 0)
        return;
    const int64_t old = static_cast<int64_t>(storage.array_size());
    int64_t newCount = std::min<int64_t>(old + count, m_InitialModule.GetMaxParticleCount());
    if (newCount < 0)
        newCount = 0;
    storage.array_resize(static_cast<size_t>(newCount));
    const size_t first = static_cast<size_t>(std::min(newCount, old));
    const Matrix4x4f matrix = m_Main.moveWithTransform ? Matrix4x4f() : m_State.localToWorld;
    StartNewParticles(storage, first, matrix, m_State.emitterVelocity, stepLength, cycleTime, continuousCount, offset, m_State.emission);
}

void ParticleSystem::StartNewParticles(ParticleStorage& storage, size_t first, const Matrix4x4f& matrix, const Vector3f& emitterVelocity,
                                       float stepLength, float cycleTime, int continuousCount, float offset,
                                       const ParticleEmissionState& emission)
{
    m_InitialModule.Start(m_Main, storage, matrix, first, cycleTime);
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.Start(m_State, storage, matrix, first);

    const float t = cycleTime / m_Main.lengthInSec;
    const Vector3f inherited = emitterVelocity * m_InitialModule.inheritVelocity;
    for (size_t i = first; i < storage.array_size(); ++i)
    {
        const float speed = m_InitialModule.startSpeed.Evaluate(t, ParticleFixedRandom(storage.randomSeed[i], kStartSpeedSalt));
        storage.velocity[i] = storage.velocity[i] * speed + inherited;
    }

    // Continuous particles were born during the step: each is moved on by
    // the part of the step it has lived; bursts are born at its end.
    size_t i = first;
    while (i < storage.array_size())
    {
        const float k = static_cast<float>(i - first);
        float frac = 0.0f;
        if (k < static_cast<float>(continuousCount))
            frac = std::min(std::max((k + emission.accumulator) * emission.interval, 0.0f), 1.0f);
        const float age = frac * stepLength;
        UpdateModulesBeforeIntegration(storage, i, i + 1, age);
        storage.position[i] = storage.position[i] - emitterVelocity * ((frac + offset) * stepLength);
        storage.lifetime[i] -= age;
        if (storage.lifetime[i] < 0.0f && storage.array_size() > 0)
        {
            KillParticle(storage, i);
            continue;
        }
        storage.position[i] = storage.position[i] + (storage.velocity[i] + storage.animatedVelocity[i]) * age;
        if (storage.usesRotationalSpeed)
            storage.rotation[i] += storage.rotationalSpeed[i] * age;
        if (IsOn(kSubOn))
            m_SubModule->Update(*this, storage, i, i + 1, age);
        ++i;
    }
}

void ParticleSystem::MergeStagingStorage()
{
    const size_t staged = m_Staging.array_size();
    if (staged == 0)
        return;
    const size_t n = m_Particles.array_size();
    m_Particles.array_resize(n + staged);
    m_Particles.array_merge_preallocated(m_Staging, n, m_Particles.usesAxisOfRotation, m_Particles.numEmitAccumulators > 0);
    m_Staging.array_resize(0);
}

void ParticleSystem::EndUpdate()
{
    if (m_Frame.holdsFrameState)
    {
        ProcessSubEmissionRecords();
        m_SubFrame.Release();
        CollisionModule::ReleasePlanes(m_State);
        if (m_ExternalForcesModule != nullptr)
            ExternalForcesModule::ReleaseWindZones(m_State);
        m_Frame.holdsFrameState = false;
    }
    MergeStagingStorage();
    // From here on triggers (scripts killing particles) emit at once.
    m_State.updatingAsJob = false;
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        MinMaxAABB box;
        renderer->ComputeBounds(*this, GetKnownTransform(), box);
        renderer->SetLocalBounds(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
    }
}

void ParticleSystem::KeepAxesOfRotationForMeshes()
{
    m_Particles.SetUsesAxisOfRotation();
    m_Staging.SetUsesAxisOfRotation();
    // Children drawn by this system's renderer rotate their meshes too.
    if (Transform* transform = GetTransformPtr())
        KeepChildAxesOfRotation(*transform);
}

void ParticleSystem::KeepChildAxesOfRotation(Transform& parent)
{
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Orvix::GameObject* go = parent.GetChild(i).GetGameObjectPtr();
        if (go == nullptr || go->QueryComponentExactClassID(ClassID_ParticleSystemRenderer) != nullptr)
            continue;
        if (ParticleSystem* child = ObjectCast<ParticleSystem>(go->QueryComponentExactClassID(ClassID_ParticleSystem)))
            child->KeepAxesOfRotationForMeshes();
        else
            KeepChildAxesOfRotation(parent.GetChild(i));
    }
}

void ParticleSystem::UpdateBounds(const ParticleStorage& storage)
{
    MinMaxAABB& bounds = m_State.bounds;
    const size_t count = storage.array_size();
    if (count == 0)
    {
        bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    if (!m_State.updatingAsJob)
        CaptureRendererSettings();
    if (IsPredictableWhenDrawnAs(m_Frame.renderMode))
    {
        // Where particles of the longest life can get, in the emitter's space.
        const float T = m_InitialModule.startLifetime.FindRangeKept().y;
        const Vector2f speeds = m_InitialModule.startSpeed.FindRangeKept();
        const Vector3f nearPoint(0.0f, 0.0f, T * speeds.x);
        const Vector3f farPoint(0.0f, 0.0f, T * speeds.y);
        bounds = MinMaxAABB(Min(Vector3f::zero, Min(nearPoint, farPoint)), Max(Vector3f::zero, Max(nearPoint, farPoint)));
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.GetBounds(bounds, m_State.emitterScale, T * speeds.x, T * speeds.y);
        const Vector3f fall = m_InitialModule.ComputeGravity(m_Main, m_State) * (0.5f * T * T);
        bounds.m_Min = bounds.m_Min + Min(fall, Vector3f::zero);
        bounds.m_Max = bounds.m_Max + Max(fall, Vector3f::zero);
        if (IsOn(kVelocityOn))
        {
            MinMaxAABB travel;
            m_VelocityModule->GetBounds(travel, m_State.localToWorld, T);
            GrowBox(bounds, travel);
        }
        if (IsOn(kForceOn))
        {
            MinMaxAABB travel;
            m_ForceModule->GetBounds(travel, m_State.localToWorld, T);
            GrowBox(bounds, travel);
        }
    }
    else
    {
        bounds = MinMaxAABB(storage.position[0], storage.position[0]);
        for (size_t i = 1; i < count; ++i)
        {
            bounds.m_Min = Min(bounds.m_Min, storage.position[i]);
            bounds.m_Max = Max(bounds.m_Max, storage.position[i]);
        }
        if (m_Frame.renderMode == kParticleRenderStretched)
        {
            // Stretched particles reach back along their velocity.
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = storage.velocity[i] + storage.animatedVelocity[i];
                const float speedSqr = SqrMagnitude(v);
                if (!(speedSqr > 0.00001f))
                    continue;
                const float speed = std::sqrt(speedSqr);
                const Vector3f tail =
                    storage.position[i] - v * (m_Frame.velocityScale + m_Frame.lengthScale * storage.size[i] / speed);
                bounds.m_Min = Min(bounds.m_Min, tail);
                bounds.m_Max = Max(bounds.m_Max, tail);
            }
        }
    }
    float margin = 0.71f * m_InitialModule.startSize.FindRangeKept().y;
    if (IsOn(kSizeOn))
        margin *= m_SizeModule->curve.FindRangeKept().y;
    if (IsOn(kSizeBySpeedOn))
        margin *= m_SizeBySpeedModule->curve.FindRangeKept().y;
    margin = std::max(margin, m_State.maxScriptedSize);
    const Vector3f grow(margin, margin, margin);
    bounds.m_Min = bounds.m_Min - grow;
    bounds.m_Max = bounds.m_Max + grow;
}

// ---- Simulate and prewarm ----------------------------------------------------------

void ParticleSystem::Prewarm()
{
    if (m_Main.prewarm && m_Main.looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Simulate(float t, bool restart)
{
    SyncJobs();
    ParticleSystemRuntimeState& s = m_State;
    if (!restart)
    {
        s.playing = true;
        UpdateImmediate(*this, t, true);
        s.playing = false;
        s.stopped = false;
        RemoveFromLiveList();
        return;
    }
    m_InitialModule.SeedRandom(m_Main);
    m_ShapeModule.SeedRandom(m_Main);
    s.stopped = s.emissionStopped = true;
    Clear(true);
    Play(false);
    if (s.delayRemaining > 0.0f)
    {
        if (s.delayRemaining > t)
        {
            s.delayRemaining -= t;
            t = 0.0f;
        }
        else
        {
            t -= s.delayRemaining;
            s.delayRemaining = 0.0f;
        }
    }
    float start = 0.0f;
    if (!ComputeSimulationStart(t, start))
    {
        s.stopped = s.emissionStopped = true;
        Clear(true);
        return;
    }
    UpdateImmediate(*this, start, true, CanRebuildFromRecords());
    s.playing = false;
    s.stopped = false;
    RemoveFromLiveList();
}

bool ParticleSystem::CanRebuildFromRecords() const
{
    // Settings changed from code since the last load are checked again.
    return IsPredictable() && CanBePredicted();
}

bool ParticleSystem::ComputeSimulationStart(float t, float& simulated)
{
    const float f = FixedDeltaTime();
    if (!(f > 0.0f))
        return false; // no fixed step to simulate with
    const Vector2f lifetimeRange = m_InitialModule.startLifetime.FindRange();
    const float D = m_Main.lengthInSec;
    if (!m_Main.looping && lifetimeRange.y + D < t)
        return false;
    float L = lifetimeRange.y;
    if (IsOn(kSubOn))
        L = std::max(L, GetMaxSubEmitterLifetime(lifetimeRange.y));
    const float r = std::fmod(t, f);
    const float raw = t - L - r;
    simulated = r + L;
    float sign, span, start;
    if (!m_Main.prewarm && raw < 0.0f)
    {
        simulated = std::min(r + L, t);
        sign = 1.0f;
        span = 0.0f;
        start = 0.0f;
    }
    else
    {
        if (!m_Main.prewarm)
            simulated = std::min(r + L, t);
        sign = raw >= 0.0f ? 1.0f : -1.0f;
        span = std::fabs(raw);
        start = raw;
        if (start < 0.0f)
        {
            start = std::fmod(start, D);
            if (start < 0.0f)
                start += D;
        }
    }
    m_State.time = std::fmod(start, D);
    const float end = span + start;
    if (start + f <= start || end + f <= end)
    {
        ErrorStringWithContext("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
                               GetInstanceID());
        return false;
    }
    ParticleEmissionState scratch;
    if (start + 0.0001f < end && m_EmissionModule.GetEnabled())
    {
        float cur = start;
        do
        {
            const float next = cur + f;
            int count = 0, continuousCount = 0;
            m_EmissionModule.ComputeEmitCount(scratch, Vector3f::zero, std::fmod(cur, D), std::fmod(next, D), f, D, count, continuousCount);
            cur = next;
        } while (cur + 0.0001f < end);
    }
    const float a = scratch.accumulator;
    m_State.emission.accumulator = (sign > 0.0f ? a : 1.0f - a) + 0.0001f;
    return true;
}

// ---- Values for the renderer ---------------------------------------------------------

void ParticleRenderValues::Swap(size_t i, size_t j)
{
    std::swap(colors[i], colors[j]);
    std::swap(sizes[i], sizes[j]);
    if (!sheetPositions.empty())
        std::swap(sheetPositions[i], sheetPositions[j]);
}

void ParticleSystem::ComputeRenderValues(const ParticleStorage& storage, ParticleRenderValues& out, size_t first, size_t end) const
{
    end = std::min(end, storage.array_size());
    if (first >= end)
        return;
    out.colors.resize_uninitialized(std::max(out.colors.size(), end));
    out.sizes.resize_uninitialized(std::max(out.sizes.size(), end));
    for (size_t i = first; i < end; ++i)
    {
        out.colors[i] = storage.color[i];
        out.sizes[i] = storage.size[i];
    }
    if (IsOn(kColorOn))
        m_ColorModule->Update(storage, out.colors.data(), first, end);
    if (IsOn(kColorBySpeedOn))
        m_ColorBySpeedModule->Update(storage, out.colors.data(), first, end);
    if (IsOn(kSizeOn))
        m_SizeModule->Update(storage, out.sizes.data(), first, end);
    if (IsOn(kSizeBySpeedOn))
        m_SizeBySpeedModule->Update(storage, out.sizes.data(), first, end);
    if (IsOn(kUVOn))
    {
        if (out.sheetPositions.size() < end)
            out.sheetPositions.resize_initialized(end, 0.0f);
        m_UVModule->Update(storage, out.sheetPositions.data(), first, end);
    }
    else if (!out.sheetPositions.empty())
    {
        out.sheetPositions.resize_initialized(std::max(out.sheetPositions.size(), end), 0.0f);
        for (size_t i = first; i < end; ++i)
            out.sheetPositions[i] = 0.0f;
    }
}

void ParticleSystem::GetSheetTiles(int& tilesX, int& tilesY) const
{
    tilesX = tilesY = 1;
    if (IsOn(kUVOn))
        m_UVModule->GetTiles(tilesX, tilesY);
}
